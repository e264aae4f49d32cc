// TTrayIcon, a form's icon in the desktop's notification area as a model: its hint, whether it
// shows, its popup menu and the balloon it was last asked to show. The view shows it where the
// desktop has a notification area and reports clicks back. GUI thread only.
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

class TTrayIcon {
 public:
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint);

  // Shows a balloon beside the icon; the last one is kept for the view and for tests.
  void ShowBalloon(std::string title, std::string text, std::uint32_t timeout_ms);
  const TTrayBalloon& LastBalloon() const { return balloon_; }
  std::uint32_t BalloonCount() const { return balloon_count_; }

  TMenu PopupMenu{"TrayPopupMenu", ""};
  // Clicks on the icon, as the view reports them.
  std::function<void(TTrayButton, bool double_click)> OnClick;

  void SetView(std::unique_ptr<TView> view) { view_ = std::move(view); }

 private:
  void Changed() {
    if (view_) view_->Refresh();
  }

  bool visible_ = false;
  std::string hint_;
  TTrayBalloon balloon_;
  std::uint32_t balloon_count_ = 0;
  std::unique_ptr<TView> view_;
};

}  // namespace classlib
