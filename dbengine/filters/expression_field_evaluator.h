// Computed fields through the expression evaluator: a query result's computed field carries its
// verified expression tree in the field definition; this evaluator computes it over the
// cursor's record and converts the result to the field's stored form. A cursor with computed
// fields has one connected (TDataCursor::ComputedFieldEvaluator); it outlives that connection.
#pragma once

#include "dbengine/core/cursor/computed_field_evaluator.h"
#include "dbengine/filters/cursor_column_reader.h"

namespace dbe {

class TExpressionHost;

// The node's value in the field's stored form (FieldValueBytes long); nothing for NULL. 10000
// naming the field when the value cannot be given the field's type.
std::optional<std::vector<std::uint8_t>> StoredFieldValue(const TDataCursor& cursor,
                                                          const TFieldDescriptor& field,
                                                          const TExpToken& node);
// The same through the caller's bytes, for a write per row that allocates nothing: the value
// takes the first FieldValueBytes bytes of room; false (room untouched) for NULL.
// Requires: room holds StoredValueRoom bytes, which the conversion may use.
std::size_t StoredValueRoom(const TFieldDescriptor& field, const TExpToken& node);
bool WriteStoredValue(const TDataCursor& cursor, const TFieldDescriptor& field,
                      const TExpToken& node, std::span<std::uint8_t> room);

class TExpressionFieldEvaluator final : public TComputedFieldEvaluator {
 public:
  explicit TExpressionFieldEvaluator(TDataCursor& cursor, TExpressionHost* host = nullptr)
      : columns_(cursor), host_(host) {}

  TCursorColumnReader& Columns() { return columns_; }

  // The expression's value in the field's stored form (FieldValueBytes long), nothing for NULL.
  // 10000 naming the field when the value cannot be given the field's type.
  std::optional<std::vector<std::uint8_t>> Evaluate(const TDataCursor& cursor,
                                                    const TFieldDescriptor& field,
                                                    std::span<const std::uint8_t> record,
                                                    std::uint32_t locale) override;

 private:
  TCursorColumnReader columns_;
  TExpressionHost* host_;
};

}  // namespace dbe
