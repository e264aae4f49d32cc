// Qt's key events as the models take them: a virtual key code (the desktop's numbering, which
// the program's key handlers compare) and the modifier keys held; a form's key preview; and
// focus changes and keys reported to the controls.
#pragma once

#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "platform/classlib/control.h"
#include "platform/classlib/form.h"

namespace qtview {

// 0 for a key the models never look at.
std::uint16_t VirtualKeyOf(const QKeyEvent& event);
classlib::TShiftState ShiftOf(const QKeyEvent& event);

// The control hears when the widget gains and loses the keyboard focus (its Enter and Exit), each
// key pressed in it (its KeyDown; a key the control swallows goes no further), and the mouse
// moving over it, let go and leaving. The caller
// keeps the reporter no longer than the control lives: deleting it ends the reports.
std::unique_ptr<QObject> ReportFocusAndKeys(QWidget& widget, classlib::TControl& control);

// The form's key preview: each key pressed in the watched window, in whichever of its widgets
// has the focus (also one added after the watch began), goes to the form's OnKeyDown first; a
// key the form takes goes no further. One filter on the application sees them all.
class FormKeyPreview final : public QObject {
 public:
  explicit FormKeyPreview(classlib::TForm& form) : form_(form) {}
  void Watch(QWidget& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  classlib::TForm& form_;
  QPointer<QWidget> window_;
};

}  // namespace qtview
