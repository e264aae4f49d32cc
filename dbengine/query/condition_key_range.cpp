#include "dbengine/query/condition_key_range.h"

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/format/index_descriptor.h"
#include "dbengine/filters/index_range.h"
#include "dbengine/sql/node_values.h"

namespace dbe {
namespace {

bool IsRangeComparison(TExpCode code) {
  return code == kCodeEqual || code == kCodeGreater || code == kCodeGreaterEqual ||
         code == kCodeLess || code == kCodeLessEqual;
}

// A constant the field's type holds as it is: no conversion can move it (a 64-bit constant
// would be cut down to a 32-bit field's range).
bool FieldHoldsConstant(TFieldDataType field_type, TFieldDataType constant_type) {
  if (field_type == kDataTypeLargeInt) return IsIntegerType(constant_type);
  return field_type == kDataTypeInteger && IsShortInteger(constant_type);
}

// "field op constant" as written: the filters answer exactly this form from the index.
bool ComparesFieldWithConstant(const TExpToken& condition, std::int32_t field_number,
                               TFieldDataType field_type) {
  if (condition.Kind != kKindBinary || !IsRangeComparison(condition.Code)) return false;
  const TExpToken* column = condition.Left.get();
  const TExpToken* constant = condition.Right.get();
  return column != nullptr && constant != nullptr && column->Kind == kKindColumn &&
         column->FieldNo == field_number && column->DataType == field_type &&
         constant->Kind == kKindConstant && constant->IsNull == 0 &&
         FieldHoldsConstant(field_type, constant->DataType);
}

}  // namespace

std::optional<TConditionKeyRange> ConditionKeyRange(
    TDataCursor& cursor, std::int32_t index_number,
    const std::vector<const TExpToken*>& conditions) {
  const TIndexDescriptor& index = cursor.GetIndexDesc(index_number);
  if (conditions.empty() || index.FieldCount == 0) return std::nullopt;
  const std::int32_t field_number = index.FieldNumbers[0];
  const TFieldDataType field_type = cursor.GetTableFieldDesc(field_number).DataType;
  if (field_type != kDataTypeInteger && field_type != kDataTypeLargeInt) return std::nullopt;
  for (const TExpToken* condition : conditions) {
    if (!ComparesFieldWithConstant(*condition, field_number, field_type)) return std::nullopt;
  }
  // The same keys a filter's bitmap marks for each condition, narrowed to what all of them hold.
  TIndexRange range(cursor, index_number);
  const TKeyLayout layout = IndexKeyLayout(cursor, index_number);
  std::optional<TConditionKeyRange> both;
  for (const TExpToken* condition : conditions) {
    TIndexRange::TKey value;
    TIndexRange::TKey low;
    TIndexRange::TKey high;
    bool value_is_null = false;
    if (!range.ValueKey(condition->Right.get(), value, value_is_null) || value_is_null) {
      return std::nullopt;
    }
    if (!range.BuildRangeKeys(condition->Code, false, false, value, 0, low, high)) {
      return TConditionKeyRange{{}, {}, true};
    }
    if (!both) {
      both = TConditionKeyRange{std::move(low), std::move(high)};
      continue;
    }
    if (layout.CompareKeys(low.data(), both->Low.data(), range.KeySize()) > 0) both->Low = low;
    if (layout.CompareKeys(high.data(), both->High.data(), range.KeySize()) < 0) both->High = high;
  }
  both->Empty = layout.CompareKeys(both->Low.data(), both->High.data(), range.KeySize()) > 0;
  return both;
}

}  // namespace dbe
