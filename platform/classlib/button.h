// Push buttons and labels of the form models: TButton runs OnClick when clicked (a disabled or
// hidden button ignores the click), TLabel only shows its caption.
#pragma once

#include "platform/classlib/control.h"

namespace classlib {

class TButton : public TControl {
 public:
  using TControl::TControl;

  // Escape clicks the form's cancel button; Enter its default one.
  bool Cancel = false;
  bool Default = false;

  // What the user's click does; nothing while the button cannot be used.
  void Click() {
    if (IsUsable() && Visible() && OnClick) OnClick(*this);
  }

  TNotifyEvent OnClick;
};

class TLabel : public TControl {
 public:
  using TControl::TControl;
};

}  // namespace classlib
