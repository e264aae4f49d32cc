// A dialog form's widgets, laid out from its controls: a tree of page names beside a stack of
// pages (the form's tree view and page control), each page holding the controls whose parent
// it is, a check group box as a checkable group with its own controls, and "Accept" and
// "Cancel" at the bottom. What the user changes goes to the models at once; the widgets show
// the models anew each time the dialog is shown, and after each change (a reload, a tree
// choice that switches the page). Hiding the form ends the modal run. A panel without a parent
// goes below the pages; a form with its own default button gets no "Accept" and "Cancel" of the
// view's; the form's menu and status bar are shown above and below. A form with pages and no
// tree gets a tab bar over them, Ctrl+Tab and Ctrl+Shift+Tab moving between its tabs.
#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontMetrics>
#include <QFontDialog>
#include <QFontInfo>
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
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSizePolicy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/classlib/accelerators.h"
#include "platform/classlib/button.h"
#include "platform/classlib/check_box.h"
#include "platform/classlib/color_pick_combo.h"
#include "platform/classlib/component.h"
#include "platform/classlib/edit.h"
#include "platform/classlib/file_dropper.h"
#include "platform/classlib/font_button.h"
#include "platform/classlib/form.h"
#include "platform/classlib/hot_key.h"
#include "platform/classlib/image_combo_box.h"
#include "platform/classlib/ini_value.h"
#include "platform/classlib/item_list_control.h"
#include "platform/classlib/list_box.h"
#include "platform/classlib/menu.h"
#include "platform/classlib/list_view.h"
#include "platform/classlib/button.h"
#include "platform/classlib/number_edit.h"
#include "platform/classlib/page_control.h"
#include "platform/classlib/panel.h"
#include "platform/classlib/rich_memo.h"
#include "platform/classlib/status_bar.h"
#include "platform/classlib/tree_view.h"
#include "platform/qt/qt_font.h"
#include "platform/qt/qt_form_views.h"
#include "platform/qt/qt_memo_text_edit.h"
#include "platform/qt/qt_group_icons.h"
#include "platform/qt/qt_hot_key_edit.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_menu.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_wheel_guard.h"
#include "platform/qt/qt_wrapping_combo_box.h"
#include "platform/qt/qt_window_owner.h"

namespace qtview {
namespace {

// A desktop icon: a picture file by its path, else the icon theme's icon of that name.
QIcon DesktopIcon(const QString& icon) {
  if (icon.startsWith(QLatin1Char('/'))) return QIcon(icon);
  return QIcon::fromTheme(icon);
}

// The list's items; an image combo's items also show their pictures, without the closing "|"
// of the Windows control's notation ("0|" shows as "0").
void FillComboItems(QComboBox& combo, const classlib::TItemListControl& list) {
  const auto* images = dynamic_cast<const classlib::TImageComboBox*>(&list);
  for (std::size_t i = 0; i < list.Items().size(); ++i) {
    QString text = ToQt(list.Items()[i]);
    if (images == nullptr) {
      combo.addItem(text);
      continue;
    }
    if (text.endsWith(QLatin1Char('|'))) text.chop(1);
    const int image = i < images->ItemImages().size() ? images->ItemImages()[i] : -1;
    combo.addItem(NamedImageListIcon(images->Images, image), text);
  }
}

// Check box and radio button captions break into lines of at most this width, so a page's
// long captions fit beside the options tree at the dialog's default size.
constexpr int kCaptionLineWidth = 360;
// A field's label breaks into lines of at most this width, leaving the field room beside it.
constexpr int kLabelLineWidth = 150;

// The text broken at blanks into lines no wider than the width (a longer word stays whole).
QString WrappedToWidth(const QString& text, const QFontMetrics& metrics, int width) {
  if (text.contains(QLatin1Char('\n')) || metrics.horizontalAdvance(text) <= width) return text;
  QStringList lines;
  QString line;
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
      lines << line;
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.isEmpty()) lines << line;
  return lines.join(QLatin1Char('\n'));
}

// A word too long for a line (a path) may break after each of its delimiters; other words, and
// the text the user reads, stay as they are.
QString BreakableAfterDelimiters(const QString& text) {
  constexpr int kLongWord = 24;
  QStringList words = text.split(QLatin1Char(' '));
  for (QString& word : words) {
    if (word.size() > kLongWord) word.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
  }
  return words.join(QLatin1Char(' '));
}

class DialogView final : public WindowView {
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
    if (pages_ != nullptr && tree_ == nullptr) {
      auto* tabbed = new QVBoxLayout();
      BuildTabs(*tabbed);
      tabbed->addWidget(stack_, 1);
      body->addLayout(tabbed, 1);
    } else {
      body->addWidget(stack_, 1);
    }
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
      // The form's own buttons outside the pages, in a row at the bottom right.
      auto* row = new QHBoxLayout();
      row->addStretch(1);
      for (classlib::TComponent* part : parts.All()) {
        auto* button = dynamic_cast<classlib::TButton*>(part);
        if (button == nullptr || button->Parent() != nullptr || !button->Visible()) continue;
        auto* cell = new QWidget(&dialog_);
        auto* cell_layout = new QFormLayout(cell);
        cell_layout->setContentsMargins(0, 0, 0, 0);
        AddControl(*button, parts, *cell_layout, *cell);
        row->addWidget(cell);
      }
      outer->addLayout(row);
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
      // An item's click has run by now: show what it changed.
      QObject::connect(menu_bar_, &QMenuBar::triggered, [this](QAction*) { Changed([] {}); });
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
    if (classlib::TFileDropper* dropper = form.FileDropperPart(); dropper && dropper->DropSite) {
      if (auto* site = dialog_.findChild<QWidget*>(ToQt(dropper->DropSite->Name()))) {
        AcceptFileDrops(*dropper, *site, [this] { ShowModels(); });
      }
    }
    // Escape and the window's close box reject the dialog, as Cancel does.
    QObject::connect(&dialog_, &QDialog::rejected, [this] { End(classlib::mrCancel); });
    QObject::connect(&dialog_, &QDialog::finished, [this] { closed_at_ = dialog_.geometry(); });
    // The program changes some controls while the dialog is open (the statistics): they are
    // shown anew every second.
    QObject::connect(&refresh_timer_, &QTimer::timeout, [this] {
      if (form_.Visible()) ShowModels();
    });
    refresh_timer_.start(1000);
    key_preview_.Watch(dialog_);
    LeaveWheelToPageUnlessFocused(dialog_);
  }

