// Reading and writing one field's value and NULL state in a record buffer. A field sits at its
// offset: a presence byte (1 value, 0 NULL) and its value bytes; RecordID and RecordHash have no
// presence byte and are never NULL. Writes normalise strings (an empty string is NULL) and
// booleans (0 or 1).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "dbengine/core/format/field_descriptor.h"

namespace dbe {

// The three below are inline: every field read and write asks them.
// RecordID or RecordHash.
inline bool IsSystemField(const TFieldDescriptor& field) {
  return field.FieldNumber == kRecordIDFieldNumber || field.FieldNumber == kRecordHashFieldNumber;
}
// Bytes a read copies out (and a non-string write takes): 4 for a BLOB reference, else the
// field's stored width.
inline std::int32_t FieldValueBytes(const TFieldDescriptor& field) {
  return field.DataType == kDataTypeBlob ? 4 : field.PhysicalSize;
}
// The field's presence byte and value lie inside a record of the size. Definitions read from a
// damaged header, or taken without the header checks, can place a field anywhere.
inline bool FieldFitsRecord(const TFieldDescriptor& field, std::int32_t record_size) {
  const std::int32_t presence = IsSystemField(field) ? 0 : 1;
  const std::int32_t stored = std::max<std::int32_t>(field.PhysicalSize, FieldValueBytes(field));
  return std::int64_t{field.Offset} + presence + stored <= record_size;
}

// A value written as its bytes alone: no text is cut or cased, no boolean normalised, no BLOB
// reference looked at, and the field has a presence byte.
inline bool StoresPlainBytes(const TFieldDescriptor& field) {
  return !IsSystemField(field) && field.DataType != kDataTypeString &&
         field.DataType != kDataTypeBlob && field.DataType != kDataTypeBoolean;
}
// What WriteFieldValue stores for such a field, without its checks: value holds at least
// FieldValueBytes bytes. Requires: StoresPlainBytes(field), FieldFitsRecord(field, record.size()).
inline void WritePlainValue(const TFieldDescriptor& field, std::span<std::uint8_t> record,
                            const std::uint8_t* value) {
  std::uint8_t* presence = record.data() + field.Offset;
  std::copy_n(value, static_cast<std::size_t>(field.PhysicalSize), presence + 1);
  *presence = 1;
}

// Requires for both: FieldFitsRecord(field, record.size()).
// The NULL state; the value is copied into value when one is given (FieldValueBytes bytes).
bool ReadFieldValue(const TFieldDescriptor& field, std::span<const std::uint8_t> record,
                    std::span<std::uint8_t> value);
// Writes the value, or NULL when there is none. A string value ends at its first zero byte or
// its end; any other value holds at least FieldValueBytes bytes (std::out_of_range otherwise).
// blob_empty: an open BLOB (negative reference) holds no data, so the field reads NULL.
// locale: the table's, for the field's character case. System fields are never written.
void WriteFieldValue(const TFieldDescriptor& field, std::span<std::uint8_t> record,
                     std::optional<std::span<const std::uint8_t>> value, bool blob_empty,
                     std::uint32_t locale);

}  // namespace dbe
