// A canned join result whose key tree is built whole at the end of its run: run again, it is
// walked both ways, reached by record number, bookmark and Locate, and every move lands on the
// row the forward walk gave at that place; emptied by a run that finds no rows, it is found
// empty every way.
#include <algorithm>
#include <string>
#include <vector>

#include "dbengine/core/values/value_bytes.h"
#include "query_fixture.h"

namespace dbe::testing {
namespace {

// The fixture fills two tables and prepares one join over them; the tests then execute that same
// statement repeatedly, so a later run follows one whose result has already been walked. The rows
// read forward are the reference for the other moves: a row count is assumed, but no particular
// order of the join. The second test deletes the joined items between runs and expects the same
// moves to find nothing.
constexpr int kItems = 6000;
// id % kGroups puts 2000 of the 6000 items in each group; ids 3, 6 and so on up to 6000 fall in
// group 0.
constexpr int kGroups = 3;

class CannedResultNavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Rows items;
    for (int id = 1; id <= kItems; ++id) {
      items.push_back({std::to_string(id), std::to_string(id % kGroups)});
    }
    db_.CreateTable("items", {{"id", classlib::ftInteger}, {"grp", classlib::ftInteger}},
                    {{"", {1}, true}}, items);
    db_.CreateTable("groups", {{"gid", classlib::ftInteger}, {"gname", classlib::ftString, 20}},
                    {{"", {1}, true}}, {{"0", "zero"}, {"1", "one"}, {"2", "two"}});
    db_.statement = std::make_unique<TQueryStatement>(db_.directory);
    db_.statement->RequestLive = false;
    db_.statement->Prepare(
        "SELECT i.id, g.gname FROM items i INNER JOIN groups g ON i.grp = g.gid WHERE g.gid > 0");
  }

  // Collects the rows last to first by stepping back from the end until a step returns nonzero.
  // The caller reverses them before comparing with the forward walk.
  static Rows Backward(TDataCursor& cursor) {
    Rows rows;
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
    cursor.SetToEnd();
    while (cursor.GetPriorRecord(record) == 0) {
      rows.push_back({FieldText(cursor, 1, record), FieldText(cursor, 2, record)});
    }
    return rows;
  }

  // Reads the row the cursor stands on without moving it, so it shows where the preceding jump
  // landed.
  static std::vector<Cell> Current(TDataCursor& cursor) {
    const std::vector<std::uint8_t>& record = cursor.CurrentRecord();
    return {FieldText(cursor, 1, record), FieldText(cursor, 2, record)};
  }

  QueryDatabase db_;
};

TEST_F(CannedResultNavigationTest, ARunAgainIsWalkedNumberedBookmarkedAndLocated) {
  // The join's gid > 0 drops group 0, which leaves 6000 - 2000 = 4000 rows.
  const int expected_rows = kItems - kItems / kGroups;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    TDataCursor* result = nullptr;
    db_.statement->Execute(result);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetRecordCount(), expected_rows);
    const Rows forward = ReadRows(*result, 2);
    ASSERT_EQ(forward.size(), static_cast<std::size_t>(expected_rows));
    Rows backward = Backward(*result);
    std::ranges::reverse(backward);
    EXPECT_EQ(backward, forward);

    // Both ends and their neighbours, the places around 500, and the middle. Record numbers count
    // from 1, so number 500 is forward[499].
    const int numbers[] = {1, 2, 499, 500, 501, 1234, expected_rows / 2, expected_rows - 1,
                           expected_rows};
    for (const int number : numbers) {
      SCOPED_TRACE(number);
      ASSERT_TRUE(result->SetToRecordNumber(number));
      EXPECT_EQ(result->GetRecordNumber(), number);
      EXPECT_EQ(Current(*result), forward[static_cast<std::size_t>(number - 1)]);
    }

    ASSERT_TRUE(result->SetToRecordNumber(1234));
    std::vector<std::uint8_t> bookmark(static_cast<std::size_t>(result->GetKeySize()));
    result->GetBookmark(bookmark);
    // Moving away first means the bookmark itself has to bring the cursor back to 1234.
    result->SetToBegin();
    ASSERT_TRUE(result->SetToBookmark(bookmark, false));
    EXPECT_EQ(result->GetRecordNumber(), 1234);
    EXPECT_EQ(Current(*result), forward[1233]);

    // Item ids are unique and each item matches one group, so this id occurs once in the result
    // and Locate can only land on record 3000, which is forward[2999].
    const std::string wanted = forward[2999][0].value_or("");
    std::vector<std::uint8_t> values(static_cast<std::size_t>(result->GetRecordSize()), 0);
    std::vector<std::uint8_t> id(4);
    WriteInt32LE(std::stoi(wanted), id);
    result->PutField(1, values, std::span<const std::uint8_t>(id));
    const std::uint16_t id_field[] = {1};
    result->SetToBegin();
    ASSERT_TRUE(result->Locate(1, id_field, values, false, 0));
    EXPECT_EQ(result->GetRecordNumber(), 3000);
    EXPECT_EQ(Current(*result), forward[2999]);
  }
}


TEST_F(CannedResultNavigationTest, ARunThatFindsNoRowsLeavesItEmptyEveryWay) {
  // The fixture's Change takes the statement's place: the join keeps its own.
  const std::unique_ptr<TQueryStatement> join = std::move(db_.statement);
  TDataCursor* result = nullptr;
  join->Execute(result);
  ASSERT_NE(result, nullptr);
  ASSERT_GT(result->GetRecordCount(), 0);
  // The 2000 items left all have grp 0, and the join's gid > 0 excludes them.
  ASSERT_EQ(db_.Change("DELETE FROM items WHERE grp > 0"), kItems - kItems / kGroups);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    join->Execute(result);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetRecordCount(), 0);
    EXPECT_TRUE(ReadRows(*result, 2).empty());
    EXPECT_TRUE(Backward(*result).empty());
    EXPECT_FALSE(result->SetToRecordNumber(1));
    std::vector<std::uint8_t> values(static_cast<std::size_t>(result->GetRecordSize()), 0);
    std::vector<std::uint8_t> id(4);
    // Item 3 is still in its table, but its grp is 0, so the result must not hold it.
    WriteInt32LE(3, id);
    result->PutField(1, values, std::span<const std::uint8_t>(id));
    const std::uint16_t id_field[] = {1};
    result->SetToBegin();
    EXPECT_FALSE(result->Locate(1, id_field, values, false, 0));
  }
}

}  // namespace
}  // namespace dbe::testing
