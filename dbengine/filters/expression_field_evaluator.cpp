#include "dbengine/filters/expression_field_evaluator.h"

#include <algorithm>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/records/field_access.h"
#include "dbengine/sql/value_conversion.h"

namespace dbe {

std::optional<std::vector<std::uint8_t>> StoredFieldValue(const TDataCursor& cursor,
                                                          const TFieldDescriptor& field,
                                                          const TExpToken& node) {
  if (node.IsNull != 0) return std::nullopt;
  const auto stored_size = static_cast<std::size_t>(FieldValueBytes(field));
  const std::int32_t given = std::clamp(node.DataSize, 0, node.BufferSize());
  std::vector<std::uint8_t> value(
      std::max<std::size_t>({stored_size, static_cast<std::size_t>(given), 64}) + 8, 0);
  std::copy_n(node.Value.begin(), given, value.begin());
  if (node.DataType != field.DataType || field.DataType == kDataTypeString) {
    if (!ConvertFieldValue(node.DataType, static_cast<std::uint16_t>(std::min(given, 65535)),
                           node.Scale, field.DataType, field.PhysicalSize, field.Scale, value)) {
      cursor.RaiseError(LEDRA_INVALIDFLDTYPE, field.Name);
    }
  }
  value.resize(stored_size);
  return value;
}

std::optional<std::vector<std::uint8_t>> TExpressionFieldEvaluator::Evaluate(
    const TDataCursor& cursor, const TFieldDescriptor& field,
    std::span<const std::uint8_t> record, std::uint32_t locale) {
  // The tree belongs to the query that installed the field; evaluating writes only the nodes'
  // value buffers, and one thread evaluates it at a time.
  auto& tree = *const_cast<TExpToken*>(static_cast<const TExpToken*>(field.Expression));
  TEvaluationContext context = columns_.Context(record, host_);
  context.Locale = locale;
  EvaluateExpression(tree, context);
  return StoredFieldValue(cursor, field, tree);
}

}  // namespace dbe
