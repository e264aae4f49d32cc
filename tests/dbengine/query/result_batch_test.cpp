// Canned results whose rows wait in memory and reach the result table in batches: a result
// larger than one batch, in generation order and in an order the rows do not come in, and the
// statement run again, give every row once in the result's order; rows built in the waiting
// room start blank and wait only once finished.
#include <algorithm>
#include <string>
#include <vector>

#include "dbengine/core/values/value_bytes.h"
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


// A result-like table of its own and the rows TResultRows stores in it.
class ResultRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.CreateTable("small", {{"id", classlib::ftInteger}, {"name", classlib::ftString, 20}},
                    {{"", {1}, true}}, {});
    table_.NoTriggers = true;
    table_.Exclusive = true;
    table_.Open("small", false);
    blank_.resize(static_cast<std::size_t>(table_.GetRecordSize()));
    table_.InitRecord(blank_);
  }

  void PutId(std::span<std::uint8_t> record, int id) {
    std::uint8_t bytes[4];
    WriteInt32LE(id, bytes);
    table_.PutField(1, record, std::span<const std::uint8_t>(bytes));
  }

  // The stored ids in the primary index's order; a row without an id (NULL) as 0, first.
  std::vector<int> StoredIds() {
    std::vector<int> ids;
    for (const auto& row : ReadRows(table_, 1)) ids.push_back(std::stoi(row.at(0).value_or("0")));
    return ids;
  }

  QueryDatabase db_;
  TDataCursor table_{db_.directory};
  std::vector<std::uint8_t> blank_;
};

TEST_F(ResultRowsTest, RowsBuiltInPlaceStartBlankAndWaitOnlyOnceFinished) {
  // Each step: the id a started row gets (0: none, the blank row's NULL), whether it is
  // finished, and whether the waiting rows are written out after it.
  const struct {
    int id;
    bool finished;
    bool write_out;
  } steps[] = {
      {1, true, false},  {2, false, false}, {3, true, false}, {0, true, true},
      {4, false, true},  {5, true, false},  {6, true, true},  {7, false, false},
  };
  std::vector<std::uint8_t> room;
  TResultRows rows(table_, room);
  std::vector<int> expected;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.id);
    const std::span<std::uint8_t> row = rows.StartRow();
    ASSERT_EQ(row.size(), blank_.size());
    EXPECT_TRUE(std::ranges::equal(row, blank_));
    if (step.id > 0) PutId(row, step.id);
    if (step.finished) {
      rows.FinishRow();
      expected.push_back(step.id);
    }
    if (step.write_out) rows.WriteOut();
  }
  rows.WriteOut();
  std::ranges::sort(expected);
  EXPECT_EQ(StoredIds(), expected);
  EXPECT_EQ(expected, (std::vector<int>{0, 1, 3, 5, 6}));
}

TEST_F(ResultRowsTest, TheRoomGoesBackEmptiedToBeLentAgain) {
  std::vector<std::uint8_t> room;
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    {
      TResultRows rows(table_, room);
      EXPECT_TRUE(room.empty());  // lent
      const std::span<std::uint8_t> row = rows.StartRow();
      EXPECT_TRUE(std::ranges::equal(row, blank_));
      PutId(row, run);
      rows.FinishRow();
      PutId(rows.StartRow(), 100 + run);  // left unfinished: never stored
      rows.WriteOut();
    }
    EXPECT_TRUE(room.empty());
    EXPECT_GE(room.capacity(), blank_.size());
  }
  EXPECT_EQ(StoredIds(), (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace dbe::testing
