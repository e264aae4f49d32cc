// The conversion of one stored field value from an old field definition to a new one, when a
// table is given a new structure: same types copy, texts and whole numbers convert between
// their sizes and each other while the value fits. Anything else (BLOBs included: their
// contents are copied, not converted), or a value the new field cannot hold, cannot be converted.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dbengine/core/format/field_descriptor.h"

namespace dbe {

// value: the old field's stored bytes (not NULL). out receives the new field's bytes (its
// physical size). False when the value cannot be carried over.
bool ConvertFieldValue(const TFieldDescriptor& from, std::span<const std::uint8_t> value,
                       const TFieldDescriptor& to, std::vector<std::uint8_t>& out);

}  // namespace dbe
