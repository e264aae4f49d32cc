// A visible control of a form model: its enabled and visible states and the control that
// contains it. A control is usable only while its whole chain of containers lets it be
// (a check group box turns its contents off while it is unchecked). GUI thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/classlib/component.h"

namespace classlib {

class TControl : public TComponent {
 public:
  using TComponent::TComponent;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }

  // The containing control, or null; the parent must outlive the control.
  TControl* Parent() const { return parent_; }
  void SetParent(TControl* parent) { parent_ = parent; }
  // The control whose line this one shares in a view, shown after it; null for a line of its
  // own. The other control must outlive this one.
  TControl* Beside() const { return beside_; }
  void SetBeside(TControl* beside) { beside_ = beside; }
  // Enabled itself and inside containers that let their contents be used.
  bool IsUsable() const;

 protected:
  // Whether the control's contents may be used; a container that turns them off overrides it.
  virtual bool ContentsUsable() const { return IsUsable(); }

 private:
  bool enabled_ = true;
  bool visible_ = true;
  std::string caption_;
  TControl* parent_ = nullptr;
  TControl* beside_ = nullptr;
};

}  // namespace classlib
