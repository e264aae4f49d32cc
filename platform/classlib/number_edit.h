// A number edit of the form models: an integer Value within optional bounds; a change runs
// OnChange. A value outside the bounds is refused, not clamped, so a damaged setting leaves
// the design value in place.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/classlib/control.h"

namespace classlib {

class TNumberEdit : public TControl {
 public:
  TNumberEdit(std::string name, std::int64_t value,
              std::int64_t max_value = std::numeric_limits<std::int64_t>::max(),
              std::int64_t min_value = std::numeric_limits<std::int64_t>::min())
      : TControl(std::move(name)), value_(value), min_value_(min_value), max_value_(max_value) {}

  std::int64_t Value() const { return value_; }
  // False, and no change, for a value outside MinValue..MaxValue.
  bool SetValue(std::int64_t value);
  std::int64_t MinValue() const { return min_value_; }
  std::int64_t MaxValue() const { return max_value_; }
  // Shown for reading: the user cannot change it.
  bool ReadOnly = false;

  TNotifyEvent OnChange;

  std::optional<TPropertyValue> GetPropertyValue(std::string_view path) const override;
  bool SetPropertyValue(std::string_view path, const TPropertyValue& value) override;

 private:
  std::int64_t value_;
  std::int64_t min_value_;
  std::int64_t max_value_;
};

}  // namespace classlib
