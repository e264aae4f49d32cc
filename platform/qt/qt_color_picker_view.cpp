// The colour pickers' drop-down palette in Qt: a popup window laid out from the palette model's
// buttons (each a square of its colour, the pressed one framed), with "Other..." for the colour
// dialog. A choice goes to the model, which sets the picker; the popup closes when the model
// does, and losing it (a click elsewhere, Escape) deactivates the model.
#include <QColorDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

#include "platform/classlib/color_picker_form.h"
#include "platform/qt/qt_form_views.h"
#include "platform/qt/qt_text.h"

namespace qtview {
namespace {

// Shows a palette of colours as a popup whose state lives in the form. DropDownColorPicker has the
// form place itself first, then builds the popup from the form's buttons and shows it. Each click
// runs a step on the form through Choose, which either ends the popup or restyles its buttons. The
// form is held by reference, so it must outlive the popup.
class ColorPickerPopup final : public QWidget {
 public:
  ColorPickerPopup(classlib::TColorPickerForm& form, QWidget& owner, std::function<void()> chosen)
      : QWidget(&owner, Qt::Popup), form_(form), chosen_(std::move(chosen)) {
    setObjectName(QStringLiteral("ColorPickerForm"));
    // Closing also deletes the popup, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(classlib::TColorPickerForm::kWidth, classlib::TColorPickerForm::kHeight);
    for (int i = 0; i < classlib::TColorPickerForm::kButtonCount; ++i) {
      const classlib::TColBtn& model = form_.Buttons()[static_cast<std::size_t>(i)];
      auto* button = new QToolButton(this);
      button->setObjectName(QStringLiteral("ColorButton%1").arg(i));
      button->setGeometry(model.Bounds.Left, model.Bounds.Top, model.Bounds.Right - model.Bounds.Left,
                          model.Bounds.Bottom - model.Bounds.Top);
      button->setToolTip(ToQt(model.Hint));
      // The index is captured by value because the loop variable is gone by the time of a click.
      QObject::connect(button, &QToolButton::clicked, [this, i] { Choose([this, i] { form_.BtnClick(i); }); });
      buttons_.push_back(button);
    }
    auto* other = new QPushButton(QStringLiteral("Other..."), this);
    other->setObjectName(QStringLiteral("OtherButton"));
    other->setGeometry(30, 150, 80, 20);
    QObject::connect(other, &QPushButton::clicked, [this] { Choose([this] { form_.OtherBtnClick(); }); });
    ShowButtons();
  }

 protected:
  // Runs after a choice as well as after Escape, so Deactivate also reaches a form that has
  // already hidden itself.
  void hideEvent(QHideEvent* event) override {
    form_.Deactivate();
    QWidget::hideEvent(event);
  }

 private:
  void Choose(const std::function<void()>& step) {
    step();
    if (!form_.Visible()) {
      // Called before close(), and so before hideEvent deactivates the form; an empty callback is
      // skipped.
      if (chosen_) chosen_();
      close();
      return;
    }
    ShowButtons();
  }

  void ShowButtons() {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
      const QColor color = ToQtColor(form_.Buttons()[i].SqareColor);
      // A pressed index outside the list matches no button, and then none gets the thick frame.
      const bool pressed = static_cast<int>(i) == form_.PressedButton();
      buttons_[i]->setStyleSheet(QStringLiteral("background-color: %1; border: %2;")
                                     .arg(color.name(), pressed ? QStringLiteral("2px solid black")
                                                                : QStringLiteral("1px solid gray")));
    }
  }

  classlib::TColorPickerForm& form_;
  std::function<void()> chosen_;
  std::vector<QToolButton*> buttons_;
};

}  // namespace

QWidget* DropDownColorPicker(classlib::TColorPickerForm& form, classlib::TColorPickCombo& combo,
                             QWidget& anchor, std::function<void()> chosen) {
  // A dialog handler that is already set is kept.
  if (!form.ColorDialog) {
    form.ColorDialog = [](TColor start) -> std::optional<TColor> {
      const QColor color = QColorDialog::getColor(ToQtColor(start));
      // Cancelling the dialog yields an invalid colour, passed on as no choice.
      if (!color.isValid()) return std::nullopt;
      // Red goes in the low byte: red 255, green 128, blue 0 gives 0x0080FF.
      return static_cast<TColor>(color.red() | (color.green() << 8) | (color.blue() << 16));
    };
  }
  const QPoint top_left = anchor.mapToGlobal(QPoint(0, 0));
  const QRect screen = (anchor.screen() != nullptr ? anchor.screen() : QGuiApplication::primaryScreen())
                           ->availableGeometry();
  // Must come before the popup is built and moved, which read the form's buttons and bounds.
  // QRect's right() and bottom() are the last pixel inside, hence the + 1: a screen 1920 wide from
  // 0 has right() 1919 and passes 1920.
  form.DropDown(combo,
                classlib::TRect{top_left.x(), top_left.y(), top_left.x() + anchor.width(),
                                top_left.y() + anchor.height()},
                classlib::TRect{screen.left(), screen.top(), screen.right() + 1, screen.bottom() + 1});
  auto* popup = new ColorPickerPopup(form, *anchor.window(), std::move(chosen));
  popup->move(form.Bounds().Left, form.Bounds().Top);
  popup->show();
  return popup;
}

}  // namespace qtview
