// A BLOB or memo field's whole contents in a record, read and written through the cursor: the
// one place where streams reach BLOB data.
// Until the cursor's BLOB access is connected here, only empty BLOBs pass: a field that
// refers to BLOB blocks, or contents to be written, raise 10030 naming the field.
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

// Sets the field's contents in the record buffer (an empty contents makes it NULL).
void WriteBlobFieldBytes(TDataCursor& cursor, std::span<std::uint8_t> record,
                         const TFieldDescriptor& field, std::span<const std::uint8_t> bytes);

}  // namespace dbe
