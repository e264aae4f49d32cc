/*
 * Takes column values out of a raw record buffer and puts them into expression tokens.
 * BindFilterColumn ties a token to a field number; during an evaluation the context's callback
 * leads through FillColumn to ReadColumn, which slices the record or fetches the BLOB and fills
 * the token. ReadValues and PutValue are the two halves of that path, for a caller that keeps
 * values in between. BLOB values stay in blob_values_ and are reused only while generation_
 * stands, so Context, GetFilterColumnValue and ReadValues each raise it first.
 */
#include "dbengine/filters/cursor_column_reader.h"

#include <algorithm>
#include <cstring>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/format/blob_chain.h"
#include "dbengine/core/records/field_access.h"
#include "dbengine/sql/node_values.h"

namespace dbe {
namespace {

// The size a token gets when it is bound, before a value is read. A string of size 20 gets 21, one
// for the terminator; a BLOB gets 0, as its length differs from record to record.
std::int32_t BoundValueSize(const TFieldDescriptor& field) {
  switch (field.DataType) {
    case kDataTypeString: return field.Size + 1;
    case kDataTypeBytes:
    case kDataTypeVarBytes: return field.Size;
    case kDataTypeBlob: return 0;
    default: return std::max<std::int32_t>(ValueBufferSize(field.DataType, field.SubType),
                                           field.PhysicalSize);
  }
}

// The length of stored text: up to its first zero byte, or all of it.
std::size_t StoredTextLength(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return 0;
  const void* zero = std::memchr(bytes.data(), 0, bytes.size());
  return zero == nullptr ? bytes.size()
                         : static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes.data());
}

// The data size may be larger than the bytes given. The rest is zeroed, so that nothing of an
// earlier row's value shows through: 4 bytes with a data size of 8 clear positions 4 to 7.
void PutBytes(TExpToken& column, std::span<const std::uint8_t> bytes, std::int32_t data_size) {
  ReserveValue(column, std::max<std::int32_t>(data_size, static_cast<std::int32_t>(bytes.size())));
  std::copy(bytes.begin(), bytes.end(), column.Value.begin());
  const std::ptrdiff_t end = std::max<std::ptrdiff_t>(data_size, std::ssize(bytes));
  if (end == std::ssize(bytes) + 1) {
    column.Value[bytes.size()] = 0;  // a text's terminator, the usual case: no call to fill
  } else {
    std::fill(column.Value.begin() + std::ssize(bytes), column.Value.begin() + end,
              std::uint8_t{0});
  }
  column.DataSize = data_size;
}

}  // namespace

// Both the callback and cursor_ hold a reference to the cursor, which must outlive the reader.
TCursorColumnReader::TCursorColumnReader(TDataCursor& cursor)
    : ReadBlobValue([&cursor](const TFieldDescriptor& field, std::span<const std::uint8_t> record,
                              std::vector<std::span<const std::uint8_t>>& views,
                              std::vector<std::uint8_t>& value) {
        return cursor.ViewBlobValue(field.FieldNumber, record, views, value);
      }),
      cursor_(cursor) {}

TEvaluationContext TCursorColumnReader::Context(const std::span<const std::uint8_t>& record,
                                                TExpressionHost* host) {
  ++generation_;
  // The address of the caller's span object goes into the context, not a copy of it: the span
  // itself, and not just the bytes it shows, has to live through the evaluation.
  return TEvaluationContext{&record, this, &FillColumn, cursor_.Locale(), host, true};
}

bool TCursorColumnReader::BindFilterColumn(void* user_data, TExpToken& column) {
  const auto& cursor = *static_cast<const TDataCursor*>(user_data);
  const std::optional<TFieldDescriptor> field = cursor.FindTableField(column.ColumnName);
  // Field number 0 is refused like an unknown name.
  if (!field || field->FieldNumber == 0) return false;
  // Numbers above 32767 turn negative here; ReadColumn and PutValue cast back to unsigned and get
  // the same number.
  column.FieldNo = static_cast<std::int16_t>(field->FieldNumber);
  column.DataType = field->DataType;
  column.SubType = field->SubType;
  column.SetDataSize(BoundValueSize(*field));
  column.Scale = field->Scale;
  column.TableQualifier.clear();
  return true;
}

