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
// BLOBs and booleans (normalised on writing) go by value.
bool CopiesAsBytes(const TFieldDescriptor& from, const TFieldDescriptor& to) {
  switch (from.DataType) {
    case kDataTypeString:
    case kDataTypeBlob:
    case kDataTypeBoolean:
      return false;
    default:
      return FieldValueBytes(from) == FieldValueBytes(to);
  }
}

// A string is cut at its end (or the target's width) and loses its trailing blanks on writing,
// all of which a copy of its bytes can do; a character case of the target cannot be copied.
bool CopiesAsText(const TFieldDescriptor& from, const TFieldDescriptor& to) {
  return from.DataType == kDataTypeString && to.CharCase == kCharCaseNone && to.PhysicalSize > 0;
}

// The bytes of the record a field must lie within, as the cursor's writes check it.
std::int32_t RecordRoom(const TDataCursor& cursor, std::span<const std::uint8_t> record) {
  return static_cast<std::int32_t>(
      std::min<std::size_t>(record.size(), static_cast<std::size_t>(cursor.GetRecordSize())));
}

// A value of another type, or one given short, converted to the field's stored form first.
// Kept out of PutNodeValue: its room on the stack would weigh on every value written as it is.
[[gnu::noinline]] void PutConvertedValue(TDataCursor& cursor, const TFieldDescriptor& field,
                                         std::span<std::uint8_t> record, const TExpToken& node) {
  const auto stored_size = static_cast<std::size_t>(FieldValueBytes(field));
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
  cursor.PutTableField(field, record, std::span<const std::uint8_t>(room.first(stored_size)));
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
  const auto stored_size = static_cast<std::size_t>(FieldValueBytes(field));
  const auto given = static_cast<std::size_t>(std::clamp(node.DataSize, 0, node.BufferSize()));
  // A value of the field's own type needs no conversion, so no room is filled and copied for
  // it (parameters, column values): the write cuts a text at the field's width and its first
  // NUL, and a fixed-width value given whole is its first bytes.
  if (node.IsNull == 0 && node.DataType == field.DataType) {
    // A stored field that fits the record is written here: the cursor's write would check the
    // same and store the same (one that does not fit goes there to fail).
    const auto writes_here = [&] {
      return !field.Computed && FieldFitsRecord(field, RecordRoom(cursor, record));
    };
    const std::span<const std::uint8_t> text(node.Value.data(), given);
    if (field.DataType == kDataTypeString) {
      if (writes_here()) {
        WriteFieldValue(field, record, text, false, cursor.Locale());
        return;
      }
      cursor.PutTableField(field, record, text);
      return;
    }
    if (given >= stored_size) {
      if (StoresPlainBytes(field) && writes_here()) {
        WritePlainValue(field, record, node.Value.data());
        return;
      }
      cursor.PutTableField(field, record,
                           std::span<const std::uint8_t>(node.Value.data(), stored_size));
      return;
    }
  }
  PutConvertedValue(cursor, field, record, node);
}

TFieldCopy::TFieldCopy(TDataCursor& source, std::int32_t source_field_no, TDataCursor& target,
                       std::int32_t target_field_no)
    : source_(source),
      target_(target),
      source_field_no_(source_field_no),
      target_field_no_(target_field_no) {
  const TFieldDescriptor& from = source.GetTableFieldDesc(source_field_no);
  const TFieldDescriptor& to = target.GetTableFieldDesc(target_field_no);
  // Fields that do not fit their cursors' records go by value, which reports the damage.
  if (from.DataType != to.DataType || to.Computed || IsSystemField(from) || IsSystemField(to) ||
      !FieldFitsRecord(from, source.GetRecordSize()) ||
      !FieldFitsRecord(to, target.GetRecordSize())) {
    return;
  }
  if (CopiesAsBytes(from, to)) {
    way_ = TWay::kBytes;
  } else if (CopiesAsText(from, to)) {
    way_ = TWay::kText;
    trims_blanks_ = to.SubType != kSubTypeFixedChar;
  } else {
    return;
  }
  source_offset_ = from.Offset;
  target_offset_ = to.Offset;
  source_bytes_ = from.PhysicalSize;
  target_bytes_ = to.PhysicalSize;
  source_end_ = source_offset_ + 1 + source_bytes_;
  target_end_ = target_offset_ + 1 + target_bytes_;
  text_limit_ = std::min(source_bytes_, target_bytes_ - 1);
}

void TFieldCopy::CopyByValue(std::span<const std::uint8_t> source_record,
                             std::span<std::uint8_t> target_record,
                             std::vector<std::uint8_t>& value) const {
  const TFieldDescriptor& field = source_.GetTableFieldDesc(source_field_no_);
  value.assign(static_cast<std::size_t>(FieldValueBytes(field)) + 8, 0);
  const bool is_null = source_.GetTableField(source_field_no_, source_record, value);
  if (is_null) {
    target_.PutTableField(target_field_no_, target_record, std::nullopt);
    return;
  }
  if (field.DataType == kDataTypeBlob) {
    const std::vector<std::uint8_t> bytes = source_.ReadBlobValue(source_field_no_, source_record);
    PutBlobBytes(target_, target_field_no_, target_record, bytes);
    return;
  }
  target_.PutTableField(target_field_no_, target_record, std::span<const std::uint8_t>(value));
}

void CopyFieldValue(TDataCursor& source, std::int32_t source_field_no,
                    std::span<const std::uint8_t> source_record, TDataCursor& target,
                    std::int32_t target_field_no, std::span<std::uint8_t> target_record,
                    std::vector<std::uint8_t>& scratch) {
  TFieldCopy(source, source_field_no, target, target_field_no)
      .Copy(source_record, target_record, scratch);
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
