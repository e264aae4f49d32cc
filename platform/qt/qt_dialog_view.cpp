// A dialog form's widgets, laid out from its controls: a tree of page names beside a stack of
// pages (the form's tree view and page control), each page holding the controls whose parent
// it is, a check group box as a checkable group with its own controls, and "Accept" and
// "Cancel" at the bottom. What the user changes goes to the models at once; the widgets show
// the models anew each time the dialog is shown, and after each change (a reload, a tree
// choice that switches the page). Hiding the form ends the modal run. A panel without a parent
// goes below the pages; a form with its own default button gets no "Accept" and "Cancel" of the
// view's; the form's menu and status bar are shown above and below.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QCursor>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "platform/classlib/button.h"
#include "platform/classlib/check_box.h"
#include "platform/classlib/color_pick_combo.h"
#include "platform/classlib/component.h"
#include "platform/classlib/edit.h"
#include "platform/classlib/font_button.h"
#include "platform/classlib/form.h"
#include "platform/classlib/hot_key.h"
#include "platform/classlib/ini_value.h"
#include "platform/classlib/item_list_control.h"
#include "platform/classlib/list_box.h"
#include "platform/classlib/menu.h"
#include "platform/classlib/list_view.h"
#include "platform/classlib/button.h"
#include "platform/classlib/number_edit.h"
#include "platform/classlib/page_control.h"
#include "platform/classlib/panel.h"
#include "platform/classlib/status_bar.h"
#include "platform/classlib/tree_view.h"
#include "platform/qt/qt_form_views.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_text.h"

namespace qtview {
namespace {

class DialogView final : public classlib::TView {
 public:
  explicit DialogView(classlib::TForm& form) : form_(form) {
    dialog_.setObjectName(ToQt(form.Name()));
    dialog_.setWindowTitle(ToQt(form.Caption()));
    dialog_.setMinimumSize(form.MinWidth, form.MinHeight);
    dialog_.resize(form.Placement.Width, form.Placement.Height);
    const classlib::TComponents& parts = *form.ContentPart();
    for (classlib::TComponent* part : parts.All()) {
      if (auto* tree = dynamic_cast<classlib::TTreeView*>(part); tree && !tree_) tree_ = tree;
      if (auto* pages = dynamic_cast<classlib::TPageControl*>(part); pages && !pages_) pages_ = pages;
    }
    auto* outer = new QVBoxLayout(&dialog_);
    auto* body = new QHBoxLayout();
    outer->addLayout(body, 1);
    if (tree_ != nullptr) BuildTree(*body);
    stack_ = new QStackedWidget(&dialog_);
    body->addWidget(stack_, 1);
    if (pages_ != nullptr) {
      for (classlib::TTabSheet* sheet : pages_->Pages()) BuildPage(*sheet, parts);
    } else {
      // A dialog without pages: its controls in one column.
      auto* page = new QWidget(stack_);
      auto* layout = new QFormLayout(page);
      AddControls(nullptr, parts, *layout, *page);
      stack_->addWidget(page);
    }
    bool own_buttons = false;
    for (classlib::TComponent* part : parts.All()) {
      auto* button = dynamic_cast<classlib::TButton*>(part);
      if (button != nullptr && button->Default) own_buttons = true;
    }
    if (pages_ != nullptr) {
      auto* below = new QWidget(&dialog_);
      auto* below_layout = new QFormLayout(below);
      below_layout->setContentsMargins(0, 0, 0, 0);
      for (classlib::TComponent* part : parts.All()) {
        auto* panel = dynamic_cast<classlib::TPanel*>(part);
        if (panel != nullptr && panel->Parent() == nullptr) AddControl(*panel, parts, *below_layout, *below);
      }
      outer->addWidget(below);
    }
    if (!own_buttons) {
      auto* buttons = new QDialogButtonBox(&dialog_);
      QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
      QPushButton* accept = buttons->addButton(QStringLiteral("Accept"), QDialogButtonBox::AcceptRole);
      cancel->setObjectName(QStringLiteral("ButtonCancel"));
      accept->setObjectName(QStringLiteral("ButtonOk"));
      outer->addWidget(buttons);
      QObject::connect(accept, &QPushButton::clicked, [this] { End(classlib::mrOk); });
      QObject::connect(cancel, &QPushButton::clicked, [this] { End(classlib::mrCancel); });
    }
    if (form.MainMenuPart() != nullptr) {
      menu_bar_ = new QMenuBar(&dialog_);
      outer->setMenuBar(menu_bar_);
    }
    if (classlib::TStatusBar* status = form.StatusBarPart()) {
      auto* bar = new QStatusBar(&dialog_);
      bar->setObjectName(QStringLiteral("StatusBar"));
      auto* text = new QLabel(bar);
      bar->addWidget(text, 1);
      outer->addWidget(bar);
      readers_.push_back([text, status] {
        if (status->PanelCount() > 0) text->setText(ToQt(status->Panel(0).Text));
      });
    }
    // Escape and the window's close box reject the dialog, as Cancel does.
    QObject::connect(&dialog_, &QDialog::rejected, [this] { End(classlib::mrCancel); });
    // The program changes some controls while the dialog is open (the statistics): they are
    // shown anew every second.
    QObject::connect(&refresh_timer_, &QTimer::timeout, [this] {
      if (form_.Visible()) ShowModels();
    });
    refresh_timer_.start(1000);
    key_preview_.Watch(dialog_);
  }

