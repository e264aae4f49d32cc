#include "dbengine/query/result_row.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/records/field_access.h"
#include "dbengine/filters/expression_field_evaluator.h"
#include "dbengine/sql/node_values.h"
#include "dbengine/sql/value_conversion.h"

namespace dbe {

namespace {

// Room for a converted value on the stack: the widest fixed-width value and short texts.
constexpr std::size_t kInlineValueRoom = 256;

void PutBlobBytes(TDataCursor& cursor, std::int32_t field_no, std::span<std::uint8_t> record,
                  std::span<const std::uint8_t> bytes) {
  cursor.OpenBlob(field_no, record, kBlobReadWrite, true, true);
  if (!bytes.empty()) {
    cursor.PutBlob(field_no, record, 0, bytes.data(), static_cast<std::int32_t>(bytes.size()),
                   true);
  }
}

// A fixed-width value whose stored form is the same in both fields moves as its bytes: writing
// what a read of the source gives would store exactly those bytes with the presence byte set.
// Strings (trimmed and cased on writing), BLOBs and booleans (normalised) take the full way.
bool CopiesAsBytes(const TDataCursor& source, const TFieldDescriptor& from,
                   std::span<const std::uint8_t> source_record, const TDataCursor& target,
                   const TFieldDescriptor& to, std::span<std::uint8_t> target_record) {
  if (from.DataType != to.DataType || to.Computed || IsSystemField(from) || IsSystemField(to)) {
    return false;
  }
  switch (from.DataType) {
    case kDataTypeString:
    case kDataTypeBlob:
    case kDataTypeBoolean:
      return false;
    default:
      break;
  }
  const auto fits = [](const TDataCursor& cursor, const TFieldDescriptor& field,
                       std::size_t record_size) {
    return FieldFitsRecord(field, static_cast<std::int32_t>(std::min<std::size_t>(
                                      record_size, cursor.GetRecordSize())));
  };
  return FieldValueBytes(from) == FieldValueBytes(to) &&
         fits(source, from, source_record.size()) && fits(target, to, target_record.size());
}

}  // namespace

void PutNodeValue(TDataCursor& cursor, std::int32_t field_no, std::span<std::uint8_t> record,
                  const TExpToken& node) {
  const TFieldDescriptor& field = cursor.GetTableFieldDesc(field_no);
  if (field.DataType == kDataTypeBlob) {
    if (node.IsNull != 0) {
      cursor.PutTableField(field_no, record, std::nullopt);
      return;
    }
    std::span<const std::uint8_t> bytes(node.Value.data(),
                                        static_cast<std::size_t>(std::clamp(
                                            node.DataSize, 0, node.BufferSize())));
    if (IsTextual(node) || node.DataType == kDataTypeString) {
      const std::string_view text = NodeText(node);
      bytes = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
    }
    PutBlobBytes(cursor, field_no, record, bytes);
    return;
  }
  // Most values convert within a few dozen bytes: those take no allocation.
  std::array<std::uint8_t, kInlineValueRoom> inline_room;
  std::vector<std::uint8_t> large_room;
  const std::size_t room_size = StoredValueRoom(field, node);
  std::span<std::uint8_t> room =
      std::span(inline_room).first(std::min(room_size, inline_room.size()));
  if (room_size > inline_room.size()) {
    large_room.resize(room_size);
    room = large_room;
  }
  if (!WriteStoredValue(cursor, field, node, room)) {
    cursor.PutTableField(field, record, std::nullopt);
    return;
  }
  const auto stored_size = static_cast<std::size_t>(FieldValueBytes(field));
  cursor.PutTableField(field, record, std::span<const std::uint8_t>(room.first(stored_size)));
}

void CopyFieldValue(TDataCursor& source, std::int32_t source_field_no,
                    std::span<const std::uint8_t> source_record, TDataCursor& target,
                    std::int32_t target_field_no, std::span<std::uint8_t> target_record,
                    std::vector<std::uint8_t>& value) {
  const TFieldDescriptor& field = source.GetTableFieldDesc(source_field_no);
  const TFieldDescriptor& target_field = target.GetTableFieldDesc(target_field_no);
  if (CopiesAsBytes(source, field, source_record, target, target_field, target_record)) {
    const std::uint8_t presence = source_record[field.Offset];
    std::uint8_t* stored = target_record.data() + target_field.Offset;
    const auto size = static_cast<std::size_t>(FieldValueBytes(field));
    if (presence == 0) {
      std::memset(stored + 1, 0, target_field.PhysicalSize);
    } else {
      std::memcpy(stored + 1, source_record.data() + field.Offset + 1, size);
    }
    stored[0] = presence == 0 ? 0 : 1;
    return;
  }
  value.assign(static_cast<std::size_t>(FieldValueBytes(field)) + 8, 0);
  const bool is_null = source.GetTableField(source_field_no, source_record, value);
  if (is_null) {
    target.PutTableField(target_field_no, target_record, std::nullopt);
    return;
  }
  if (field.DataType == kDataTypeBlob) {
    const std::vector<std::uint8_t> bytes = source.ReadBlobValue(source_field_no, source_record);
    PutBlobBytes(target, target_field_no, target_record, bytes);
    return;
  }
  target.PutTableField(target_field_no, target_record, std::span<const std::uint8_t>(value));
}

void AppendFieldKey(TDataCursor& cursor, std::int32_t field_no,
                    std::span<const std::uint8_t> record, std::string& key,
                    std::vector<std::uint8_t>& value) {
  const TFieldDescriptor& field = cursor.GetTableFieldDesc(field_no);
  value.assign(static_cast<std::size_t>(FieldValueBytes(field)) + 8, 0);
  const bool is_null = cursor.GetTableField(field_no, record, value);
  key.push_back(is_null ? '\0' : '\1');
  if (is_null) return;
  if (field.DataType == kDataTypeBlob) {
    const std::vector<std::uint8_t> bytes = cursor.ReadBlobValue(field_no, record);
    const std::uint32_t size = static_cast<std::uint32_t>(bytes.size());
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    key.append(bytes.begin(), bytes.end());
    return;
  }
  value.resize(static_cast<std::size_t>(FieldValueBytes(field)));
  if (field.DataType == kDataTypeString) {
    // Bytes after the terminator carry no meaning.
    const auto end = std::find(value.begin(), value.end(), std::uint8_t{0});
    std::fill(end, value.end(), std::uint8_t{0});
  }
  key.append(value.begin(), value.end());
}

}  // namespace dbe
