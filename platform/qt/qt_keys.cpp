#include "platform/qt/qt_keys.h"

namespace qtview {

std::uint16_t VirtualKeyOf(const QKeyEvent& event) {
  const int key = event.key();
  // Letters and digits share their codes with the virtual keys.
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
    return static_cast<std::uint16_t>(key);
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
    return static_cast<std::uint16_t>(0x70 + (key - Qt::Key_F1));
  }
  switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
  }
}

classlib::TShiftState ShiftOf(const QKeyEvent& event) {
  const Qt::KeyboardModifiers held = event.modifiers();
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
      case QEvent::KeyPress: {
        const auto& key = *static_cast<QKeyEvent*>(event);
        std::uint16_t code = VirtualKeyOf(key);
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
  widget.installEventFilter(reporter.get());
  return reporter;
}

void FormKeyPreview::Watch(QWidget& window) {
  window.installEventFilter(this);
  for (QWidget* child : window.findChildren<QWidget*>()) child->installEventFilter(this);
}

bool FormKeyPreview::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && form_.OnKeyDown) {
    const auto& key = *static_cast<QKeyEvent*>(event);
    const std::uint16_t code = VirtualKeyOf(key);
    if (code != 0 && form_.OnKeyDown(code, ShiftOf(key).Ctrl)) return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace qtview