  void Refresh() override {
    dialog_.setWindowTitle(ToQt(form_.Caption()));
    if (form_.Visible()) {
      ShowModels();
    } else if (dialog_.isVisible()) {
      dialog_.done(form_.ModalResult == classlib::mrOk ? QDialog::Accepted : QDialog::Rejected);
    }
  }

  QDialog& Dialog() { return dialog_; }

 private:
  void End(classlib::TModalResult result) {
    if (!form_.Visible()) return;
    form_.ModalResult = result;
    form_.Hide();
  }

  void BuildTree(QHBoxLayout& body) {
    tree_widget_ = new QTreeWidget(&dialog_);
    tree_widget_->setObjectName(ToQt(tree_->Name()));
    tree_widget_->setHeaderHidden(true);
    tree_widget_->setFixedWidth(165);
    for (std::size_t i = 0; i < tree_->RootCount(); ++i) AddNode(tree_->Root(i), nullptr);
    tree_widget_->expandAll();
    QObject::connect(tree_widget_, &QTreeWidget::currentItemChanged,
                     [this](QTreeWidgetItem* current) {
                       if (syncing_ || current == nullptr) return;
                       for (const auto& [node, item] : nodes_) {
                         if (item == current) tree_->SetSelected(node);
                       }
                       ShowModels();
                     });
    body.addWidget(tree_widget_);
  }

  void AddNode(classlib::TTreeNode& node, QTreeWidgetItem* parent) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_widget_);
    item->setText(0, ToQt(node.Text()));
    nodes_[&node] = item;
    for (std::size_t i = 0; i < node.Count(); ++i) AddNode(node.Item(i), item);
  }

  void BuildPage(classlib::TTabSheet& sheet, const classlib::TComponents& parts) {
    auto* scroll = new QScrollArea(stack_);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget(scroll);
    page->setObjectName(ToQt(sheet.Name()));
    auto* layout = new QFormLayout(page);
    layout->addRow(new QLabel(QStringLiteral("<b>%1</b>").arg(ToQt(sheet.Caption())), page));
    AddControls(&sheet, parts, *layout, *page);
    scroll->setWidget(page);
    stack_->addWidget(scroll);
    sheets_.push_back(&sheet);
  }

  // The controls whose parent is the container (none: the dialog itself).
  void AddControls(const classlib::TControl* container, const classlib::TComponents& parts,
                   QFormLayout& layout, QWidget& parent) {
    for (classlib::TComponent* part : parts.All()) {
      auto* control = dynamic_cast<classlib::TControl*>(part);
      if (control == nullptr || control->Parent() != container || !control->Visible()) continue;
      if (control->Beside() != nullptr) continue;  // shown on its neighbour's line
      AddControl(*control, parts, layout, parent);
    }
  }

  // A caption may hold a line break in the Windows form; a control without one shows its name.
  static QString LabelOf(const classlib::TControl& control) {
    QString text = ToQt(control.Caption().empty() ? control.Name() : control.Caption());
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  }