  void Refresh() override {
    dialog_.setWindowTitle(ToQt(form_.Caption()));
    if (form_.Visible()) {
      const bool showing = !dialog_.isVisible();
      if (showing) KeepAboveForm(dialog_, form_.PopupParent);
      // Shown again where it was: placed anew, a framed window comes back lower by its title bar.
      if (showing && closed_at_) dialog_.setGeometry(*closed_at_);
      ShowModels();
      if (showing) {
        WideEnoughForItsTitle();
        TallEnoughForItsLines();
        TallEnoughForItsPages();
      }
    } else if (dialog_.isVisible()) {
      dialog_.done(form_.ModalResult == classlib::mrOk ? QDialog::Accepted : QDialog::Rejected);
    }
  }

  ~DialogView() override {
    // The memos' views work on widgets of this dialog.
    for (classlib::TRichMemo* memo : memos_) memo->SetView(nullptr);
  }
  DialogView(const DialogView&) = delete;
  DialogView& operator=(const DialogView&) = delete;

  QDialog& Dialog() { return dialog_; }
  QWidget& Window() override { return dialog_; }

 private:
  // A small dialog without pages keeps its form's width and grows to the height its wrapped
  // captions need there (this desktop's font is larger than the one the form was sized for).
  void TallEnoughForItsLines() {
    if (pages_ != nullptr || dialog_.layout() == nullptr || !dialog_.layout()->hasHeightForWidth()) return;
    const int needed = dialog_.layout()->totalHeightForWidth(dialog_.width());
    if (needed > dialog_.height()) dialog_.resize(dialog_.width(), needed);
  }

  // The window manager cuts a title longer than the window's bar: the dialog is at least as
  // wide as its title in the bar's bold face with the bar's icon and buttons beside it.
  void WideEnoughForItsTitle() {
    constexpr int kTitleBarButtons = 120;
    QFont bold = dialog_.font();
    bold.setBold(true);
    const int needed = QFontMetrics(bold).horizontalAdvance(dialog_.windowTitle()) + kTitleBarButtons;
    if (needed <= dialog_.minimumWidth()) return;
    dialog_.setMinimumWidth(needed);
    if (needed > dialog_.width()) dialog_.resize(needed, dialog_.height());
  }

  // A dialog with tabs grows to show its tallest page whole, as far as the screen allows: a
  // page that scrolls cuts its lists off at the bottom (this desktop's font is larger than the
  // one the form was sized for).
  void TallEnoughForItsPages() {
    if (pages_ == nullptr || tree_ != nullptr) return;
    // Laid out now: a dialog not shown yet has not placed its pages.
    dialog_.layout()->setGeometry(dialog_.rect());
    int shortfall = 0;
    for (int i = 0; i < stack_->count(); ++i) {
      auto* scroll = qobject_cast<QScrollArea*>(stack_->widget(i));
      if (scroll == nullptr || scroll->widget() == nullptr) continue;
      // The scroll area's own rule: a page shorter than its size hint, or than the height its
      // wrapped lines take at the hint's width, scrolls.
      const QWidget& page = *scroll->widget();
      const QSize hint = page.sizeHint();
      int needed = std::max(hint.height(), page.minimumSizeHint().height());
      if (page.layout() != nullptr && page.layout()->hasHeightForWidth()) {
        needed = std::max(needed, page.heightForWidth(hint.width()));
      }
      const int shown = stack_->height() - 2 * scroll->frameWidth();
      shortfall = std::max(shortfall, needed - shown);
    }
    if (shortfall <= 0) return;
    int height = dialog_.height() + shortfall;
    // The window manager's title bar and a margin stay on the screen too.
    constexpr int kFrameAndMargin = 60;
    if (const QScreen* screen = dialog_.screen()) {
      height = std::min(height, screen->availableGeometry().height() - kFrameAndMargin);
    }
    if (height > dialog_.height()) dialog_.resize(dialog_.width(), height);
  }

