#include "platform/classlib/tray_icon.h"

namespace classlib {

void TTrayIcon::SetVisible(bool visible) {
  visible_ = visible;
  Changed();
}

void TTrayIcon::SetHint(std::string hint) {
  hint_ = std::move(hint);
  Changed();
}

void TTrayIcon::ShowBalloon(std::string title, std::string text, std::uint32_t timeout_ms) {
  balloon_ = TTrayBalloon{std::move(title), std::move(text), timeout_ms};
  ++balloon_count_;
  Changed();
}

}  // namespace classlib