  // The controls that share the widget's line go after it, each in a small form of its own.
  void AddBesideControls(const classlib::TControl& control, const classlib::TComponents& parts,
                         QFormLayout& layout, QWidget& parent, QWidget& widget) {
    std::vector<classlib::TControl*> beside;
    for (classlib::TComponent* part : parts.All()) {
      auto* other = dynamic_cast<classlib::TControl*>(part);
      if (other != nullptr && other->Beside() == &control && other->Visible()) beside.push_back(other);
    }
    int row = -1;
    QFormLayout::ItemRole role = QFormLayout::FieldRole;
    layout.getWidgetPosition(&widget, &row, &role);
    if (beside.empty() || row < 0) return;
    auto* line = new QWidget(&parent);
    auto* line_layout = new QHBoxLayout(line);
    line_layout->setContentsMargins(0, 0, 0, 0);
    layout.removeWidget(&widget);
    layout.setWidget(row, role, line);
    widget.setParent(line);
    line_layout->addWidget(&widget, 1);
    for (classlib::TControl* other : beside) {
      auto* cell = new QWidget(line);
      auto* cell_layout = new QFormLayout(cell);
      cell_layout->setContentsMargins(0, 0, 0, 0);
      AddControl(*other, parts, *cell_layout, *cell);
      line_layout->addWidget(cell);
    }
  }

