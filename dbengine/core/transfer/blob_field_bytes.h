// A BLOB or memo field's whole contents in a record, read and written through the cursor's BLOB
// access: the one place where streams reach BLOB data.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dbengine/core/format/field_descriptor.h"

namespace dbe {

class TDataCursor;

// Requires: the field is a BLOB or memo field of the cursor and not NULL in the record.
std::vector<std::uint8_t> ReadBlobFieldBytes(TDataCursor& cursor,
                                             std::span<const std::uint8_t> record,
                                             const TFieldDescriptor& field);

// Sets the field's contents in the record buffer (an empty contents makes it NULL). The field
// then holds an auto-free BLOB handle: the contents reach the file when the record is appended
// or modified.
void WriteBlobFieldBytes(TDataCursor& cursor, std::span<std::uint8_t> record,
                         const TFieldDescriptor& field, std::span<const std::uint8_t> bytes);

}  // namespace dbe
