// The grid view's record order: numbers compare by value, texts without letter case, empty
// values first, ties in the dataset's order, the grouping field before the sort field.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "memory_data_set.h"
#include "platform/classlib/field.h"
#include "platform/classlib/grid_row_order.h"

namespace classlib {
namespace {

using classlib_test::MemoryDataSet;

struct OrderRow {
  std::optional<std::string> title;
  std::optional<std::int32_t> size;
  std::string kind;
};

class GridRowOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<OrderRow> rows = {{"beta", 10, "b"},  {"Alpha", 9, "a"}, {std::nullopt, 100, "b"},
                                        {"alpha", std::nullopt, "a"}, {"gamma", 2, "b"}};
    data_set_.Open();
    for (const OrderRow& row : rows) {
      data_set_.Append();
      if (row.title) data_set_.FieldByName("Title").SetAsString(*row.title);
      if (row.size) data_set_.FieldByName("Size").SetAsInteger(*row.size);
      data_set_.FieldByName("Kind").SetAsString(row.kind);
      data_set_.Post();
    }
  }

  MemoryDataSet data_set_{{{"Title", ftString, 20}, {"Size", ftInteger}, {"Kind", ftString, 4}}};
};

TEST_F(GridRowOrderTest, OrdersByGroupThenSort) {
  const struct {
    const char* name;
    TGridOrder order;
    std::vector<int> records;
  } rows[] = {
      {"title up", {"", "Title", false}, {3, 2, 4, 1, 5}},
      {"title down", {"", "Title", true}, {5, 1, 2, 4, 3}},
      // 9 before 10 and 100: by value, not by text.
      {"size up", {"", "Size", false}, {4, 5, 2, 1, 3}},
      {"kind, then size down", {"Kind", "Size", true}, {2, 4, 3, 1, 5}},
      {"kind only", {"Kind", "", false}, {2, 4, 1, 3, 5}},
      {"no such field", {"", "Colour", false}, {}},
      {"nothing", {"", "", false}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(GridRows(data_set_, row.order, nullptr).Records, row.records);
  }
}

}  // namespace
}  // namespace classlib