  // One row per control; its widget writes the model and reads it back in ShowModels.
  void AddControl(classlib::TControl& control, const classlib::TComponents& parts,
                  QFormLayout& layout, QWidget& parent) {
    QWidget* widget = nullptr;
    if (auto* group = dynamic_cast<classlib::TCheckGroupBox*>(&control)) {
      auto* box = new QGroupBox(LabelOf(control), &parent);
      box->setCheckable(true);
      auto* inner = new QFormLayout(box);
      AddControls(&control, parts, *inner, *box);
      QObject::connect(box, &QGroupBox::toggled, [this, group](bool on) { Changed([=] { group->SetChecked(on); }); });
      readers_.push_back([box, group] { box->setChecked(group->Checked()); });
      layout.addRow(box);
      widget = box;
    } else if (auto* check = dynamic_cast<classlib::TCheckBox*>(&control)) {
      auto* box = new QCheckBox(LabelOf(control), &parent);
      QObject::connect(box, &QCheckBox::toggled, [this, check](bool on) { Changed([=] { check->SetChecked(on); }); });
      readers_.push_back([box, check] { box->setChecked(check->Checked()); });
      layout.addRow(box);
      widget = box;
    } else if (auto* number = dynamic_cast<classlib::TNumberEdit*>(&control)) {
      auto* spin = new QSpinBox(&parent);
      constexpr std::int64_t kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
      spin->setRange(static_cast<int>(std::clamp(number->MinValue(), kLow, kHigh)),
                     static_cast<int>(std::clamp(number->MaxValue(), kLow, kHigh)));
      QObject::connect(spin, &QSpinBox::valueChanged, [this, number](int value) { Changed([=] { number->SetValue(value); }); });
      readers_.push_back([spin, number] {
        if (spin->value() != number->Value()) spin->setValue(static_cast<int>(number->Value()));
      });
      layout.addRow(LabelOf(control), spin);
      widget = spin;
    } else if (auto* edit = dynamic_cast<classlib::TEdit*>(&control); edit && edit->MultiLine) {
      widget = AddMultiLineEdit(*edit, layout, parent);
    } else if (auto* edit = dynamic_cast<classlib::TEdit*>(&control)) {
      auto* line = new QLineEdit(&parent);
      QObject::connect(line, &QLineEdit::textEdited, [this, edit](const QString& text) { Changed([=] { edit->SetText(FromQt(text)); }); });
      readers_.push_back([line, edit] {
        if (line->text() != ToQt(edit->Text())) line->setText(ToQt(edit->Text()));
      });
      layout.addRow(LabelOf(control), line);
      widget = line;
    } else if (auto* memo = dynamic_cast<classlib::TMemo*>(&control)) {
      auto* text = new QPlainTextEdit(&parent);
      text->setMinimumHeight(90);
      QObject::connect(text, &QPlainTextEdit::textChanged, [this, text, memo] {
        Changed([=] { memo->SetLines(classlib::SplitLines(FromQt(text->toPlainText()))); });
      });
      readers_.push_back([text, memo] {
        QStringList lines;
        for (const std::string& line : memo->Lines()) lines << ToQt(line);
        if (text->toPlainText() != lines.join('\n')) text->setPlainText(lines.join('\n'));
      });
      // A memo without a caption of its own spans the row: its name is no text for the user.
      if (memo->Caption().empty()) {
        layout.addRow(text);
      } else {
        layout.addRow(LabelOf(control), text);
      }
      widget = text;
    } else if (auto* radios = dynamic_cast<classlib::TRadioGroup*>(&control)) {
      auto* box = new QGroupBox(LabelOf(control), &parent);
      auto* inner = new QVBoxLayout(box);
      std::vector<QRadioButton*> buttons;
      for (std::size_t i = 0; i < radios->Items().size(); ++i) {
        auto* button = new QRadioButton(ToQt(radios->Items()[i]), box);
        inner->addWidget(button);
        buttons.push_back(button);
        QObject::connect(button, &QRadioButton::toggled, [this, radios, i](bool on) {
          if (on) Changed([=] { radios->SetItemIndex(static_cast<int>(i)); });
        });
      }
      readers_.push_back([buttons, radios] {
        for (std::size_t i = 0; i < buttons.size(); ++i) {
          buttons[i]->setChecked(static_cast<int>(i) == radios->ItemIndex());
        }
      });
      layout.addRow(box);
      widget = box;
    } else if (auto* list = dynamic_cast<classlib::TItemListControl*>(&control)) {
      auto* combo = new QComboBox(&parent);
      for (const std::string& item : list->Items()) combo->addItem(ToQt(item));
      QObject::connect(combo, &QComboBox::activated, [this, list](int index) { Changed([=] { list->SetItemIndex(index); }); });
      readers_.push_back([combo, list] { combo->setCurrentIndex(list->ItemIndex()); });
      layout.addRow(LabelOf(control), combo);
      widget = combo;
    } else if (auto* hot_key = dynamic_cast<classlib::THotKey*>(&control)) {
      auto* keys = new QLabel(&parent);
      readers_.push_back(
          [keys, hot_key] { keys->setText(ToQt(classlib::ShortCutToText(hot_key->HotKey()))); });
      layout.addRow(LabelOf(control), keys);
      widget = keys;
    } else if (auto* color = dynamic_cast<classlib::TColorPickCombo*>(&control)) {
      auto* swatch = new QLabel(&parent);
      swatch->setFixedSize(39, 22);
      swatch->setAutoFillBackground(true);
      readers_.push_back([swatch, color] {
        // The default colour has no colour of its own: the swatch says so.
        const bool is_default = color->ActiveColor() == clDefault;
        swatch->setText(is_default ? QStringLiteral("default") : QString());
        QPalette palette = swatch->palette();
        palette.setColor(QPalette::Window, is_default ? QColor(Qt::white)
                                                      : ToQtColor(color->ActiveColor()));
        swatch->setPalette(palette);
      });
      layout.addRow(LabelOf(control), swatch);
      widget = swatch;
    } else if (auto* font = dynamic_cast<classlib::TFontButton*>(&control)) {
      auto* button = new QPushButton(&parent);
      readers_.push_back([button, font] {
        button->setText(ToQt(font->Font().Name) + QStringLiteral(", %1 pt").arg(font->Font().Size));
      });
      layout.addRow(LabelOf(control), button);
      widget = button;
    } else if (auto* list_box = dynamic_cast<classlib::TListBox*>(&control)) {
      auto* items = new QListWidget(&parent);
      items->setMinimumHeight(120);
      QObject::connect(items, &QListWidget::itemClicked, [this, items, list_box](QListWidgetItem* item) {
        Changed([=] { list_box->ClickItem(items->row(item)); });
      });
      QObject::connect(items, &QListWidget::itemDoubleClicked, [this, items, list_box](QListWidgetItem* item) {
        Changed([=] { list_box->DoubleClickItem(items->row(item)); });
      });
      readers_.push_back([items, list_box] {
        items->clear();
        for (const std::string& item : list_box->Items()) items->addItem(ToQt(item));
        items->setCurrentRow(list_box->ItemIndex());
      });
      if (control.Caption().empty()) {
        layout.addRow(items);
      } else {
        layout.addRow(LabelOf(control), items);
      }
      widget = items;
    } else if (auto* panel = dynamic_cast<classlib::TPanel*>(&control)) {
      auto* box = new QWidget(&parent);
      auto* inner = new QFormLayout(box);
      inner->setContentsMargins(0, 0, 0, 0);
      AddControls(panel, parts, *inner, *box);
      layout.addRow(box);
      widget = box;
    } else if (auto* button = dynamic_cast<classlib::TButton*>(&control)) {
      auto* push = new QPushButton(LabelOf(control), &parent);
      push->setDefault(button->Default);
      QObject::connect(push, &QPushButton::clicked, [this, button, push] {
        Changed([=] { button->Click(); });
        if (button->DropdownMenu != nullptr) PopUp(*button->DropdownMenu, QCursor::pos(), *push);
      });
      layout.addRow(push);
      widget = push;
    } else if (auto* list_view = dynamic_cast<classlib::TListView*>(&control)) {
      widget = AddListView(*list_view, layout, parent);
    } else if (!control.Caption().empty()) {
      auto* label = new QLabel(&parent);
      label->setWordWrap(true);
      readers_.push_back([label, &control] { label->setText(ToQt(control.Caption())); });
      layout.addRow(label);
      widget = label;
    }
    if (widget == nullptr) return;
    widget->setObjectName(ToQt(control.Name()));
    readers_.push_back([widget, &control] { widget->setEnabled(control.IsUsable()); });
    AddBesideControls(control, parts, layout, parent, *widget);
  }

