/*
 * Turns an expression's result into the bytes a table field stores. Evaluate runs the field's tree
 * over a record; StoredFieldValue then sizes a buffer with StoredValueRoom, has WriteStoredValue
 * fill it and cuts it to the field's size. A null result gives no value.
 */
#include "dbengine/filters/expression_field_evaluator.h"

#include <algorithm>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/records/field_access.h"
#include "dbengine/sql/value_conversion.h"

namespace dbe {

// The conversion works in place, so the room covers both source and result: a 4-byte field given
// 100 bytes gets 108, given 10 it gets 72.
std::size_t StoredValueRoom(const TFieldDescriptor& field, const TExpToken& node) {
  const auto stored_size = static_cast<std::size_t>(FieldValueBytes(field));
  const auto given = static_cast<std::size_t>(std::clamp(node.DataSize, 0, node.BufferSize()));
  return std::max<std::size_t>({stored_size, given, 64}) + 8;
}

bool WriteStoredValue(const TDataCursor& cursor, const TFieldDescriptor& field,
                      const TExpToken& node, std::span<std::uint8_t> room) {
  // Null leaves the room untouched, so its bytes count only when true is returned.
  if (node.IsNull != 0) return false;
  const std::int32_t given = std::clamp(node.DataSize, 0, node.BufferSize());
  std::fill(room.begin(), room.end(), std::uint8_t{0});
  std::copy_n(node.Value.begin(), given, room.begin());
  // Strings are converted even between equal types, which say nothing about equal lengths.
  if (node.DataType != field.DataType || field.DataType == kDataTypeString) {
    // The length travels in 16 bits: uncapped, 65536 would wrap to 0.
    if (!ConvertFieldValue(node.DataType, static_cast<std::uint16_t>(std::min(given, 65535)),
                           node.Scale, field.DataType, field.PhysicalSize, field.Scale, room)) {
      cursor.RaiseError(LEDRA_INVALIDFLDTYPE, field.Name);
    }
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> StoredFieldValue(const TDataCursor& cursor,
                                                          const TFieldDescriptor& field,
                                                          const TExpToken& node) {
  std::vector<std::uint8_t> value(StoredValueRoom(field, node));
  if (!WriteStoredValue(cursor, field, node, value)) return std::nullopt;
  value.resize(static_cast<std::size_t>(FieldValueBytes(field)));
  return value;
}

std::optional<std::vector<std::uint8_t>> TExpressionFieldEvaluator::Evaluate(
    const TDataCursor& cursor, const TFieldDescriptor& field,
    std::span<const std::uint8_t> record, std::uint32_t locale) {
  // The tree belongs to the query that installed the field; evaluating writes only the nodes'
  // value buffers, and one thread evaluates it at a time.
  auto& tree = *const_cast<TExpToken*>(static_cast<const TExpToken*>(field.Expression));
  TEvaluationContext context = columns_.Context(record, host_);
  // The caller's locale replaces the context's own, so this must precede the evaluation.
  context.Locale = locale;
  EvaluateExpression(tree, context);
  return StoredFieldValue(cursor, field, tree);
}

}  // namespace dbe
