// An UPDATE's value of the shape "integer column op integer constant" (or the constant first;
// op +, - or *) over a column of the target, assigned to an integer field of the target: each
// row's value comes from the stored bytes and goes back as bytes, without the expression's
// nodes, exactly as the evaluation (32-bit wrapping) and the field's write would store it.
// A row whose column is NULL is left to the evaluation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "dbengine/sql/exp_token.h"

namespace dbe {

class TDataCursor;
struct TFieldDescriptor;
class TSourceTable;

class TIntegerUpdateValue {
 public:
  // Nothing where the value, its column or the field (table numbering) has another shape, or
  // either field does not fit the target's record buffer.
  static std::optional<TIntegerUpdateValue> Match(const TExpToken& value,
                                                  const TSourceTable& target,
                                                  const TDataCursor& cursor, std::int32_t field_no);

  // The row's value; nothing when the column is NULL. Requires: record is the target's buffer.
  std::optional<std::int32_t> Compute(std::span<const std::uint8_t> record) const;
  // Stores the value as the field's write would. Requires: record is the target's buffer.
  void Write(std::int32_t value, std::span<std::uint8_t> record) const;

 private:
  TIntegerUpdateValue() = default;

  std::size_t column_at_ = 0;  // the column's presence byte in the record
  const TFieldDescriptor* field_ = nullptr;  // the assigned field, the target cursor's
  std::int32_t constant_ = 0;
  TExpCode op_ = kCodeNone;
  bool constant_first_ = false;
};

}  // namespace dbe
