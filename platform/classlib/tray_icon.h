// TTrayIcon, a form's icon in the desktop's notification area as a model: its hint, its image
// (an index into the form's toolbar images), whether it shows, its popup menu, the menus it
// was asked to pop up and the balloon it was last asked to show. The view shows it where the
// desktop has a notification area and reports each button release over it. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/classlib/menu.h"
#include "platform/classlib/view.h"

namespace classlib {

enum class TTrayButton { kLeft, kRight, kMiddle };

struct TTrayBalloon {
  std::string Title;
  std::string Text;
  std::uint32_t TimeoutMs = 0;
};

// A menu the icon was asked to pop up, at a screen point.
struct TTrayPopup {
  TMenu* Menu = nullptr;
  std::int32_t X = 0;
  std::int32_t Y = 0;
};

class TTrayIcon {
 public:
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint);
  std::int32_t ImageIndex() const { return image_index_; }
  void SetImageIndex(std::int32_t index);

  // Shows a balloon beside the icon; the last one is kept for the view and for tests.
  void ShowBalloon(std::string title, std::string text, std::uint32_t timeout_ms);
  const TTrayBalloon& LastBalloon() const { return balloon_; }
  std::uint32_t BalloonCount() const { return balloon_count_; }

  // Pops the menu up at the screen point; the menu must outlive the icon's view.
  void Popup(TMenu& menu, std::int32_t x, std::int32_t y);
  const TTrayPopup& LastPopup() const { return popup_; }
  std::uint32_t PopupCount() const { return popup_count_; }

  TMenu PopupMenu{"TrayPopupMenu", ""};
  // Every button release over the icon, at the pointer's screen point, as the view reports it,
  // with the moment the desktop gave the button event (milliseconds on the desktop's own
  // clock): a busy program may read two clicks far apart that the user made close together.
  std::function<void(TTrayButton, std::int32_t x, std::int32_t y, std::uint32_t event_ms)>
      OnMouseUp;
  // A press on the icon while a menu it popped up shows, with its moment as above: true when
  // the owner counts it as a click, and the menu then closes without acting on the press.
  std::function<bool(TTrayButton, std::int32_t x, std::int32_t y, std::uint32_t event_ms)>
      OnPressWhileMenuShows;

  void SetView(std::unique_ptr<TView> view) { view_ = std::move(view); }

 private:
  void Changed() {
    if (view_) view_->Refresh();
  }

  bool visible_ = false;
  std::string hint_;
  std::int32_t image_index_ = -1;
  TTrayBalloon balloon_;
  std::uint32_t balloon_count_ = 0;
  TTrayPopup popup_;
  std::uint32_t popup_count_ = 0;
  std::unique_ptr<TView> view_;
};

}  // namespace classlib
