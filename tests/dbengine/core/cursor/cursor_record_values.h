// Field values of test records written and read through a cursor's field access: a text
// (NULL when empty, as the cursor stores it) and a 32-bit integer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {

inline void PutText(TDataCursor& cursor, std::vector<std::uint8_t>& record, std::int32_t field,
                    const std::string& text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.c_str());
  cursor.PutField(field, record, std::span(bytes, text.size() + 1));
}

inline void PutInt(TDataCursor& cursor, std::vector<std::uint8_t>& record, std::int32_t field,
                   std::int32_t value) {
  std::vector<std::uint8_t> bytes(4);
  WriteInt32LE(value, bytes);
  cursor.PutField(field, record, std::span<const std::uint8_t>(bytes));
}

// "<null>" for NULL. max_length: the field's size in characters.
inline std::string GetText(const TDataCursor& cursor, std::span<const std::uint8_t> record,
                           std::int32_t field, std::size_t max_length) {
  std::vector<std::uint8_t> value(max_length + 1, 0);
  if (cursor.GetField(field, record, value)) return "<null>";
  return reinterpret_cast<const char*>(value.data());
}

// -1 for NULL.
inline std::int32_t GetInt(const TDataCursor& cursor, std::span<const std::uint8_t> record,
                           std::int32_t field) {
  std::vector<std::uint8_t> value(4, 0);
  return cursor.GetField(field, record, value) ? -1 : ReadInt32LE(value);
}

// A new record of the cursor's table holding the name and the number.
inline std::vector<std::uint8_t> NameAndNumberRecord(TDataCursor& cursor, std::int32_t name_field,
                                                     const std::string& name,
                                                     std::int32_t number_field,
                                                     std::int32_t number) {
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()), 0);
  cursor.InitRecord(record);
  PutText(cursor, record, name_field, name);
  PutInt(cursor, record, number_field, number);
  return record;
}

}  // namespace dbe
