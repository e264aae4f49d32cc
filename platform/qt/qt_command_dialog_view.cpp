// A command dialog's widgets: its text controls in a column at the left (labels, one-line
// edits, rich memos, lists) and its buttons in a column at the right, in a modeless window.
// Each refresh shows the models' captions, texts, items and states; the user's clicks, choices
// and typing go to the models, and the window's activation to the form.
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMoveEvent>
#include <QPoint>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

#include "platform/classlib/accelerators.h"
#include "platform/classlib/command_dialog.h"
#include "platform/classlib/edit.h"
#include "platform/classlib/list_box.h"
#include "platform/classlib/rich_memo.h"
#include "platform/qt/qt_font.h"
#include "platform/qt/qt_form_views.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window_owner.h"

namespace qtview {
namespace {

class CommandDialogWindow final : public QDialog {
 public:
  explicit CommandDialogWindow(classlib::TCommandDialog& form) : form_(form) {}

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) form_.ViewActivated();
    if (event->type() == QEvent::WindowDeactivate) form_.ViewDeactivated();
    return QDialog::event(event);
  }
  // Where the user puts the window is the form's place: the next check opens there.
  void moveEvent(QMoveEvent* event) override {
    if (isVisible()) {
      form_.Placement.Left = x();
      form_.Placement.Top = y();
    }
    QDialog::moveEvent(event);
  }
  // Escape or the window's close box: the form's cancel button.
  void reject() override {
    for (classlib::TButton* button : form_.ButtonColumn()) {
      if (button->Cancel) return button->Click();
    }
    form_.Hide();
  }

 private:
  classlib::TCommandDialog& form_;
};

class CommandDialogView final : public WindowView {
 public:
  explicit CommandDialogView(classlib::TCommandDialog& form) : form_(form), window_(form) {
    window_.setObjectName(ToQt(form.Name()));
    window_.setModal(false);
    auto* columns = new QHBoxLayout(&window_);
    auto* texts = new QVBoxLayout;
    auto* buttons = new QVBoxLayout;
    columns->addLayout(texts, 1);
    columns->addLayout(buttons);
    for (classlib::TControl* control : form.TextColumn()) AddText(*control, *texts);
    for (classlib::TButton* button : form.ButtonColumn()) {
      auto* widget = new QPushButton(&window_);
      widget->setObjectName(ToQt(button->Name()));
      widget->setAutoDefault(false);
      widget->setDefault(button->Default);
      QObject::connect(widget, &QPushButton::clicked, [button] { button->Click(); });
      buttons->addWidget(widget);
      refreshers_.push_back([button, widget] {
        ShowControlFont(*button, *widget);
        widget->setText(ToQt(button->Caption()));
        widget->setVisible(button->Visible());
        widget->setEnabled(button->IsUsable());
      });
    }
    buttons->addStretch(1);
    window_.resize(form.Placement.Width, form.Placement.Height);
  }

  ~CommandDialogView() override {
    for (classlib::TRichMemo* memo : memos_) memo->SetView(nullptr);
  }
  CommandDialogView(const CommandDialogView&) = delete;
  CommandDialogView& operator=(const CommandDialogView&) = delete;

  QWidget& Window() override { return window_; }

  void Refresh() override {
    window_.setWindowTitle(ToQt(form_.Caption()));
    for (const auto& refresh : refreshers_) refresh();
    // A first showing that nothing placed (no word on the screen to keep clear of) goes to
    // the middle of the window it serves.
    if (form_.Visible() && !window_.isVisible() && !ever_shown_ && form_.Placement.Left == 0 &&
        form_.Placement.Top == 0) {
      CentreOnOwner();
    }
    // The form moves itself off the word it presents.
    if (form_.Visible() && window_.pos() != QPoint(form_.Placement.Left, form_.Placement.Top)) {
      window_.move(form_.Placement.Left, form_.Placement.Top);
    }
    if (form_.Visible()) ever_shown_ = true;
    if (form_.Visible() && !window_.isVisible()) {
      KeepAboveForm(window_, form_.PopupParent);
      window_.show();
      window_.raise();
      window_.activateWindow();
    } else if (!form_.Visible() && window_.isVisible()) {
      window_.hide();
    }
  }

