/*
 * Moves a BLOB field's whole contents between a record and memory through the cursor's handle
 * calls. Reading opens a handle in a private copy of the record and frees it on every path once
 * opened, whereas writing leaves its handle in the caller's record for the later append or modify.
 */
#include "dbengine/core/transfer/blob_field_bytes.h"

#include "dbengine/core/cursor/data_cursor.h"

namespace dbe {

std::vector<std::uint8_t> ReadBlobFieldBytes(TDataCursor& cursor,
                                             std::span<const std::uint8_t> record,
                                             const TFieldDescriptor& field) {
  // Opening writes the handle into the field, so it works on a copy of the caller's record.
  std::vector<std::uint8_t> view(record.begin(), record.end());
  const std::int32_t size = cursor.OpenBlob(field.FieldNumber, view, kBlobRead, false, false);
  std::vector<std::uint8_t> contents(static_cast<std::size_t>(size));
  try {
    const std::int32_t read = cursor.GetBlob(field.FieldNumber, view, 0, contents.data(), size,
                                             false);
    // The vector was sized from what OpenBlob returned; it now shrinks to the bytes GetBlob
    // delivered.
    contents.resize(static_cast<std::size_t>(read));
  } catch (...) {
    // The handle is recorded only in view, so it has to be freed before view goes away.
    cursor.FreeBlob(field.FieldNumber, view, false);
    throw;
  }
  cursor.FreeBlob(field.FieldNumber, view, false);
  return contents;
}

void WriteBlobFieldBytes(TDataCursor& cursor, std::span<std::uint8_t> record,
                         const TFieldDescriptor& field, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) {
    cursor.PutField(field.FieldNumber, record, std::nullopt);
    return;
  }
  cursor.OpenBlob(field.FieldNumber, record, kBlobReadWrite, false, true);
  // Without this, 30 new bytes written over 100 old ones would leave the old tail of 70 behind
  // them.
  cursor.TruncateBlob(field.FieldNumber, record, 0, false);
  cursor.PutBlob(field.FieldNumber, record, 0, bytes.data(), static_cast<std::int32_t>(bytes.size()),
                 false);
}

}  // namespace dbe
