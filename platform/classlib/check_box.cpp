/*
 * Routes changes made by property name through SetChecked, so they run OnClick like direct ones.
 */
#include "check_box.h"

namespace classlib {

void TCheckBox::SetChecked(bool checked) {
  // Setting the current state again stops here, so a handler that does so cannot recurse.
  if (checked == checked_) return;
  checked_ = checked;
  if (OnClick) OnClick(*this);
}

std::optional<TPropertyValue> TCheckBox::GetPropertyValue(std::string_view path) const {
  if (IsProperty(path, "Checked")) return checked_;
  return std::nullopt;
}

bool TCheckBox::SetPropertyValue(std::string_view path, const TPropertyValue& value) {
  const bool* checked = std::get_if<bool>(&value);
  if (!IsProperty(path, "Checked") || checked == nullptr) return false;
  SetChecked(*checked);
  return true;
}

}  // namespace classlib