  void End(classlib::TModalResult result) {
    if (!form_.Visible()) return;
    form_.ModalResult = result;
    form_.Hide();
  }

  void BuildTree(QHBoxLayout& body) {
    tree_widget_ = new QTreeWidget(&dialog_);
    tree_widget_->setObjectName(ToQt(tree_->Name()));
    tree_widget_->setHeaderHidden(true);
    for (std::size_t i = 0; i < tree_->RootCount(); ++i) AddNode(tree_->Root(i), nullptr);
    tree_widget_->expandAll();
    // Wide enough for every entry's whole text (several differ only at their ends).
    int widest = 0;
    for (QTreeWidgetItemIterator it(tree_widget_); *it; ++it) {
      int depth = 1;  // the roots' own branch marks take one step too
      for (QTreeWidgetItem* up = (*it)->parent(); up != nullptr; up = up->parent()) ++depth;
      widest = std::max(widest, depth * tree_widget_->indentation() +
                                    tree_widget_->fontMetrics().horizontalAdvance((*it)->text(0)));
    }
    tree_widget_->setFixedWidth(std::max(165, widest + 2 * tree_widget_->frameWidth() + 16));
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

  // One tab per page (the pages whose tab is hidden go too); a tab the user picks is the page
  // control's tab click.
  void BuildTabs(QVBoxLayout& column) {
    tabs_ = new QTabBar(&dialog_);
    tabs_->setObjectName(ToQt(pages_->Name()));
    for (classlib::TTabSheet* sheet : pages_->Pages()) tabs_->addTab(ToQt(sheet->Caption()));
    QObject::connect(tabs_, &QTabBar::currentChanged, [this](int index) {
      if (syncing_ || index < 0) return;
      classlib::TTabSheet* sheet = pages_->Pages()[static_cast<std::size_t>(index)];
      Changed([this, sheet] { pages_->ClickTab(*sheet); });
    });
    const auto step = [this](int by) {
      const int count = tabs_->count();
      for (int moved = 1; moved < count; ++moved) {
        const int index = ((tabs_->currentIndex() + by * moved) % count + count) % count;
        if (tabs_->isTabVisible(index) && tabs_->isTabEnabled(index)) {
          tabs_->setCurrentIndex(index);
          return;
        }
      }
    };
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), &dialog_);
    QObject::connect(next, &QShortcut::activated, [step] { step(1); });
    auto* back = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), &dialog_);
    QObject::connect(back, &QShortcut::activated, [step] { step(-1); });
    auto* back_tab = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), &dialog_);
    QObject::connect(back_tab, &QShortcut::activated, [step] { step(-1); });
    readers_.push_back([this] { ShowControlFont(*pages_, *tabs_); });
    readers_.push_back([this] {
      const auto& pages = pages_->Pages();
      for (std::size_t i = 0; i < pages.size(); ++i) {
        tabs_->setTabText(static_cast<int>(i), ToQt(pages[i]->Caption()));
        tabs_->setTabVisible(static_cast<int>(i), pages[i]->TabVisible() && pages[i]->Visible());
        if (pages[i] == pages_->ActivePage()) tabs_->setCurrentIndex(static_cast<int>(i));
      }
    });
    column.addWidget(tabs_);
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
    // A row too wide for the page puts its field below its label instead of widening the page.
    layout->setRowWrapPolicy(QFormLayout::WrapLongRows);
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
      if (control == nullptr || control->Parent() != container) continue;
      if (control->Beside() != nullptr) continue;  // shown on its neighbour's line
      AddControl(*control, parts, layout, parent);
    }
  }

  // A caption may hold a line break in the Windows form; a control without one shows its name,
  // unless it stands beside another control, which labels it.
  static QString LabelOf(const classlib::TControl& control) {
    if (control.Caption().empty() && control.Beside() != nullptr) return {};
    QString text = ToQt(control.Caption().empty() ? control.Name() : control.Caption());
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  }

  // A row of a label and its field. The label breaks into lines rather than widening the page,
  // and its accelerator moves the focus to the field. The breaks are made here: a form layout
  // gives a word-wrapping label its hinted width but the height of the column's width, which
  // cuts off lines.
  static void AddLabeledRow(QFormLayout& layout, const QString& text, QWidget* field) {
    if (text.isEmpty()) {
      layout.addRow(text, field);
      return;
    }
    auto* label = new QLabel(layout.parentWidget());
    label->setText(WrappedToWidth(text, label->fontMetrics(), kLabelLineWidth));
    label->setBuddy(field);
    layout.addRow(label, field);
  }

  static bool IntroducedByLabel(const classlib::TControl& control, const classlib::TComponents& parts) {
    for (classlib::TComponent* part : parts.All()) {
      const auto* label = dynamic_cast<const classlib::TLabel*>(part);
      if (label != nullptr && label->FocusControl == &control) return true;
    }
    return false;
  }

  // A label alone has no buddy to take its accelerator: "&&" shows one "&", a lone "&" none.
  static QString PlainCaption(const std::string& caption) {
    return ToQt(classlib::StripAccelerators(caption));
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
    // The default button and those beside it (OK, Cancel) close the dialog: a row at the right.
    const auto* button = dynamic_cast<const classlib::TButton*>(&control);
    if (button != nullptr && button->Default) {
      line_layout->addStretch(1);
      line_layout->addWidget(&widget);
    } else {
      line_layout->addWidget(&widget, 1);
    }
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
    if (auto* inner = dynamic_cast<classlib::TPageControl*>(&control); inner && inner != pages_) {
      widget = AddInnerPages(*inner, parts, layout, parent);
    } else if (dynamic_cast<classlib::TGroupBox*>(&control) != nullptr) {
      auto* box = new QGroupBox(&parent);
      // Forms caption their frames once they are bound, which may be after the view was made.
      readers_.push_back([box, &control] { box->setTitle(PlainCaption(control.Caption()).trimmed()); });
      auto* inner = new QFormLayout(box);
      inner->setRowWrapPolicy(QFormLayout::WrapLongRows);
      AddControls(&control, parts, *inner, *box);
      layout.addRow(box);
      widget = box;
    } else if (auto* group = dynamic_cast<classlib::TCheckGroupBox*>(&control)) {
      auto* box = new QGroupBox(LabelOf(control), &parent);
      box->setCheckable(true);
      auto* inner = new QFormLayout(box);
      AddControls(&control, parts, *inner, *box);
      QObject::connect(box, &QGroupBox::toggled, [this, group](bool on) { Changed([=] { group->SetChecked(on); }); });
      readers_.push_back([box, group] { box->setChecked(group->Checked()); });
      layout.addRow(box);
      widget = box;
    } else if (auto* check = dynamic_cast<classlib::TCheckBox*>(&control)) {
      auto* box = new QCheckBox(&parent);
      box->setText(WrappedToWidth(LabelOf(control), box->fontMetrics(), kCaptionLineWidth));
      QObject::connect(box, &QCheckBox::toggled, [this, check](bool on) { Changed([=] { check->SetChecked(on); }); });
      readers_.push_back([box, check] { box->setChecked(check->Checked()); });
      layout.addRow(box);
      widget = box;
    } else if (auto* number = dynamic_cast<classlib::TNumberEdit*>(&control)) {
      auto* spin = new QSpinBox(&parent);
      if (number->ReadOnly) {
        spin->setReadOnly(true);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        spin->setStyleSheet(QStringLiteral("background-color: %1;").arg(ToQtColor(clInfoBk).name()));
      }
      constexpr std::int64_t kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
      spin->setRange(static_cast<int>(std::clamp(number->MinValue(), kLow, kHigh)),
                     static_cast<int>(std::clamp(number->MaxValue(), kLow, kHigh)));
      QObject::connect(spin, &QSpinBox::valueChanged, [this, number](int value) { Changed([=] { number->SetValue(value); }); });
      readers_.push_back([spin, number] {
        if (spin->value() != number->Value()) spin->setValue(static_cast<int>(number->Value()));
      });
      AddLabeledRow(layout, LabelOf(control), spin);
      widget = spin;
    } else if (auto* edit = dynamic_cast<classlib::TEdit*>(&control); edit && edit->MultiLine) {
      widget = AddMultiLineEdit(*edit, layout, parent);
    } else if (auto* edit = dynamic_cast<classlib::TEdit*>(&control); edit && edit->DropDown) {
      widget = AddEditWithChoices(*edit, layout, parent);
    } else if (auto* edit = dynamic_cast<classlib::TEdit*>(&control)) {
      auto* line = new QLineEdit(&parent);
      QObject::connect(line, &QLineEdit::textEdited, [this, edit](const QString& text) { Changed([=] { edit->SetText(FromQt(text)); }); });
      readers_.push_back([line, edit] {
        if (line->text() == ToQt(edit->Text())) return;
        line->setText(ToQt(edit->Text()));
        // A text longer than the field shows from its start, as a path reads.
        if (!line->hasFocus()) line->setCursorPosition(0);
      });
      // An edit that a label introduces spans its own line below the label.
      if (IntroducedByLabel(control, parts)) {
        layout.addRow(line);
      } else {
        AddLabeledRow(layout, LabelOf(control), line);
      }
      widget = line;
    } else if (auto* memo = dynamic_cast<classlib::TMemo*>(&control)) {
      widget = AddMemo(*memo, layout, parent);
    } else if (auto* radios = dynamic_cast<classlib::TRadioGroup*>(&control)) {
      auto* box = new QGroupBox(LabelOf(control), &parent);
      auto* inner = new QVBoxLayout(box);
      std::vector<QRadioButton*> buttons;
      for (std::size_t i = 0; i < radios->Items().size(); ++i) {
        auto* button = new QRadioButton(box);
        button->setText(WrappedToWidth(ToQt(radios->Items()[i]), button->fontMetrics(), kCaptionLineWidth));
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
      // A long item breaks into lines; a picture list keeps one line beside its pictures.
      QComboBox* combo = dynamic_cast<classlib::TImageComboBox*>(list) != nullptr
                             ? new QComboBox(&parent)
                             : new WrappingComboBox(&parent);
      // Its width follows the items, which forms fill after the view was made.
      combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
      QObject::connect(combo, &QComboBox::activated, [this, list](int index) { Changed([=] { list->SetItemIndex(index); }); });
      // Forms fill some lists again before each show: the items follow the model.
      auto shown = std::make_shared<classlib::TStringLines>();
      readers_.push_back([combo, list, shown] {
        if (*shown != list->Items() || combo->count() != static_cast<int>(list->Items().size())) {
          *shown = list->Items();
          combo->clear();
          FillComboItems(*combo, *list);
          combo->updateGeometry();
        }
        combo->setCurrentIndex(list->ItemIndex());
      });
      // A combo that a label introduces spans its own line below the label.
      if (IntroducedByLabel(control, parts)) {
        layout.addRow(combo);
      } else {
        AddLabeledRow(layout, LabelOf(control), combo);
      }
      widget = combo;
    } else if (auto* hot_key = dynamic_cast<classlib::THotKey*>(&control)) {
      auto* keys = new HotKeyEdit(parent, [this, hot_key](classlib::TShortCut shortcut) {
        Changed([=] { hot_key->SetHotKey(shortcut); });
      });
      readers_.push_back([keys, hot_key] { keys->Show(hot_key->HotKey()); });
      AddLabeledRow(layout, LabelOf(control), keys);
      widget = keys;
    } else if (auto* color = dynamic_cast<classlib::TColorPickCombo*>(&control)) {
      // A swatch of the colour; a click drops the shared palette down under it.
      auto* swatch = new QPushButton(&parent);
      // Wide enough for the word "default" with the button's margins.
      swatch->setFixedSize(std::max(39, swatch->fontMetrics().horizontalAdvance(QStringLiteral("default")) + 16),
                           std::max(22, swatch->fontMetrics().height() + 8));
      QObject::connect(swatch, &QPushButton::clicked, [this, color, swatch] {
        if (!color->IsUsable()) return;
        DropDownColorPicker(color_palette_, *color, *swatch, [this] { Changed([] {}); });
      });
      readers_.push_back([swatch, color] {
        // The default colour has no colour of its own: the swatch says so.
        const bool is_default = color->ActiveColor() == clDefault;
        swatch->setText(is_default ? QStringLiteral("default") : QString());
        swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;")
                                  .arg(is_default ? QStringLiteral("white")
                                                  : ToQtColor(color->ActiveColor()).name()));
      });
      AddLabeledRow(layout, LabelOf(control), swatch);
      widget = swatch;
    } else if (auto* font = dynamic_cast<classlib::TFontButton*>(&control)) {
      auto* button = new QPushButton(&parent);
      if (!font->FontDialog) {
        font->FontDialog = [](const TFont& start) -> std::optional<TFont> {
          bool chosen = false;
          const QFont picked = QFontDialog::getFont(&chosen, ToQtFont(start));
          if (!chosen) return std::nullopt;
          return FromQtFont(picked, start);
        };
      }
      QObject::connect(button, &QPushButton::clicked, [this, font] { Changed([=] { font->Click(); }); });
      // The face the desktop really draws (a Windows face it lacks is drawn in another).
      readers_.push_back([button, font] {
        const QFontInfo drawn(ToQtFont(font->Font()));
        button->setText(drawn.family() + QStringLiteral(", %1 pt").arg(drawn.pointSize()));
      });
      AddLabeledRow(layout, LabelOf(control), button);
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
      // Rows are rebuilt only when they changed: a click must not delete the item its own
      // signal is about.
      auto shown = std::make_shared<std::vector<std::pair<std::string, bool>>>();
      if (list_box->CanEditItem) {
        items->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
      }
      if (list_box->OnCheckItem || list_box->OnEditItem) {
        QObject::connect(items, &QListWidget::itemChanged, [this, items, list_box, shown](QListWidgetItem* item) {
          if (syncing_) return;
          const int row = items->row(item);
          if (row < 0 || row >= list_box->Count()) return;
          const std::string text = FromQt(item->text());
          if (list_box->OnEditItem && text != list_box->Items()[static_cast<std::size_t>(row)]) {
            // After the edit has closed (the rows may be rebuilt), and shown anew from the
            // model, so that a refused name goes back.
            QTimer::singleShot(0, items, [this, list_box, shown, row, text] {
              shown->clear();
              Changed([=] { list_box->OnEditItem(row, text); });
            });
            return;
          }
          if (!list_box->OnCheckItem) return;
          const bool checked = item->checkState() == Qt::Checked;
          Changed([=] { list_box->OnCheckItem(row, checked); });
        });
      }
      readers_.push_back([items, list_box, shown] {
        std::vector<std::pair<std::string, bool>> rows;
        for (int row = 0; row < list_box->Count(); ++row) {
          rows.emplace_back(list_box->Items()[static_cast<std::size_t>(row)],
                            list_box->ItemChecked && list_box->ItemChecked(row));
        }
        if (rows != *shown || items->count() != list_box->Count()) {
          *shown = rows;
          items->clear();
          for (const auto& [text, checked] : rows) {
            auto* item = new QListWidgetItem(ToQt(text), items);
            if (list_box->CanEditItem && list_box->CanEditItem(items->row(item))) {
              item->setFlags(item->flags() | Qt::ItemIsEditable);
            }
            if (!list_box->ItemChecked) continue;
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
          }
        }
        items->setCurrentRow(list_box->ItemIndex());
      });
      if (control.Caption().empty()) {
        layout.addRow(items);
      } else {
        AddLabeledRow(layout, LabelOf(control), items);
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
      if (!button->Glyph.empty()) {
        // A picture button keeps its picture: no caption, a tip on hovering.
        push->setFlat(true);
        push->setIcon(NamedGlyph(button->Glyph));
        push->setText(QString());
        push->setToolTip(ToQt(button->Hint));
      } else {
        // Forms caption their buttons as they are filled, after the view was made.
        readers_.push_back([push, button] { push->setText(LabelOf(*button)); });
      }
      QObject::connect(push, &QPushButton::clicked, [this, button, push] {
        Changed([=] { button->Click(); });
        if (button->DropdownMenu != nullptr) PopUp(*button->DropdownMenu, QCursor::pos(), *push);
      });
      layout.addRow(push);
      widget = push;
    } else if (auto* list_view = dynamic_cast<classlib::TListView*>(&control)) {
      widget = AddListView(*list_view, layout, parent);
    } else if (auto* rich = dynamic_cast<classlib::TRichMemo*>(&control)) {
      // A one-line memo (a live sample) stays one line high; a longer one scrolls.
      auto* text = new MemoTextEdit(&parent);
      const int lines = std::max(1, rich->DialogLines);
      if (lines == 1) {
        text->setFrameShape(QFrame::NoFrame);
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setFixedHeight(text->fontMetrics().lineSpacing() + 10);
        // Nor does its row take the room a taller dialog gives its page.
        text->setSizePolicy(text->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
      } else {
        text->setMinimumHeight(text->fontMetrics().lineSpacing() * lines + 10);
      }
      text->setObjectName(ToQt(control.Name()));
      rich->SetView(MakeRichMemoView(*rich, *text));
      memos_.push_back(rich);
      layout.addRow(text);
      widget = text;
    } else if (auto* link = dynamic_cast<classlib::TLinkLabel*>(&control)) {
      auto* label = new QLabel(&parent);
      label->setTextFormat(Qt::RichText);
      label->setCursor(Qt::PointingHandCursor);
      label->setAlignment(Qt::AlignRight);
      QObject::connect(label, &QLabel::linkActivated, [this, link](const QString&) {
        Changed([=] { link->Click(); });
      });
      readers_.push_back([label, link] {
        label->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(ToQt(link->Caption()).toHtmlEscaped()));
      });
      layout.addRow(label);
      widget = label;
    } else if (!control.Caption().empty()) {
      auto* label = new QLabel(&parent);
      label->setWordWrap(true);
      label->setTextFormat(Qt::PlainText);
      // A long path breaks after a delimiter rather than widening the page.
      readers_.push_back([label, &control] {
        label->setText(BreakableAfterDelimiters(PlainCaption(control.Caption())));
      });
      layout.addRow(label);
      widget = label;
    }
    if (widget == nullptr) return;
    widget->setObjectName(ToQt(control.Name()));
    readers_.push_back([widget, &control] { widget->setEnabled(control.IsUsable()); });
    readers_.push_back([widget, &control] { ShowControlFont(control, *widget); });
    AddBesideControls(control, parts, layout, parent, *widget);
    // A hidden control's row is there but hidden, so the control can show later (a panel that
    // folds out); a control beside another hides alone.
    readers_.push_back([&layout, widget, &control] {
      int row = -1;
      QFormLayout::ItemRole role = QFormLayout::FieldRole;
      layout.getWidgetPosition(widget, &row, &role);
      if (row >= 0) {
        layout.setRowVisible(row, control.Visible());
      } else {
        widget->setVisible(control.Visible());
      }
    });
  }

  // A text of one line with its earlier choices in a drop-down list: a pick or typing sets the
  // text; the list follows the model's choices.
  QWidget* AddEditWithChoices(classlib::TEdit& edit, QFormLayout& layout, QWidget& parent) {
    auto* combo = new QComboBox(&parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(combo, &QComboBox::currentTextChanged, [this, &edit](const QString& text) {
      if (FromQt(text) == edit.Text()) return;  // the model's own text shown
      Changed([&edit, value = FromQt(text)] { edit.SetText(value); });
    });
    readers_.push_back([combo, &edit] {
      QStringList choices;
      for (const std::string& choice : edit.Choices) choices << ToQt(choice);
      QStringList listed;
      for (int i = 0; i < combo->count(); ++i) listed << combo->itemText(i);
      if (listed != choices) {
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItems(choices);
      }
      if (combo->currentText() != ToQt(edit.Text())) {
        const QSignalBlocker quiet(combo);
        // The list marks the text's own entry when it has one.
        const int listed_at = combo->findText(ToQt(edit.Text()));
        if (listed_at >= 0) combo->setCurrentIndex(listed_at);
        combo->setEditText(ToQt(edit.Text()));
      }
    });
    AddLabeledRow(layout, LabelOf(edit), combo);
    return combo;
  }

  // A page control inside a page: a tab per sheet holding the controls placed on it; a tab
  // the user picks is the page control's tab click.
  QWidget* AddInnerPages(classlib::TPageControl& pages, const classlib::TComponents& parts,
                         QFormLayout& layout, QWidget& parent) {
    auto* tabs = new QTabWidget(&parent);
    for (classlib::TTabSheet* sheet : pages.Pages()) {
      auto* page = new QWidget(tabs);
      page->setObjectName(ToQt(sheet->Name()));
      auto* page_layout = new QFormLayout(page);
      AddControls(sheet, parts, *page_layout, *page);
      tabs->addTab(page, ToQt(sheet->Caption()));
    }
    QObject::connect(tabs, &QTabWidget::currentChanged, [this, &pages](int index) {
      if (syncing_ || index < 0) return;
      classlib::TTabSheet* sheet = pages.Pages()[static_cast<std::size_t>(index)];
      if (sheet != pages.ActivePage()) Changed([&pages, sheet] { pages.ClickTab(*sheet); });
    });
    readers_.push_back([tabs, &pages] {
      const auto& sheets = pages.Pages();
      for (std::size_t i = 0; i < sheets.size(); ++i) {
        tabs->setTabText(static_cast<int>(i), ToQt(sheets[i]->Caption()));
        tabs->setTabVisible(static_cast<int>(i), sheets[i]->TabVisible() && sheets[i]->Visible());
        if (sheets[i] == pages.ActivePage()) tabs->setCurrentIndex(static_cast<int>(i));
      }
    });
    layout.addRow(tabs);
    return tabs;
  }

  // A memo's lines, one per line of the box. The box keeps what the user typed: a line break
  // typed at the end (no line yet) stays in the box and adds no line to the memo, and the box
  // is written anew only when the memo's lines differ from what it shows. A memo that follows
  // its end (a log) takes new lines at the end and keeps them in sight.
  QWidget* AddMemo(classlib::TMemo& memo, QFormLayout& layout, QWidget& parent) {
    auto* text = new QPlainTextEdit(&parent);
    text->setMinimumHeight(90);
    text->setReadOnly(memo.ReadOnly);
    auto shown = std::make_shared<classlib::TStringLines>();
    QObject::connect(text, &QPlainTextEdit::textChanged, [this, text, &memo, shown] {
      if (syncing_) return;
      classlib::TStringLines typed = classlib::SplitLines(FromQt(text->toPlainText()));
      *shown = typed;
      Changed([&memo, typed = std::move(typed)] { memo.SetLines(typed); });
    });
    readers_.push_back([text, &memo, shown] {
      const classlib::TStringLines& lines = memo.Lines();
      if (lines == *shown) return;
      const bool grew = memo.FollowEnd && !shown->empty() && lines.size() > shown->size() &&
                        std::equal(shown->begin(), shown->end(), lines.begin());
      QStringList added;
      for (std::size_t i = grew ? shown->size() : 0; i < lines.size(); ++i) added << ToQt(lines[i]);
      if (grew) {
        text->appendPlainText(added.join('\n'));
      } else {
        text->setPlainText(added.join('\n'));
      }
      if (memo.FollowEnd) {
        // The newest line shows from its start, not scrolled sideways to its end.
        text->moveCursor(QTextCursor::End);
        text->moveCursor(QTextCursor::StartOfBlock);
      }
      *shown = lines;
    });
    readers_.push_back([text, &memo] {
      const auto wrap = memo.WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap;
      if (text->lineWrapMode() != wrap) text->setLineWrapMode(wrap);
      // Wrapped lines never need the horizontal bar; the vertical one shows when needed.
      text->setHorizontalScrollBarPolicy(memo.WordWrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
      const QFont face = memo.FontName.empty() ? QFont() : ToQtFace(memo.FontName);
      if (text->font() != face) text->setFont(face);
    });
    // A memo without a caption of its own spans the row: its name is no text for the user.
    if (memo.Caption().empty()) {
      layout.addRow(text);
    } else {
      AddLabeledRow(layout, LabelOf(memo), text);
    }
    return text;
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
      AddLabeledRow(layout, LabelOf(edit), text);
    }
    return text;
  }

  // A model menu popped up at a screen point; its items run the model's clicks, and the
  // dialog shows the models anew after each.
  void PopUp(classlib::TMenuItem& model, const QPoint& at, QWidget& owner) {
    model.Popup();
    QMenu menu(&owner);
    std::vector<classlib::TMenuItem*> opened;
    FillQtMenuItems(menu, model, model, &opened);
    QAction* chosen = menu.exec(at);
    if (chosen != nullptr || !opened.empty()) Changed([&] { ClickChosen(chosen, model, opened); });
  }

  // A report list: its columns, rows and check marks; a click selects, a double click selects
  // and runs its event, a check box toggles, a right click selects the row and pops up the
  // list's menu.
  QWidget* AddListView(classlib::TListView& model, QFormLayout& layout, QWidget& parent) {
    auto* tree = new QTreeWidget(&parent);
    tree->setRootIsDecorated(false);
    tree->setMinimumHeight(150);
    QStringList headers;
    for (const classlib::TListColumn& column : model.Columns()) headers << ToQt(column.Caption);
    tree->setHeaderLabels(headers);
    tree->setHeaderHidden(!model.ShowColumnHeaders);
    // The last column takes the room left: its own width, with this desktop's check boxes and
    // margins, would push the list sideways past its box.
    for (std::size_t i = 0; i + 1 < model.Columns().size(); ++i) {
      if (model.Columns()[i].Width > 0) tree->setColumnWidth(static_cast<int>(i), model.Columns()[i].Width);
    }
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    auto filling = std::make_shared<bool>(false);
    QObject::connect(tree, &QTreeWidget::itemClicked, [this, tree, &model, filling](QTreeWidgetItem* item) {
      if (*filling) return;
      const int row = tree->indexOfTopLevelItem(item);
      const bool checked = item->checkState(0) == Qt::Checked;
      Changed([=, &model] {
        // A changed check mark means the click was on the box; otherwise it was on the text.
        if (model.Checkboxes && row >= 0 && model.Item(row).Checked != checked) {
          model.ToggleCheck(row);
          model.ClickItem(row);
        } else {
          model.ClickItemCaption(row);
        }
      });
    });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, [this, tree, &model, filling](QTreeWidgetItem* item) {
      if (*filling) return;
      const int row = tree->indexOfTopLevelItem(item);
      Changed([=, &model] { model.DoubleClickItem(row); });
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
      for (int index = 0; index < model.Count(); ++index) {
        const classlib::TListItem& row = model.Item(index);
        QStringList cells{ToQt(row.Caption)};
        for (const std::string& cell : row.SubItems) cells << ToQt(cell);
        cells << ToQt(model.ItemIcon ? model.ItemIcon(index) : std::string());
        cells << (row.Checked ? QStringLiteral("1") : QStringLiteral("0"));
        rows.push_back(cells);
      }
      if (rows != *shown) {
        *shown = rows;
        tree->clear();
        for (QStringList cells : rows) {
          const bool checked = cells.takeLast() == QStringLiteral("1");
          const QString icon = cells.takeLast();
          auto* item = new QTreeWidgetItem(cells);
          if (!icon.isEmpty()) item->setIcon(0, DesktopIcon(icon));
          if (model.Checkboxes) item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
          if (model.GreySubItems) {
            const QBrush grey = tree->palette().brush(QPalette::Disabled, QPalette::Text);
            for (int column = 1; column < item->columnCount(); ++column) item->setForeground(column, grey);
          }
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
      FillQtMenu(*menu_bar_->addMenu(ToQt(top->Caption())), *top, *menu);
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
  // The drop-down palette the dialog's colour pickers share.
  classlib::TColorPickerForm color_palette_;
  classlib::TTreeView* tree_ = nullptr;
  classlib::TPageControl* pages_ = nullptr;
  QTreeWidget* tree_widget_ = nullptr;  // owned by the dialog
  QStackedWidget* stack_ = nullptr;     // owned by the dialog
  QTabBar* tabs_ = nullptr;             // owned by the dialog; only without a tree
  std::vector<classlib::TRichMemo*> memos_;
  QMenuBar* menu_bar_ = nullptr;        // owned by the dialog
  std::string menu_shape_;
  std::map<classlib::TTreeNode*, QTreeWidgetItem*> nodes_;
  std::vector<classlib::TTabSheet*> sheets_;
  std::vector<std::function<void()>> readers_;
  bool syncing_ = false;
  // Where the dialog was (without its frame) when it last closed.
  std::optional<QRect> closed_at_;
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
