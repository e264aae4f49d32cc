/*
 * Holds an integer within its bounds; writes by property path go through SetValue too, so they
 * meet the same checks.
 */
#include "number_edit.h"

namespace classlib {

bool TNumberEdit::SetValue(std::int64_t value) {
  if (value < min_value_ || value > max_value_) return false;
  // Setting the present value again succeeds without running OnChange.
  if (value == value_) return true;
  value_ = value;
  if (OnChange) OnChange(*this);
  return true;
}

std::optional<TPropertyValue> TNumberEdit::GetPropertyValue(std::string_view path) const {
  if (IsProperty(path, "Value")) return value_;
  return std::nullopt;
}

bool TNumberEdit::SetPropertyValue(std::string_view path, const TPropertyValue& value) {
  const std::int64_t* number = std::get_if<std::int64_t>(&value);
  // Another kind of value, such as a double, is refused.
  return IsProperty(path, "Value") && number != nullptr && SetValue(*number);
}

}  // namespace classlib
