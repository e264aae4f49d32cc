/*
 * Picks the mouse events that fall on the tray icon out of all the application's events and hands
 * two kinds of press to the callbacks. An event must be a button event on a widget, with the icon
 * visible and the pointer within its geometry; its time is then stored, and only after that is it
 * sorted by type. Events pass on to their receivers unless the menu callback accepts the press.
 */
#include "platform/qt/qt_tray_clicks.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QWidget>

#include <optional>

namespace qtview {
namespace {

std::optional<classlib::TTrayButton> TrayButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return classlib::TTrayButton::kLeft;
    case Qt::RightButton: return classlib::TTrayButton::kRight;
    case Qt::MiddleButton: return classlib::TTrayButton::kMiddle;
    default: return std::nullopt;
  }
}

}  // namespace

TrayClickWatch::TrayClickWatch(const QSystemTrayIcon& icon, QMenu& menu, Report second_press,
                               MenuPress press_while_menu_shows)
    : icon_(icon),
      menu_(menu),
      second_press_(std::move(second_press)),
      press_while_menu_shows_(std::move(press_while_menu_shows)) {
  qApp->installEventFilter(this);
}

TrayClickWatch::~TrayClickWatch() {
  // The application object may already be gone when the watch is destroyed.
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool TrayClickWatch::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonPress &&
      type != QEvent::MouseButtonRelease) {
    return false;
  }
  // Qt also sends mouse events through window objects that are no widgets; passing over them
  // avoids handling one click twice and makes the cast to QWidget below valid.
  if (!watched->isWidgetType() || !icon_.isVisible()) return false;
  const auto& mouse = *static_cast<QMouseEvent*>(event);
  const QPoint at = mouse.globalPosition().toPoint();
  const std::optional<classlib::TTrayButton> button = TrayButtonOf(mouse.button());
  if (!button || !icon_.geometry().contains(at)) return false;
  // Qt's X11 events carry the server's timestamp, in milliseconds.
  const auto event_ms = static_cast<std::uint32_t>(mouse.timestamp());
  // Stored before the release returns and before a callback runs, so LastButtonEventMs already
  // gives this event's time to a callback that asks.
  last_button_event_ms_ = event_ms;
  if (type == QEvent::MouseButtonRelease) return false;
  const auto& widget = *static_cast<QWidget*>(watched);
  if (type == QEvent::MouseButtonDblClick) {
    // The left one is the icon's DoubleClick activation already.
    if (*button != classlib::TTrayButton::kLeft && widget.isWindow() &&
        qobject_cast<const QMenu*>(&widget) == nullptr) {
      second_press_(*button, at, event_ms);
    }
  } else if (&widget == &menu_ && menu_.isVisible() &&
             press_while_menu_shows_(*button, at, event_ms)) {
    menu_.hide();
    return true;
  }
  return false;
}

}  // namespace qtview
