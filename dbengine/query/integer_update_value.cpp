/*
 * Recognises an assignment such as "Qty = Qty + 1" and computes it straight from the record's
 * bytes. Match is tried first and either refuses the expression or returns an object holding the
 * column's offset, the constant, the operator and the assigned field. Compute then reads a row's
 * value and Write stores it, both on the target's record buffer whose size Match checked the
 * fields against.
 */
#include "dbengine/query/integer_update_value.h"

#include <array>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/records/field_access.h"
#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/values/value_bytes.h"
#include "dbengine/query/source_table.h"
#include "dbengine/sql/exp_token_codes.h"
#include "dbengine/sql/node_values.h"

namespace dbe {
namespace {

// A stored 4-byte integer field with a presence byte, inside the record, written as its bytes.
bool IsPlainInteger(const TFieldDescriptor& field, std::size_t record_size) {
  return field.DataType == kDataTypeInteger && field.PhysicalSize == 4 && !field.Computed &&
         StoresPlainBytes(field) &&
         FieldFitsRecord(field, static_cast<std::int32_t>(record_size));
}

}  // namespace

// Each refusal returns nothing, which leaves the value to the ordinary evaluation. The result
// points at the cursor's own field descriptor, so it must not outlive that descriptor.
std::optional<TIntegerUpdateValue> TIntegerUpdateValue::Match(const TExpToken& value,
                                                              const TSourceTable& target,
                                                              const TDataCursor& cursor,
                                                              std::int32_t field_no) {
  const TExpCode op = static_cast<TExpCode>(value.Code & 0x7F);
  if (value.Kind != kKindBinary || value.DataType != kDataTypeInteger || value.DataSize < 4 ||
      !value.Left || !value.Right ||
      (op != kCodeAdd && op != kCodeSubtract && op != kCodeMultiply)) {
    return std::nullopt;
  }
  // With two constants the right one is taken as the column here and refused by the kind test
  // below.
  const bool constant_first = value.Left->Kind == kKindConstant;
  const TExpToken& column = constant_first ? *value.Right : *value.Left;
  const TExpToken& constant = constant_first ? *value.Left : *value.Right;
  // The column is read from the target's buffer, as the evaluation reads it.
  if (column.Kind != kKindColumn || column.SourceTable != &target ||
      column.DataType != kDataTypeInteger || constant.Kind != kKindConstant ||
      constant.DataType != kDataTypeInteger || constant.IsNull != 0) {
    return std::nullopt;
  }
  const std::size_t record_size = target.RecordBuffer.size();
  const TFieldDescriptor& source = cursor.GetTableFieldDesc(column.FieldNo);
  const TFieldDescriptor& assigned = cursor.GetTableFieldDesc(field_no);
  if (!IsPlainInteger(source, record_size) || !IsPlainInteger(assigned, record_size)) {
    return std::nullopt;
  }
  TIntegerUpdateValue matched;
  matched.column_at_ = source.Offset;
  matched.field_ = &assigned;
  matched.constant_ = ReadInteger(constant);
  matched.op_ = op;
  // The side is kept because subtraction depends on it: for a column holding 3, "10 - column"
  // gives 7 and "column - 10" gives -7.
  matched.constant_first_ = constant_first;
  return matched;
}

std::optional<std::int32_t> TIntegerUpdateValue::Compute(
    std::span<const std::uint8_t> record) const {
  if (record[column_at_] == 0) return std::nullopt;
  // The value follows its presence byte. The arithmetic is unsigned because signed overflow is
  // undefined in C++, while here 2147483647 + 1 has to wrap to -2147483648.
  const auto column = static_cast<std::uint32_t>(ReadInt32LE(record.subspan(column_at_ + 1, 4)));
  const auto constant = static_cast<std::uint32_t>(constant_);
  const std::uint32_t a = constant_first_ ? constant : column;
  const std::uint32_t b = constant_first_ ? column : constant;
  std::uint32_t result = 0;
  switch (op_) {
    case kCodeAdd: result = a + b; break;
    case kCodeSubtract: result = a - b; break;
    default: result = a * b; break;
  }
  return static_cast<std::int32_t>(result);
}

void TIntegerUpdateValue::Write(std::int32_t value, std::span<std::uint8_t> record) const {
  std::array<std::uint8_t, 4> bytes{};
  WriteInt32LE(value, bytes);
  WritePlainValue(*field_, record, bytes.data());
}

}  // namespace dbe
