/*
 * Translates Qt key events into virtual key codes and modifier flags, then feeds them to the
 * models through two kinds of event filter. One sits on a widget and reports to its control; the
 * other sits on the application and lets the form look first. Qt runs application filters before a
 * widget's own, so a key the form takes does not reach the control. Both skip keys whose code is
 * 0.
 */
#include "platform/qt/qt_keys.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>

#include "platform/classlib/virtual_keys.h"

namespace qtview {

// Only the key is looked at, so a digit on the keypad gives the same code as one in the top row.
// Shift+Tab arrives from Qt as Key_Backtab and gives 0.
std::uint16_t VirtualKeyOf(const QKeyEvent& event) {
  const int key = event.key();
  // Letters and digits share their codes with the virtual keys.
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
    return static_cast<std::uint16_t>(key);
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
    // Both ranges run without gaps: F5 is 4 past F1 and gives kVkF1 + 4.
    return static_cast<std::uint16_t>(classlib::kVkF1 + (key - Qt::Key_F1));
  }
  switch (key) {
    case Qt::Key_Backspace: return classlib::kVkBack;
    case Qt::Key_Tab: return classlib::kVkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return classlib::kVkReturn;
    case Qt::Key_Escape: return classlib::kVkEscape;
    case Qt::Key_Space: return classlib::kVkSpace;
    case Qt::Key_PageUp: return classlib::kVkPageUp;
    case Qt::Key_PageDown: return classlib::kVkPageDown;
    case Qt::Key_End: return classlib::kVkEnd;
    case Qt::Key_Home: return classlib::kVkHome;
    case Qt::Key_Left: return classlib::kVkLeft;
    case Qt::Key_Up: return classlib::kVkUp;
    case Qt::Key_Right: return classlib::kVkRight;
    case Qt::Key_Down: return classlib::kVkDown;
    case Qt::Key_Insert: return classlib::kVkInsert;
    case Qt::Key_Delete: return classlib::kVkDelete;
    default: return 0;
  }
}

classlib::TShiftState ShiftOf(const QKeyEvent& event) {
  const Qt::KeyboardModifiers held = event.modifiers();
  // Filled by position as Shift, Ctrl, Alt; the Meta key is not passed on.
  return {held.testFlag(Qt::ShiftModifier), held.testFlag(Qt::ControlModifier),
          held.testFlag(Qt::AltModifier)};
}

namespace {

class ControlEventReporter final : public QObject {
 public:
  explicit ControlEventReporter(classlib::TControl& control) : control_(control) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::FocusIn: control_.Enter(); break;
      case QEvent::FocusOut: control_.Exit(); break;
      case QEvent::MouseMove:
        // A move event names no button of its own, so the buttons held during it are asked.
        control_.MouseMove(static_cast<QMouseEvent*>(event)->buttons().testFlag(Qt::LeftButton));
        break;
      case QEvent::MouseButtonRelease: control_.MouseUp(); break;
      case QEvent::Leave: control_.MouseLeave(); break;
      case QEvent::KeyPress: {
        const auto& key = *static_cast<QKeyEvent*>(event);
        std::uint16_t code = VirtualKeyOf(key);
        // False from KeyDown means the control swallowed the key, and true from a filter stops the
        // event: the senses are opposite.
        if (code != 0 && !control_.KeyDown(code, ShiftOf(key))) return true;
        break;
      }
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  classlib::TControl& control_;
};

}  // namespace

std::unique_ptr<QObject> ReportFocusAndKeys(QWidget& widget, classlib::TControl& control) {
  auto reporter = std::make_unique<ControlEventReporter>(control);
  // Installing a filter passes no ownership; the returned pointer is what keeps the reporter
  // alive.
  widget.installEventFilter(reporter.get());
  // A scrolled widget's mouse events arrive at its viewport.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(&widget)) {
    area->viewport()->installEventFilter(reporter.get());
  }
  return reporter;
}

// The application object must exist by now. Watching another window replaces the first, as one
// window is held.
void FormKeyPreview::Watch(QWidget& window) {
  window_ = &window;
  // The application drops the filter when this object goes.
  QCoreApplication::instance()->installEventFilter(this);
}

bool FormKeyPreview::eventFilter(QObject* watched, QEvent* event) {
  // window_ turns null by itself when the window is destroyed, and events then pass untouched.
  if (event->type() != QEvent::KeyPress || !form_.OnKeyDown || window_ == nullptr) {
    return QObject::eventFilter(watched, event);
  }
  // A key the focused widget leaves alone travels on to its parents: the form hears it once,
  // from the widget it was sent to.
  QWidget* receiver = QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                             : window_.data();
  // The same press also passes this filter on its way through the native window and the parents,
  // so other objects are skipped. Keys typed in another window, such as a dialog, fail the second
  // test.
  if (watched == receiver && receiver->window() == window_) {
    const auto& key = *static_cast<QKeyEvent*>(event);
    const std::uint16_t code = VirtualKeyOf(key);
    if (code != 0 && form_.OnKeyDown(code, ShiftOf(key).Ctrl)) return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace qtview
