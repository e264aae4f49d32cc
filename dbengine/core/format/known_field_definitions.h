// The stored field definitions of a table held against the ones it was made with (its owner
// knows them): a definition the disk damaged no longer matches, and where the header still
// tells the record layout it can be put back without touching a record. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/format/field_descriptor.h"

namespace dbe {

// Whether a stored definition is the known one: name (letter case ignored), type, sub-type and
// size; what a value means and where it lies depend on nothing else.
bool IsSameField(const TFieldDescriptor& stored, const TFieldDescriptor& known);

// The known fields, in their order, that no stored definition matches (each stored one matches
// at most one known field). A stored field the owner does not know (one an older version
// made) is no fault.
std::vector<std::string> UnmatchedFields(std::span<const TFieldDescriptor> stored,
                                         std::span<const TFieldDescriptor> known);

// The definitions rebuilt from the known ones: each known field that a stored definition
// matches takes that one's place, and the others take the remaining places in their own order.
// Numbers and offsets follow the places. Nothing when the counts differ, or when the rebuilt
// layout's record size is not record_size: the records would be read wrongly.
std::optional<std::vector<TFieldDescriptor>> RebuildFromKnownFields(
    std::span<const TFieldDescriptor> stored, std::span<const TFieldDescriptor> known,
    std::int32_t record_size);

// The same rebuild when no stored header tells the record size: the layout is whatever the
// known fields give. Nothing when the counts differ.
std::optional<std::vector<TFieldDescriptor>> LayOutFromKnownFields(
    std::span<const TFieldDescriptor> stored, std::span<const TFieldDescriptor> known);

}  // namespace dbe
