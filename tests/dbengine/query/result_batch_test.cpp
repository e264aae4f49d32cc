// Canned results whose rows wait in memory and reach the result table in batches: a result
// larger than one batch, in generation order and in an order the rows do not come in, and the
// statement run again, give every row once in the result's order.
#include <algorithm>
#include <string>
#include <vector>

#include "dbengine/query/result_rows.h"
#include "query_fixture.h"

namespace dbe::testing {
namespace {

// Rows of about 280 bytes: enough of them to pass the batch bound more than once.
constexpr int kBigRows = 9000;

int BigSortKeyOf(int id) { return (id * 7919) % kBigRows; }
std::string BigNameOf(int id) { return "row " + std::to_string(id) + std::string(200, 'x'); }

class ResultBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static_assert(kBigRows * 250 > 2 * TResultRows::kBoundBytes);
    Rows rows;
    for (int id = 1; id <= kBigRows; ++id) {
      rows.push_back({std::to_string(id), std::to_string(BigSortKeyOf(id)), BigNameOf(id)});
    }
    db_.CreateTable("big",
                    {{"id", classlib::ftInteger},
                     {"k", classlib::ftInteger},
                     {"name", classlib::ftString, 240}},
                    {{"", {1}, true}}, rows);
    db_.request_live = false;
  }

  // The ids of the rows as their first column gives them, each name checked on the way.
  static std::vector<int> Ids(const Rows& rows) {
    std::vector<int> ids;
    for (const auto& row : rows) {
      const int id = std::stoi(row.at(0).value_or("0"));
      EXPECT_EQ(row.back().value_or(""), BigNameOf(id));
      ids.push_back(id);
    }
    return ids;
  }

  QueryDatabase db_;
};

TEST_F(ResultBatchTest, ALargeResultHasEveryRowInItsOrder) {
  std::vector<int> ascending(kBigRows);
  for (int i = 0; i < kBigRows; ++i) ascending[static_cast<std::size_t>(i)] = i + 1;
  std::vector<int> by_key_descending = ascending;
  std::ranges::sort(by_key_descending, [](int a, int b) { return BigSortKeyOf(a) > BigSortKeyOf(b); });
  const struct {
    const char* name;
    const char* sql;
    const std::vector<int>& expected;
  } cases[] = {
      {"rows in the order they come", "SELECT id, name FROM big", ascending},
      {"rows sorted by the result's index", "SELECT id, k, name FROM big ORDER BY k DESC",
       by_key_descending},
      {"every row once with DISTINCT", "SELECT DISTINCT id, name FROM big", ascending},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Ids(db_.Select(row.sql)), row.expected);
  }
}

TEST_F(ResultBatchTest, ARunAgainRefillsTheSameResult) {
  db_.statement = std::make_unique<TQueryStatement>(db_.directory);
  db_.statement->RequestLive = false;
  db_.statement->Prepare("SELECT id, name FROM big WHERE id > 100 ORDER BY id DESC");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    TDataCursor* result = nullptr;
    db_.statement->Execute(result);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetRecordCount(), kBigRows - 100);
    const std::vector<int> ids = Ids(ReadRows(*result));
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(kBigRows - 100));
    EXPECT_EQ(ids.front(), kBigRows);
    EXPECT_EQ(ids.back(), 101);
    EXPECT_TRUE(std::ranges::is_sorted(ids, std::greater<>()));
  }
}

TEST_F(ResultBatchTest, AJoinKeepsItsRowsAcrossBatches) {
  const Rows rows = db_.Select(
      "SELECT b.id, c.k, b.name FROM big b INNER JOIN big c ON b.id = c.id WHERE b.id > 10");
  std::vector<int> ids = Ids(rows);
  for (const auto& row : rows) {
    const int id = std::stoi(row.at(0).value_or("0"));
    EXPECT_EQ(row.at(1).value_or(""), std::to_string(BigSortKeyOf(id)));
  }
  std::ranges::sort(ids);
  ASSERT_EQ(ids.size(), static_cast<std::size_t>(kBigRows - 10));
  EXPECT_EQ(ids.front(), 11);
  EXPECT_EQ(std::ranges::adjacent_find(ids), ids.end());
}

}  // namespace
}  // namespace dbe::testing
