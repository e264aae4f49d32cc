// Push buttons and labels of the form models: TButton runs OnClick when clicked (a disabled or
// hidden button ignores the click), TLabel only shows its caption, TLinkLabel is a label the
// user clicks like a web link.
#pragma once

#include "platform/classlib/control.h"
#include "platform/classlib/menu.h"

namespace classlib {

class TButton : public TControl {
 public:
  using TControl::TControl;

  // Escape clicks the form's cancel button; Enter its default one.
  bool Cancel = false;
  bool Default = false;
  // A menu the view pops up at the mouse pointer after each click (OnClick may rebuild it
  // first); null for none. The menu must outlive the button.
  TMenu* DropdownMenu = nullptr;
  // A picture button: the view draws the named picture ("MACRO_UP", "MACRO_DOWN") on a flat
  // button instead of the caption, and shows the hint when the mouse rests on it.
  std::string Glyph;
  std::string Hint;

  // What the user's click does; nothing while the button cannot be used.
  void Click() {
    if (IsUsable() && Visible() && OnClick) OnClick(*this);
  }

  TNotifyEvent OnClick;
};

class TLabel : public TControl {
 public:
  using TControl::TControl;

  // The control the label introduces (it stands on its own line below the label and takes no
  // label of its own in a view); null for none. The control must outlive the label.
  TControl* FocusControl = nullptr;
};

// A frame with a caption around the controls whose parent it is.
class TGroupBox : public TControl {
 public:
  using TControl::TControl;
};

class TLinkLabel : public TLabel {
 public:
  using TLabel::TLabel;

  void Click() {
    if (IsUsable() && Visible() && OnClick) OnClick(*this);
  }

  TNotifyEvent OnClick;
};

}  // namespace classlib