  // A text of several lines: shown with LF line ends, typed text goes back with CR LF.
  QWidget* AddMultiLineEdit(classlib::TEdit& edit, QFormLayout& layout, QWidget& parent) {
    auto* text = new QPlainTextEdit(&parent);
    text->setMinimumHeight(120);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setTabChangesFocus(false);
    auto shown = [](const std::string& value) {
      return ToQt(value).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    };
    QObject::connect(text, &QPlainTextEdit::textChanged, [this, text, &edit, shown] {
      if (text->toPlainText() == shown(edit.Text())) return;  // the model's own text shown
      QString typed = text->toPlainText();
      typed.replace(QLatin1String("\n"), QLatin1String("\r\n"));
      Changed([&edit, value = FromQt(typed)] { edit.SetText(value); });
    });
    readers_.push_back([text, &edit, shown] {
      if (text->toPlainText() != shown(edit.Text())) text->setPlainText(shown(edit.Text()));
    });
    if (edit.Caption().empty()) {
      layout.addRow(text);
    } else {
      layout.addRow(LabelOf(edit), text);
    }
    return text;
  }

  // A model menu popped up at a screen point; its items run the model's clicks, and the
  // dialog shows the models anew after each.
  void PopUp(classlib::TMenuItem& model, const QPoint& at, QWidget& owner) {
    QMenu menu(&owner);
    for (const auto& item : model.Items()) {
      if (!item->Visible) continue;
      if (item->Caption() == "-") {
        menu.addSeparator();
        continue;
      }
      QAction* action = menu.addAction(ToQt(item->Caption()));
      action->setEnabled(item->Enabled);
      classlib::TMenuItem* target = item.get();
      QObject::connect(action, &QAction::triggered, [this, target] { Changed([=] { target->Click(); }); });
    }
    menu.exec(at);
  }

  // A report list: its columns, rows and check marks; a click selects, a check box toggles,
  // a right click selects the row and pops up the list's menu.
  QWidget* AddListView(classlib::TListView& model, QFormLayout& layout, QWidget& parent) {
    auto* tree = new QTreeWidget(&parent);
    tree->setRootIsDecorated(false);
    tree->setMinimumHeight(150);
    QStringList headers;
    for (const classlib::TListColumn& column : model.Columns()) headers << ToQt(column.Caption);
    tree->setHeaderLabels(headers);
    for (std::size_t i = 0; i < model.Columns().size(); ++i) {
      if (model.Columns()[i].Width > 0) tree->setColumnWidth(static_cast<int>(i), model.Columns()[i].Width);
    }
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    auto filling = std::make_shared<bool>(false);
    QObject::connect(tree, &QTreeWidget::itemClicked, [this, tree, &model, filling](QTreeWidgetItem* item) {
      if (*filling) return;
      const int row = tree->indexOfTopLevelItem(item);
      const bool checked = item->checkState(0) == Qt::Checked;
      Changed([=, &model] {
        if (model.Checkboxes && row >= 0 && model.Item(row).Checked != checked) model.ToggleCheck(row);
        model.ClickItem(row);
      });
    });
    QObject::connect(tree, &QTreeWidget::customContextMenuRequested, [this, tree, &model](const QPoint& at) {
      if (QTreeWidgetItem* item = tree->itemAt(at)) model.ClickItem(tree->indexOfTopLevelItem(item));
      if (model.PopupMenu != nullptr) PopUp(*model.PopupMenu, tree->viewport()->mapToGlobal(at), *tree);
    });
    // Rows are rebuilt only when they changed: a click must not delete the item its own signal
    // is about.
    auto shown = std::make_shared<std::vector<QStringList>>();
    readers_.push_back([tree, &model, filling, shown] {
      *filling = true;
      std::vector<QStringList> rows;
      for (const classlib::TListItem& row : model.Items()) {
        QStringList cells{ToQt(row.Caption)};
        for (const std::string& cell : row.SubItems) cells << ToQt(cell);
        cells << (row.Checked ? QStringLiteral("1") : QStringLiteral("0"));
        rows.push_back(cells);
      }
      if (rows != *shown) {
        *shown = rows;
        tree->clear();
        for (QStringList cells : rows) {
          const bool checked = cells.takeLast() == QStringLiteral("1");
          auto* item = new QTreeWidgetItem(cells);
          if (model.Checkboxes) item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
          tree->addTopLevelItem(item);
        }
      }
      if (model.ItemIndex() >= 0) tree->setCurrentItem(tree->topLevelItem(model.ItemIndex()));
      *filling = false;
    });
    layout.addRow(tree);
    return tree;
  }

