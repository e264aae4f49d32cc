// The tray icon's clicks that Qt's X11 tray reports no activation for: the second press of a
// right or middle double click (Qt turns it into a double-click event and only the left one
// becomes an activation), and a press on the icon while the icon's own menu shows (the menu
// would take it: as a press outside it, or on the item the menu put over the icon). Watched
// application-wide, since the icon's window is Qt's own. It also keeps the moment of the last
// button event on the icon, which Qt's activation does not carry.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <functional>

#include "platform/classlib/tray_icon.h"

class QMenu;
class QSystemTrayIcon;

namespace qtview {

class TrayClickWatch final : public QObject {
 public:
  // event_ms: the event's moment on the desktop's clock.
  using Report = std::function<void(classlib::TTrayButton, const QPoint&, std::uint32_t event_ms)>;
  // True when the press counted as a click: the menu then closes and the press goes no further.
  using MenuPress =
      std::function<bool(classlib::TTrayButton, const QPoint&, std::uint32_t event_ms)>;
  // The icon and the menu must outlive the watch.
  TrayClickWatch(const QSystemTrayIcon& icon, QMenu& menu, Report second_press,
                 MenuPress press_while_menu_shows);
  ~TrayClickWatch() override;
  TrayClickWatch(const TrayClickWatch&) = delete;
  TrayClickWatch& operator=(const TrayClickWatch&) = delete;

  // The desktop's moment of the last press, release or double click on the icon: an
  // activation Qt reports comes from that event.
  std::uint32_t LastButtonEventMs() const { return last_button_event_ms_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const QSystemTrayIcon& icon_;
  QMenu& menu_;
  Report second_press_;
  MenuPress press_while_menu_shows_;
  std::uint32_t last_button_event_ms_ = 0;
};

}  // namespace qtview
