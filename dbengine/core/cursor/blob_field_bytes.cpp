/*
 * Passes a BLOB field's contents through the cursor's GetField and PutField. Reading looks only at
 * the block number at the start of the stored reference, where zero means empty contents; writing
 * empty contents stores no value at all.
 */
#include "dbengine/core/cursor/blob_field_bytes.h"

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/cursor/field_access.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {

std::vector<std::uint8_t> ReadBlobFieldBytes(TDataCursor& cursor,
                                             std::span<const std::uint8_t> record,
                                             const TFieldDescriptor& field) {
  std::vector<std::uint8_t> reference(static_cast<std::size_t>(FieldValueBytes(field)), 0);
  // A true result ends the read with empty contents before the reference is looked at.
  if (cursor.GetField(field.FieldNumber, record, reference)) return {};
  // The first block of the field's chain: 0 for a BLOB without data.
  if (ReadInt32LE(reference) != 0) cursor.RaiseError(LEDRA_INVALIDBLOBHANDLE, field.Name);
  return {};
}

void WriteBlobFieldBytes(TDataCursor& cursor, std::span<std::uint8_t> record,
                         const TFieldDescriptor& field, std::span<const std::uint8_t> bytes) {
  if (!bytes.empty()) cursor.RaiseError(LEDRA_INVALIDBLOBHANDLE, field.Name);
  cursor.PutField(field.FieldNumber, record, std::nullopt);
}

}  // namespace dbe
