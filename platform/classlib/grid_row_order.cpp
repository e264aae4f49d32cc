// Reads the filter's fields and the grouping and sort keys of every record once, in one pass,
// and sorts the record numbers that pass stably by their keys.
#include "platform/classlib/grid_row_order.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <unordered_map>
#include <optional>
#include <variant>

#include "platform/classlib/field.h"
#include "platform/classlib/grid_filter.h"
#include "platform/classlib/text_compare.h"

namespace classlib {
namespace {

// Nothing for an empty value; a number for the value types, else the text folded to upper case.
using SortKey = std::optional<std::variant<double, std::string>>;

SortKey KeyOf(const TField* field) {
  if (field == nullptr || field->IsNull()) return std::nullopt;
  if (FieldComparesAsNumber(field->DataType())) return field->AsFloat();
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
  std::size_t rank;
  int record_no;
  std::string group_text;  // only while grouping
};

}  // namespace

TGridRows GridRows(TDataSet& data_set, const TGridOrder& order, TGridFilter* filter) {
  const TField* group = order.GroupField.empty() ? nullptr : data_set.FindField(order.GroupField);
  const TField* sort = order.SortField.empty() ? nullptr : data_set.FindField(order.SortField);
  const TField* ranked = order.Ranking == nullptr || order.Ranking->Field.empty()
                             ? nullptr
                             : data_set.FindField(order.Ranking->Field);
  std::unordered_map<std::int64_t, std::size_t> rank_of;
  if (ranked != nullptr) {
    for (std::size_t rank = 0; rank < order.Ranking->Values.size(); ++rank) {
      rank_of.emplace(order.Ranking->Values[rank], rank);
    }
  }
  constexpr std::size_t kUnranked = std::numeric_limits<std::size_t>::max();
  const auto rank_of_record = [&] {
    if (ranked == nullptr || ranked->IsNull()) return kUnranked;
    const auto found = rank_of.find(ranked->AsLargeInt());
    return found == rank_of.end() ? kUnranked : found->second;
  };
  TGridRows rows;
  if (group == nullptr && sort == nullptr && ranked == nullptr && filter == nullptr) return rows;
  rows.Ordered = true;
  if (filter != nullptr) filter->Bind(data_set);
  std::vector<KeyedRecord> records;
  data_set.First();
  for (int record_no = 1; !data_set.Eof() && !data_set.IsEmpty(); ++record_no) {
    ++rows.Walked;
    if (filter == nullptr || filter->Matches()) {
      records.push_back({KeyOf(group), KeyOf(sort), rank_of_record(), record_no,
                         group != nullptr && !group->IsNull() ? group->AsString() : std::string()});
    }
    data_set.Next();
  }
  if (group != nullptr || sort != nullptr || ranked != nullptr) {
    std::stable_sort(records.begin(), records.end(), [&](const KeyedRecord& a, const KeyedRecord& b) {
      if (const int by_group = CompareKeys(a.group, b.group); by_group != 0) return by_group < 0;
      if (const int by_sort = CompareKeys(a.sort, b.sort); by_sort != 0) {
        return order.SortDescending ? by_sort > 0 : by_sort < 0;
      }
      return a.rank < b.rank;
    });
  }
  rows.Records.reserve(records.size());
  for (std::size_t row = 0; row < records.size(); ++row) {
    rows.Records.push_back(records[row].record_no);
    if (group == nullptr) continue;
    if (row == 0 || CompareKeys(records[row - 1].group, records[row].group) != 0) {
      rows.Groups.push_back({records[row].group_text, static_cast<int>(row), 0});
    }
    ++rows.Groups.back().RowCount;
  }
  return rows;
}

std::vector<std::string> GridFieldValues(TDataSet& data_set, const std::string& field_name,
                                         std::size_t limit) {
  const TField* field = data_set.FindField(field_name);
  if (field == nullptr) return {};
  // By key, so the list comes in the grid's order of values; the first spelling is kept.
  std::map<SortKey, std::string, bool (*)(const SortKey&, const SortKey&)> values(
      [](const SortKey& a, const SortKey& b) { return CompareKeys(a, b) < 0; });
  data_set.First();
  while (!data_set.Eof() && !data_set.IsEmpty()) {
    if (!field->IsNull()) {
      std::string text = field->AsString();
      if (!text.empty()) values.emplace(KeyOf(field), std::move(text));
      // Only the first `limit` values are kept, so a column of unique texts costs no more.
      if (values.size() > limit) values.erase(std::prev(values.end()));
    }
    data_set.Next();
  }
  std::vector<std::string> listed;
  for (auto& [key, text] : values) {
    if (listed.size() >= limit) break;
    listed.push_back(std::move(text));
  }
  return listed;
}

}  // namespace classlib
