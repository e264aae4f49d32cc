// A visible control of a form model: its enabled and visible states and the control that
// contains it. A control is usable only while its whole chain of containers lets it be
// (a check group box turns its contents off while it is unchecked). GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/classlib/component.h"
#include "platform/classlib/font.h"

namespace classlib {

// The modifier keys held with a key.
struct TShiftState {
  bool Shift = false;
  bool Ctrl = false;
  bool Alt = false;
};

class TControl : public TComponent {
 public:
  using TComponent::TComponent;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }

  // The font the control's view shows it in. While ParentFont holds, the control has none of
  // its own and shows its container's (the desktop's at the top); giving it a font ends that,
  // and clearing the font brings it back.
  bool ParentFont() const { return !own_font_.has_value(); }
  const std::optional<TFont>& OwnFont() const { return own_font_; }
  void SetOwnFont(TFont font) { own_font_ = std::move(font); }
  void ClearOwnFont() { own_font_.reset(); }

  // The containing control, or null; the parent must outlive the control.
  TControl* Parent() const { return parent_; }
  void SetParent(TControl* parent) { parent_ = parent; }
  // The control whose line this one shares in a view, shown after it; null for a line of its
  // own. The other control must outlive this one.
  TControl* Beside() const { return beside_; }
  void SetBeside(TControl* beside) { beside_ = beside; }
  // Enabled itself and inside containers that let their contents be used.
  bool IsUsable() const;

  // A key pressed while the control has the focus (a virtual key code); a handler that sets it
  // to 0 swallows it. A disabled control takes no keys. True when the key went through.
  std::function<void(TControl&, std::uint16_t& key, TShiftState shift)> OnKeyDown;
  bool KeyDown(std::uint16_t& key, TShiftState shift) {
    if (Enabled() && OnKeyDown) OnKeyDown(*this, key, shift);
    return key != 0;
  }
  // Asks the control's view for the keyboard focus; headless nothing moves.
  virtual void SetFocus() {}
  // The control gained (Enter) or lost (Exit) the keyboard focus, as its view reports.
  std::function<void(TControl&)> OnEnter;
  std::function<void(TControl&)> OnExit;
  void Enter() {
    if (OnEnter) OnEnter(*this);
  }
  void Exit() {
    if (OnExit) OnExit(*this);
  }
  // The mouse over the control, as its view reports: a move (with whether the left button is
  // held), a button let go, and the pointer leaving the control.
  std::function<void(TControl&, bool left_button_down)> OnMouseMove;
  std::function<void(TControl&)> OnMouseUp;
  std::function<void(TControl&)> OnMouseLeave;
  void MouseMove(bool left_button_down) {
    if (OnMouseMove) OnMouseMove(*this, left_button_down);
  }
  void MouseUp() {
    if (OnMouseUp) OnMouseUp(*this);
  }
  void MouseLeave() {
    if (OnMouseLeave) OnMouseLeave(*this);
  }

 protected:
  // Whether the control's contents may be used; a container that turns them off overrides it.
  virtual bool ContentsUsable() const { return IsUsable(); }

 private:
  bool enabled_ = true;
  bool visible_ = true;
  std::string caption_;
  std::optional<TFont> own_font_;
  TControl* parent_ = nullptr;
  TControl* beside_ = nullptr;
};

}  // namespace classlib