// Undoes the casts of Context: owner is the reader, record the address of the span given there.
void TCursorColumnReader::FillColumn(void* owner, const void* record, TExpToken& column) {
  static_cast<TCursorColumnReader*>(owner)->ReadColumn(
      *static_cast<const std::span<const std::uint8_t>*>(record), column);
}

void TCursorColumnReader::GetFilterColumnValue(std::span<const std::uint8_t> record,
                                               TExpToken& column) {
  // A direct read has no context: whatever was read before may be of another record.
  ++generation_;
  ReadColumn(record, column);
}

TCursorColumnReader::TBlobValue* TCursorColumnReader::BlobValue(
    const TFieldDescriptor& field, std::span<const std::uint8_t> record) {
  if (!ReadBlobValue) cursor_.RaiseError(LEDRA_INVALIDFLDTYPE, field.Name);
  // The field's first byte is its NULL flag, so a NULL BLOB costs no file access. The callers have
  // checked that the field fits the record.
  if (record[field.Offset] == 0) return nullptr;
  auto found = std::ranges::find(blob_values_, field.FieldNumber, &TBlobValue::FieldNumber);
  if (found == blob_values_.end()) {
    // Generation 0 matches no context, as generation_ starts at 1, so a new entry is read below.
    // Growing the vector moves the entries, which ends pointers to them, but the storage behind
    // their Bytes stays in place.
    blob_values_.push_back({field.FieldNumber, 0, {}, 0, {}});
    found = blob_values_.end() - 1;
  }
  // Views another read has since replaced are read again.
  if (found->Generation != generation_ ||
      (!found->Views.empty() && !cursor_.BlobViewsCurrent(found->ViewGeneration))) {
    found->Generation = 0;  // a failed read leaves nothing to reuse
    found->ViewGeneration = ReadBlobValue(field, record, found->Views, found->Bytes);
    found->Generation = generation_;
  }
  return &*found;
}

std::span<const std::uint8_t> TCursorColumnReader::WholeValue(TBlobValue& value) {
  if (!value.Views.empty()) {
    value.Bytes.clear();
    AppendViews(value.Views, value.Bytes);
    // From here on Bytes is the value. Without views BlobValue no longer asks whether the read
    // areas have changed, and the copy serves for the rest of the context.
    value.Views.clear();
  }
  return value.Bytes;
}

void TCursorColumnReader::ReadColumn(std::span<const std::uint8_t> record, TExpToken& column) {
  const TFieldDescriptor& field =
      cursor_.GetTableFieldDesc(static_cast<std::uint16_t>(column.FieldNo));
  // A BLOB that does not fit the record, or is NULL, falls through to ValueOf, which raises the
  // error or returns the NULL.
  if (field.DataType == kDataTypeBlob &&
      FieldFitsRecord(field, static_cast<std::int32_t>(record.size()))) {
    if (const TBlobValue* value = BlobValue(field, record)) {
      PutBlobValue(*value, field, column);
      return;
    }
  }
  PutFieldValue(ValueOf(record, field), field, column);
}

