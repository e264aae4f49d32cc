// The conversion of one stored field value from an old field definition to a new one, when a
// table is given a new structure: the engine's own value conversion between the two types,
// sizes and scales, with no text cut short. BLOBs are copied, not converted: a BLOB becomes
// nothing else, and nothing becomes a BLOB.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dbengine/core/format/field_descriptor.h"

namespace dbe {

// value: the old field's stored bytes (not NULL). out receives the new field's bytes (its
// physical size). False when the value cannot be carried over: a pair the engine does not
// convert, a value out of the new type's range, or a text longer than the new field.
bool ConvertFieldValue(const TFieldDescriptor& from, std::span<const std::uint8_t> value,
                       const TFieldDescriptor& to, std::vector<std::uint8_t>& out);

}  // namespace dbe
