// TSpeedButton, a flat tool button as a model: buttons of one group index act as radio
// buttons (pressing one releases the others, and a pressed one stays down when clicked).
// GUI thread only.
#pragma once

#include <vector>

#include "platform/classlib/button.h"

namespace classlib {

class TSpeedButton : public TButton {
 public:
  using TButton::TButton;

  bool Down() const { return down_; }
  // Pressing a grouped button releases the other buttons of its group.
  void SetDown(bool down) {
    down_ = down;
    if (down) {
      for (TSpeedButton* other : group_) {
        if (other != this) other->down_ = false;
      }
    }
  }
  // Joins the buttons into one group; each must outlive the others.
  static void Group(std::vector<TSpeedButton*> buttons) {
    for (TSpeedButton* button : buttons) button->group_ = buttons;
  }
  // The user's click: a grouped button goes down, then OnClick runs.
  void Press() {
    if (!IsUsable() || !Visible()) return;
    if (!group_.empty()) SetDown(true);
    Click();
  }

 private:
  bool down_ = false;
  std::vector<TSpeedButton*> group_;
};

}  // namespace classlib