  // A user's change reaches the model, whose events may change others: show them all anew.
  void Changed(const std::function<void()>& write) {
    if (syncing_) return;
    write();
    // A control that set the modal result (the form's own OK or Cancel) ends the dialog.
    if (form_.ModalResult != classlib::mrNone) {
      End(form_.ModalResult);
      return;
    }
    ShowModels();
  }

  // The form's menu, built anew when its captions change (the preset lists do).
  void ShowMenu() {
    classlib::TMenuItem* menu = form_.MainMenuPart();
    if (menu_bar_ == nullptr || menu == nullptr) return;
    std::string shape;
    for (const auto& top : menu->Items()) {
      shape += top->Caption() + "\n";
      for (const auto& item : top->Items()) shape += " " + item->Caption() + "\n";
    }
    if (shape == menu_shape_) return;
    menu_shape_ = shape;
    menu_bar_->clear();
    for (const auto& top : menu->Items()) {
      QMenu* sub = menu_bar_->addMenu(ToQt(top->Caption()));
      for (const auto& item : top->Items()) {
        if (item->Caption() == "-") {
          sub->addSeparator();
          continue;
        }
        classlib::TMenuItem* model = item.get();
        QObject::connect(sub->addAction(ToQt(item->Caption())), &QAction::triggered,
                         [this, model] { Changed([=] { model->Click(); }); });
      }
    }
  }

  void ShowModels() {
    syncing_ = true;
    ShowMenu();
    for (const auto& read : readers_) read();
    if (pages_ != nullptr) {
      for (std::size_t i = 0; i < sheets_.size(); ++i) {
        if (sheets_[i] == pages_->ActivePage()) stack_->setCurrentIndex(static_cast<int>(i));
      }
    }
    if (tree_ != nullptr && tree_->Selected() != nullptr) {
      const auto found = nodes_.find(tree_->Selected());
      if (found != nodes_.end()) tree_widget_->setCurrentItem(found->second);
    }
    syncing_ = false;
  }

  classlib::TForm& form_;
  FormKeyPreview key_preview_{form_};
  QDialog dialog_;
  QTimer refresh_timer_;
  classlib::TTreeView* tree_ = nullptr;
  classlib::TPageControl* pages_ = nullptr;
  QTreeWidget* tree_widget_ = nullptr;  // owned by the dialog
  QStackedWidget* stack_ = nullptr;     // owned by the dialog
  QMenuBar* menu_bar_ = nullptr;        // owned by the dialog
  std::string menu_shape_;
  std::map<classlib::TTreeNode*, QTreeWidgetItem*> nodes_;
  std::vector<classlib::TTabSheet*> sheets_;
  std::vector<std::function<void()>> readers_;
  bool syncing_ = false;
};

}  // namespace

std::unique_ptr<classlib::TView> MakeDialogView(classlib::TForm& form) {
  return std::make_unique<DialogView>(form);
}

QDialog* DialogOfView(classlib::TView* view) {
  auto* dialog_view = dynamic_cast<DialogView*>(view);
  return dialog_view != nullptr ? &dialog_view->Dialog() : nullptr;
}

}  // namespace qtview
