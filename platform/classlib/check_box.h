// Check boxes of the form models: TCheckBox with its Checked state, whose change runs OnClick
// as the class library's check box does, and TCheckGroupBox, a group box with a check box in
// its caption that turns the controls inside it off while it is unchecked.
#pragma once

#include "platform/classlib/control.h"

namespace classlib {

class TCheckBox : public TControl {
 public:
  TCheckBox(std::string name, bool checked) : TControl(std::move(name)), checked_(checked) {}

  bool Checked() const { return checked_; }
  // A change runs OnClick.
  void SetChecked(bool checked);

  TNotifyEvent OnClick;

  std::optional<TPropertyValue> GetPropertyValue(std::string_view path) const override;
  bool SetPropertyValue(std::string_view path, const TPropertyValue& value) override;

 private:
  bool checked_;
};

class TCheckGroupBox : public TCheckBox {
 public:
  using TCheckBox::TCheckBox;

 protected:
  bool ContentsUsable() const override { return IsUsable() && Checked(); }
};

}  // namespace classlib
