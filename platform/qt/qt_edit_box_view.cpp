// A one-line edit model shown as a labelled line edit in a row of its own, with texts to choose
// from after it where the caller gives them: the search box of the clip list with the favourite
// searches, and the highlight box of the clip panel. Tab, Escape and Enter go to the model's
// key-press handler first, the focus moves to the box on the model's request, and the box reports
// its focus changes and keys.
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolButton>

#include "platform/classlib/edit.h"
#include "platform/classlib/menu.h"
#include "platform/qt/qt_form_views.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_text.h"

namespace qtview {
namespace {

// A swallowed key goes no further.
class EditBoxKeyFilter final : public QObject {
 public:
  explicit EditBoxKeyFilter(classlib::TEdit& edit) : edit_(edit) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      char character = 0;
      switch (key) {
        case Qt::Key_Tab: character = '\t'; break;
        case Qt::Key_Escape: character = '\x1b'; break;
        case Qt::Key_Return:
        case Qt::Key_Enter: character = '\r'; break;
        default: break;
      }
      if (character != 0 && !edit_.KeyPress(character)) return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  classlib::TEdit& edit_;
};

// A narrow combo box whose list shows the model's items; a pick goes back to the model.
class ChoicesView final : public classlib::TView {
 public:
  ChoicesView(classlib::TComboBox& model, QWidget& row) : model_(model) {
    combo_ = new QComboBox(&row);
    combo_->setObjectName(ToQt(model.Name()));
    combo_->setFixedWidth(kChoicesWidth);
    combo_->view()->setMinimumWidth(kChoicesListWidth);
    row.layout()->addWidget(combo_);
    pick_link_ = QObject::connect(combo_, &QComboBox::activated,
                                  [this](int index) { model_.ChooseItem(index); });
    Refresh();
  }
  ~ChoicesView() override { QObject::disconnect(pick_link_); }
  ChoicesView(const ChoicesView&) = delete;
  ChoicesView& operator=(const ChoicesView&) = delete;

  void Refresh() override {
    if (combo_.isNull()) return;
    const QSignalBlocker quiet(combo_.data());
    combo_->clear();
    for (const std::string& item : model_.Items()) combo_->addItem(ToQt(item));
    combo_->setCurrentIndex(model_.ItemIndex());
  }

 private:
  static constexpr int kChoicesWidth = 24;
  static constexpr int kChoicesListWidth = 200;

  classlib::TComboBox& model_;
  QPointer<QComboBox> combo_;  // owned by the row
  QMetaObject::Connection pick_link_;
};

constexpr int kMinimumBoxWidth = 60;

class EditBoxView final : public classlib::TView {
 public:
  EditBoxView(classlib::TEdit& edit, QWidget& panel, const EditBoxLook& look) : edit_(edit) {
    auto* row = new QWidget(&panel);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(look.label, row));
    line_ = new QLineEdit(row);
    line_->setObjectName(ToQt(edit.Name()));
    line_->setToolTip(look.hint);
    // The box keeps room for a word or two however narrow its panel gets.
    line_->setMinimumWidth(kMinimumBoxWidth);
    if (look.bold_red) {
      QFont font = line_->font();
      font.setBold(true);
      line_->setFont(font);
      QPalette palette = line_->palette();
      palette.setColor(QPalette::Text, Qt::red);
      line_->setPalette(palette);
    }
    layout->addWidget(line_, 1);
    if (look.choices != nullptr) {
      look.choices->SetView(std::make_unique<ChoicesView>(*look.choices, *row));
    }
    if (classlib::TMenuItem* command = look.command) {
      auto* button = new QToolButton(row);
      button->setObjectName(ToQt(command->Name()));
      button->setText(ToQt(command->Caption()));
      button->setToolTip(ToQt(command->Hint));
      button->setAutoRaise(true);
      button->setFocusPolicy(Qt::NoFocus);
      QObject::connect(button, &QToolButton::clicked, [command] { command->Click(); });
      layout->addWidget(button);
    }
    if (look.position < 0) {
      panel.layout()->addWidget(row);
    } else if (auto* box = qobject_cast<QBoxLayout*>(panel.layout())) {
      box->insertWidget(look.position, row);
    }
    line_->installEventFilter(&key_filter_);
    reporter_ = ReportFocusAndKeys(*line_, edit_);
    QObject::connect(line_, &QLineEdit::textEdited,
                     [this](const QString& text) { edit_.SetText(FromQt(text)); });
    Refresh();
  }

  void Refresh() override {
    const QString text = ToQt(edit_.Text());
    if (line_->text() != text) line_->setText(text);
  }

  void Focus() override {
    line_->setFocus(Qt::OtherFocusReason);
    line_->selectAll();
  }

 private:
  classlib::TEdit& edit_;
  QLineEdit* line_;  // owned by the panel, which may outlive the view
  // Both end with the view, so the panel's widgets never reach a model that is gone.
  EditBoxKeyFilter key_filter_{edit_};
  std::unique_ptr<QObject> reporter_;
};

}  // namespace

std::unique_ptr<classlib::TView> MakeEditBoxView(classlib::TEdit& edit, QWidget& panel,
                                                 const EditBoxLook& look) {
  return std::make_unique<EditBoxView>(edit, panel, look);
}

}  // namespace qtview
