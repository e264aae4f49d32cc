// A colour picker of the form models: ActiveColor; a change runs OnChange.
#pragma once

#include "platform/classlib/color.h"
#include "platform/classlib/control.h"

namespace classlib {

class TColorPickCombo : public TControl {
 public:
  TColorPickCombo(std::string name, TColor color) : TControl(std::move(name)), color_(color) {}

  TColor ActiveColor() const { return color_; }
  void SetActiveColor(TColor color);

  TNotifyEvent OnChange;

  std::optional<TPropertyValue> GetPropertyValue(std::string_view path) const override;
  bool SetPropertyValue(std::string_view path, const TPropertyValue& value) override;

 private:
  TColor color_;
};

}  // namespace classlib
