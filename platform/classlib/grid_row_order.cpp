// Reads the grouping and sort keys of every record once, in one pass, and sorts the record
// numbers stably by them.
#include "platform/classlib/grid_row_order.h"

#include <algorithm>
#include <optional>
#include <variant>

#include "platform/classlib/field.h"
#include "platform/classlib/text_compare.h"

namespace classlib {
namespace {

// Nothing for an empty value; a number for the value types, else the text folded to upper case.
using SortKey = std::optional<std::variant<double, std::string>>;

bool ComparesAsNumber(TFieldType type) {
  switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftBoolean: case ftFloat: case ftCurrency:
    case ftBCD: case ftDate: case ftTime: case ftDateTime: case ftAutoInc: case ftLargeint:
      return true;
    default:
      return false;
  }
}

SortKey KeyOf(const TField* field) {
  if (field == nullptr || field->IsNull()) return std::nullopt;
  if (ComparesAsNumber(field->DataType())) return field->AsFloat();
  return AnsiUpperCase(field->AsString());
}

// -1, 0 or 1; the empty value first.
int CompareKeys(const SortKey& a, const SortKey& b) {
  if (!a || !b) return a ? 1 : (b ? -1 : 0);
  if (a->index() != b->index()) return a->index() < b->index() ? -1 : 1;
  if (*a < *b) return -1;
  return *b < *a ? 1 : 0;
}

struct KeyedRecord {
  SortKey group;
  SortKey sort;
  int record_no;
};

}  // namespace

std::vector<int> GridRecordOrder(TDataSet& data_set, const TGridOrder& order) {
  const TField* group = order.GroupField.empty() ? nullptr : data_set.FindField(order.GroupField);
  const TField* sort = order.SortField.empty() ? nullptr : data_set.FindField(order.SortField);
  if (group == nullptr && sort == nullptr) return {};
  std::vector<KeyedRecord> records;
  data_set.First();
  for (int record_no = 1; !data_set.Eof() && !data_set.IsEmpty(); ++record_no) {
    records.push_back({KeyOf(group), KeyOf(sort), record_no});
    data_set.Next();
  }
  std::stable_sort(records.begin(), records.end(), [&](const KeyedRecord& a, const KeyedRecord& b) {
    if (const int by_group = CompareKeys(a.group, b.group); by_group != 0) return by_group < 0;
    const int by_sort = CompareKeys(a.sort, b.sort);
    return order.SortDescending ? by_sort > 0 : by_sort < 0;
  });
  std::vector<int> numbers;
  numbers.reserve(records.size());
  for (const KeyedRecord& record : records) numbers.push_back(record.record_no);
  return numbers;
}

}  // namespace classlib
