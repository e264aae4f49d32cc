/*
 * Stores one record's values as encoded bytes and copies them into column nodes during evaluation.
 * The setters reach their place through Slot, which grows the record as needed, and FillColumn
 * reads through Value, which never grows it. A field that was not set therefore reads as NULL.
 */
#include "dbengine/sql/column_record.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "dbengine/core/values/bcd_currency.h"
#include "platform/classlib/bcd.h"

namespace dbe {

TColumnValue& TColumnRecord::Slot(std::int16_t field_no) {
  if (field_no < 1) throw std::out_of_range("field numbers start at 1");
  if (static_cast<std::size_t>(field_no) > values_.size()) {
    // Fields skipped by the growth start as NULL: setting field 5 of an empty record creates
    // fields 1 to 4 as NULL. Growth can move the values, so references obtained earlier must not
    // be used afterwards.
    values_.resize(static_cast<std::size_t>(field_no));
  }
  return values_[static_cast<std::size_t>(field_no - 1)];
}

void TColumnRecord::SetNull(std::int16_t field_no) {
  TColumnValue& slot = Slot(field_no);
  slot.IsNull = true;
  slot.Bytes.clear();
}

void TColumnRecord::SetText(std::int16_t field_no, std::string_view text) {
  TColumnValue& slot = Slot(field_no);
  slot.IsNull = false;
  slot.Bytes.assign(text.begin(), text.end());
}

void TColumnRecord::SetWhole(std::int16_t field_no, std::int64_t value, std::size_t width) {
  TColumnValue& slot = Slot(field_no);
  slot.IsNull = false;
  slot.Bytes.resize(width);
  // Lowest byte first: 258 with width 2 is stored as 2, 1. The width must not exceed 8, since the
  // shift is over a 64-bit value.
  for (std::size_t i = 0; i < width; ++i) {
    slot.Bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
  }
}

void TColumnRecord::SetBoolean(std::int16_t field_no, bool value) {
  SetWhole(field_no, value ? 1 : 0, 2);
}

void TColumnRecord::SetFloat(std::int16_t field_no, double value) {
  // The bit pattern is stored, not a rounded whole number.
  SetWhole(field_no, static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(value)), 8);
}

void TColumnRecord::SetCurrency(std::int16_t field_no, classlib::Currency value, int scale) {
  TColumnValue& slot = Slot(field_no);
  slot.IsNull = false;
  slot.Bytes.assign(classlib::kBcdSize, 0);
  classlib::WriteBcd(CurrencyToBcd(scale, value), slot.Bytes);
}

const TColumnValue& TColumnRecord::Value(std::int16_t field_no) const {
  // One shared NULL value, so that a reference can be returned for a field outside the record.
  static const TColumnValue kNull{};
  if (field_no < 1 || static_cast<std::size_t>(field_no) > values_.size()) return kNull;
  return values_[static_cast<std::size_t>(field_no - 1)];
}

void TColumnRecord::FillColumn(void*, const void* record, TExpToken& column) {
  const TColumnValue& value = static_cast<const TColumnRecord*>(record)->Value(column.FieldNo);
  const bool text = column.DataType == kDataTypeString ||
                    (column.DataType == kDataTypeBlob && column.SubType == kSubTypeMemo);
  const std::size_t length = value.IsNull ? 0 : value.Bytes.size();
  if (text) {
    // "abc" has length 3 and gets DataSize 4; the fill below supplies the zero byte. A NULL text
    // gets DataSize 1.
    column.DataSize = static_cast<std::int32_t>(length + 1);
  } else if (column.DataType == kDataTypeBlob) {
    column.DataSize = static_cast<std::int32_t>(length);
  }
  // Zero bytes after the value up to its size: the terminator, or a NULL's zero value.
  const std::size_t size = std::max(length, static_cast<std::size_t>(std::max(column.DataSize, 0)));
  // The buffer only grows, so a node filled for record after record reuses its memory.
  if (static_cast<std::size_t>(column.BufferSize()) < size) {
    column.SetBufferSize(static_cast<std::int32_t>(size));
  }
  std::copy_n(value.Bytes.begin(), length, column.Value.begin());
  std::fill(column.Value.begin() + static_cast<std::ptrdiff_t>(length),
            column.Value.begin() + static_cast<std::ptrdiff_t>(size), std::uint8_t{0});
  column.IsNull = value.IsNull ? 1 : 0;
}

}  // namespace dbe