TCursorColumnReader::TColumnValue TCursorColumnReader::ValueOf(
    std::span<const std::uint8_t> record, const TFieldDescriptor& field) {
  // Has to come before the flag or the value is touched, since both are read at offsets taken from
  // the field's description.
  if (!FieldFitsRecord(field, static_cast<std::int32_t>(record.size()))) {
    cursor_.RaiseError(LEDRA_HEADERCORRUPT, field.Name);
  }
  if (field.DataType == kDataTypeBlob) {
    TBlobValue* blob = BlobValue(field, record);
    if (blob == nullptr) return {true, {}};
    const std::span<const std::uint8_t> value = WholeValue(*blob);
    // A memo reads as text: up to its first zero byte.
    if (field.SubType == kSubTypeMemo) return {false, value.first(StoredTextLength(value))};
    return {false, value};
  }
  // System fields have no flag byte. With offset 10 and a physical size of 4, an ordinary field
  // has its flag at 10 and its value at 11 to 14; a system field has its value at 10 to 13.
  const bool is_null = !IsSystemField(field) && record[field.Offset] == 0;
  const std::size_t offset = field.Offset + (IsSystemField(field) ? 0u : 1u);
  const std::span<const std::uint8_t> stored = record.subspan(offset, field.PhysicalSize);
  if (field.DataType == kDataTypeString) return {is_null, stored.first(StoredTextLength(stored))};
  return {is_null, stored};
}

void TCursorColumnReader::PutBlobValue(const TBlobValue& value, const TFieldDescriptor& field,
                                       TExpToken& column) const {
  const bool text = field.SubType == kSubTypeMemo;
  // No views means that Bytes holds the value, which may be empty.
  if (value.Views.empty()) {
    const std::span<const std::uint8_t> bytes(value.Bytes);
    PutFieldValue({false, text ? bytes.first(StoredTextLength(bytes)) : bytes}, field, column);
    return;
  }
  std::size_t total = 0;
  for (const std::span<const std::uint8_t> part : value.Views) total += part.size();
  // The extra byte leaves room for the terminator when the text has no zero byte and fills the
  // whole total.
  ReserveValue(column, static_cast<std::int32_t>(total) + (text ? 1 : 0));
  std::uint8_t* const begin = column.Value.data();
  std::uint8_t* out = begin;
  for (const std::span<const std::uint8_t> part : value.Views) {
    std::memcpy(out, part.data(), part.size());
    out += part.size();
  }
  column.IsNull = 0;
  if (text) {
    // Cut once it is copied: a search per part costs more than one over the whole.
    const std::size_t length = StoredTextLength({begin, total});
    begin[length] = 0;
    column.DataSize = static_cast<std::int32_t>(length) + 1;
  }
}

void TCursorColumnReader::PutValue(const TColumnValue& value, TExpToken& column) const {
  PutFieldValue(value, cursor_.GetTableFieldDesc(static_cast<std::uint16_t>(column.FieldNo)),
                column);
}

void TCursorColumnReader::PutFieldValue(const TColumnValue& value, const TFieldDescriptor& field,
                                        TExpToken& column) {
  column.IsNull = value.IsNull ? 1 : 0;
  const auto length = static_cast<std::int32_t>(value.Bytes.size());
  // A fixed-size value keeps at least the size set at binding, and PutBytes zeroes what its bytes
  // do not cover. A NULL that comes without bytes is thus all zeros.
  std::int32_t data_size = std::max<std::int32_t>(column.DataSize, field.PhysicalSize);
  if (field.DataType == kDataTypeString ||
      (field.DataType == kDataTypeBlob && field.SubType == kSubTypeMemo)) {
    // Set from this value alone, so a long text in one row does not enlarge the next: "abc" gives
    // 4.
    data_size = length + 1;  // with a terminator; a NULL memo is an empty text
  } else if (field.DataType == kDataTypeBlob) {
    data_size = length;
  }
  PutBytes(column, value.Bytes, data_size);
}

void TCursorColumnReader::ReadValues(std::span<const std::uint8_t> record,
                                     std::span<const std::uint16_t> fields,
                                     const std::function<void(const TColumnValue&)>& take) {
  // Like a context: a BLOB read for another record never serves this one.
  ++generation_;
  for (const std::uint16_t field_number : fields) {
    // The bytes passed to take lie in the record or in blob_values_, so a caller that keeps them
    // longer must copy them.
    take(ValueOf(record, cursor_.GetTableFieldDesc(field_number)));
  }
}

}  // namespace dbe
