/*
 * Turns a sub-query's result into a sorted in-memory set, so that later membership tests need no
 * cursor. Construction walks the result once, keeping a constant token per non-NULL value and only
 * a flag for NULLs. Sorting and searching share one less-than rule and one locale, which the
 * binary search depends on.
 */
#include "dbengine/query/sub_query_values.h"

#include <algorithm>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/filters/cursor_column_reader.h"
#include "dbengine/sql/expression_operators.h"

namespace dbe {

TSubQueryValues::TSubQueryValues(TDataCursor& result, std::uint32_t locale) : locale_(locale) {
  TCursorColumnReader reader(result);
  const TFieldDescriptor& field = result.GetTableFieldDesc(1);
  std::vector<std::uint8_t> record(static_cast<std::size_t>(result.GetRecordSize()));
  result.SetToBegin();
  while (result.GetNextRecord(record) == 0) {
    auto value = std::make_unique<TExpToken>();
    value->Kind = kKindConstant;
    value->FieldNo = 1;
    value->DataType = field.DataType;
    value->SubType = field.SubType;
    value->Scale = field.Scale;
    reader.GetFilterColumnValue(record, *value);
    if (value->IsNull != 0) {
      has_null_ = true;
      continue;
    }
    values_.push_back(std::move(value));
  }
  std::ranges::stable_sort(values_, [this](const auto& a, const auto& b) {
    return CompareValues(kCodeLess, *a, *b, locale_) == TCompareOutcome::kTrue;
  });
}

bool TSubQueryValues::Contains(const TExpToken& value) const {
  if (value.IsNull != 0) return has_null_;
  // Finds the first value not below the tested one. With 3, 5, 5, 9 held, 6 lands on 9 and the
  // equality test then rejects it.
  const auto at = std::lower_bound(
      values_.begin(), values_.end(), value,
      [this](const std::unique_ptr<TExpToken>& a, const TExpToken& b) {
        return CompareValues(kCodeLess, *a, b, locale_) == TCompareOutcome::kTrue;
      });
  return at != values_.end() &&
         CompareValues(kCodeEqual, **at, value, locale_) == TCompareOutcome::kTrue;
}

}  // namespace dbe
