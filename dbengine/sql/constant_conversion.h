// The saturating conversion that constant folding uses to bring a folded constant to the data
// type of the column it is compared with.
#pragma once

#include <cstdint>
#include <span>

#include "dbengine/core/values/field_data_type.h"

namespace dbe {

// Overflow is cleared first. For the pairs the folder needs, dest receives the value in the
// target type's width; a value beyond the target's range is written as the nearest bound with
// Overflow set. For a source equal to the target, for any other pair and for a source that
// cannot be read (a malformed BCD, a NaN float) dest is left untouched.
// Requires: value holds the source value and dest the target's width.
void ConvertConstantValue(TFieldDataType src_type, std::span<const std::uint8_t> value,
                          TFieldDataType dest_type, bool& overflow,
                          std::span<std::uint8_t> dest, std::uint8_t dest_scale);

}  // namespace dbe