 private:
  // The active window, else the screen's available area.
  void CentreOnOwner() {
    QRect owner;
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && active != &window_) {
      owner = active->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
      owner = screen->availableGeometry();
    } else {
      return;
    }
    form_.Placement.Left = owner.left() + (owner.width() - form_.Placement.Width) / 2;
    form_.Placement.Top = owner.top() + (owner.height() - form_.Placement.Height) / 2;
  }

  void AddText(classlib::TControl& control, QVBoxLayout& column) {
    QWidget* widget = AddTextWidget(control, column);
    refreshers_.push_back([&control, widget] { ShowControlFont(control, *widget); });
  }

  // The widget that shows the text control, in the column.
  QWidget* AddTextWidget(classlib::TControl& control, QVBoxLayout& column) {
    if (auto* memo = dynamic_cast<classlib::TRichMemo*>(&control)) {
      auto* edit = new QPlainTextEdit(&window_);
      edit->setObjectName(ToQt(memo->Name()));
      edit->setMaximumHeight(90);
      // The memo shows its text and marks itself, as they change.
      memo->SetView(MakeRichMemoView(*memo, *edit));
      memos_.push_back(memo);
      column.addWidget(edit);
      return edit;
    } else if (auto* list = dynamic_cast<classlib::TListBox*>(&control)) {
      auto* widget = new QListWidget(&window_);
      widget->setObjectName(ToQt(list->Name()));
      QObject::connect(widget, &QListWidget::itemClicked, [list, widget](QListWidgetItem* item) {
        list->ClickItem(widget->row(item));
      });
      QObject::connect(widget, &QListWidget::itemDoubleClicked,
                       [list, widget](QListWidgetItem* item) {
                         list->DoubleClickItem(widget->row(item));
                       });
      column.addWidget(widget, 1);
      refreshers_.push_back([list, widget] {
        QStringList items;
        for (const std::string& item : list->Items()) items << ToQt(item);
        QStringList shown;
        for (int row = 0; row < widget->count(); ++row) shown << widget->item(row)->text();
        if (shown != items) {
          widget->clear();
          widget->addItems(items);
        }
        widget->setCurrentRow(list->ItemIndex());
        widget->setVisible(list->Visible());
        widget->setEnabled(list->IsUsable());
      });
      return widget;
    } else if (auto* edit = dynamic_cast<classlib::TEdit*>(&control)) {
      auto* widget = new QLineEdit(&window_);
      widget->setObjectName(ToQt(edit->Name()));
      QObject::connect(widget, &QLineEdit::textEdited,
                       [edit](const QString& text) { edit->SetText(FromQt(text)); });
      column.addWidget(widget);
      refreshers_.push_back([edit, widget] {
        if (FromQt(widget->text()) != edit->Text()) widget->setText(ToQt(edit->Text()));
        widget->setVisible(edit->Visible());
        widget->setEnabled(edit->IsUsable());
      });
      return widget;
    } else {
      auto* label = new QLabel(&window_);
      label->setObjectName(ToQt(control.Name()));
      column.addWidget(label);
      refreshers_.push_back([&control, label] {
        // No buddy takes the accelerator here: "&&" shows one "&", a lone "&" none.
        label->setText(ToQt(classlib::StripAccelerators(control.Caption())));
        label->setVisible(control.Visible());
      });
      return label;
    }
  }

  classlib::TCommandDialog& form_;
  CommandDialogWindow window_;
  std::vector<classlib::TRichMemo*> memos_;
  std::vector<std::function<void()>> refreshers_;
  bool ever_shown_ = false;
};

}  // namespace

std::unique_ptr<classlib::TView> MakeCommandDialogView(classlib::TCommandDialog& form) {
  return std::make_unique<CommandDialogView>(form);
}

}  // namespace qtview
