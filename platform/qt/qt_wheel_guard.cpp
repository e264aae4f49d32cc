#include "platform/qt/qt_wheel_guard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace qtview {
namespace {

// Stops a wheel event at an unfocused control while leaving it unaccepted, so Qt hands it on
// to the control's parents (the page's scroll area).
class UnfocusedWheelFilter final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    const auto* control = qobject_cast<QWidget*>(watched);
    if (control == nullptr || control->hasFocus()) return false;
    event->ignore();
    return true;
  }
};

template <typename Control>
void Guard(QWidget& root, QObject& filter) {
  for (Control* control : root.findChildren<Control*>()) {
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(&filter);
  }
}

}  // namespace

void LeaveWheelToPageUnlessFocused(QWidget& root) {
  auto* filter = new UnfocusedWheelFilter(&root);  // owned by the root
  Guard<QAbstractSpinBox>(root, *filter);
  Guard<QComboBox>(root, *filter);
}

}  // namespace qtview
