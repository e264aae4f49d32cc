/*
 * Each call stores its data in the model and then refreshes the view, if one is set.
 */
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

void TTrayIcon::SetImageIndex(std::int32_t index) {
  image_index_ = index;
  Changed();
}

void TTrayIcon::ShowBalloon(std::string title, std::string text, std::uint32_t timeout_ms) {
  balloon_ = TTrayBalloon{std::move(title), std::move(text), timeout_ms};
  // The count tells a repeated balloon with the same text from no new request.
  ++balloon_count_;
  Changed();
}

void TTrayIcon::Popup(TMenu& menu, std::int32_t x, std::int32_t y) {
  popup_ = TTrayPopup{&menu, x, y};
  ++popup_count_;
  Changed();
}

}  // namespace classlib
