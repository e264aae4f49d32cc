// A small filtered view read by a reader of every record keeps the records its key list was
// built from: reads through the view give the records in the index's order as the table holds
// them, also after the cursor itself or another cursor changed one of them.
#include <gtest/gtest.h>

#include "dbengine/core/cursor/cursor_read_scope.h"
#include "dbengine/filters/view_row_copies.h"
#include "filter_fixture.h"

namespace dbe::testing {
namespace {

TEST(ViewRowCopies, FindGivesOnlyTheCopiesOfItsGeneration) {
  TViewRowCopies copies;
  EXPECT_FALSE(copies.Begin(1000, TViewRowCopies::kMaxBytes / 1000 + 1));
  ASSERT_TRUE(copies.Begin(3, 3));
  const std::vector<std::uint8_t> rows[] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  const std::int32_t slots[] = {2, 5, 9};
  for (std::size_t i = 0; i < 3; ++i) copies.Add(slots[i], rows[i]);
  std::vector<std::uint8_t> record;
  EXPECT_FALSE(copies.Find(5, 0, record)) << "not sealed yet";
  copies.Seal(7);
  struct Case {
    std::int32_t slot;
    std::uint64_t generation;
    bool found;
    std::vector<std::uint8_t> bytes;
  } const cases[] = {
      {2, 7, true, rows[0]}, {5, 7, true, rows[1]}, {9, 7, true, rows[2]},
      {1, 7, false, {}},     {6, 7, false, {}},     {10, 7, false, {}},
      {5, 8, false, {}},
      // Out of slot order, and the same slot twice: a reader may go back.
      {5, 7, true, rows[1]}, {2, 7, true, rows[0]}, {2, 7, true, rows[0]},
      {9, 7, true, rows[2]}, {5, 7, true, rows[1]},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.slot);
    record.clear();
    EXPECT_EQ(copies.Find(row.slot, row.generation, record), row.found);
    if (row.found) {
      EXPECT_EQ(record, row.bytes);
    }
  }
  copies.Clear();
  EXPECT_FALSE(copies.Find(2, 7, record));
}

class ViewReadTest : public OwnTableTest {
 protected:
  void TearDown() override {
    Filters().ReadsEveryRecord = false;
    OwnTableTest::TearDown();
  }

  // The ids and weights of the view read record by record in the index's order.
  std::vector<std::pair<std::int32_t, std::int32_t>> ReadView(std::int32_t index) {
    const TReadScope read(cursor_);
    std::vector<std::int32_t> slots;
    EXPECT_TRUE(Filters().RecordsInIndexOrder(index, slots));
    std::vector<std::pair<std::int32_t, std::int32_t>> view;
    std::vector<std::uint8_t> record;
    for (std::int32_t slot : slots) {
      if (Filters().ReadInView(slot, record)) view.emplace_back(IdOf(record), WeightOf(record));
    }
    return view;
  }

  // The same from the rows kept beside the table.
  std::vector<std::pair<std::int32_t, std::int32_t>> ExpectedView(std::int32_t index) const {
    std::vector<std::pair<std::int32_t, std::int32_t>> view;
    for (std::int32_t id : Expected(InGroup, index)) {
      view.emplace_back(id, rows_.at(static_cast<std::size_t>(id - 1)).weight);
    }
    return view;
  }

  std::int32_t IdOf(std::span<const std::uint8_t> record) {
    return clip_rows::IdOf(cursor_, record);
  }
  std::int32_t WeightOf(std::span<const std::uint8_t> record) {
    std::vector<std::uint8_t> value(4, 0);
    cursor_.GetField(clip_rows::kWeight, record, value);
    return ReadInt32LE(value);
  }

  // Sets the weight of the record with the id through the cursor given.
  void SetWeight(TDataCursor& cursor, std::int32_t id, std::int32_t weight) {
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
    cursor.SetToBegin();
    while (cursor.GetNextRecord(record) == 0) {
      if (clip_rows::IdOf(cursor, record) != id) continue;
      ASSERT_EQ(cursor.GetCurrentRecord(record, true), 0);
      clip_rows::PutInt(cursor, record, clip_rows::kWeight, weight);
      cursor.ModifyRecord(record, true, false, false);
      rows_.at(static_cast<std::size_t>(id - 1)).weight = weight;
      return;
    }
    FAIL() << "record " << id << " not found";
  }

  static bool InGroup(const ClipRow& row) { return row.parent == kGroup; }
  static constexpr std::int32_t kGroup = 3;
  static constexpr const char* kCondition = "ParentId = 3";
};

TEST_F(ViewReadTest, ReadsFollowTheIndexOrderWithOrWithoutCopies) {
  struct Case {
    const char* name;
    std::int32_t index;
    bool reads_every_record;
  } const cases[] = {
      {"primary index, records in key order, copies", 0, true},
      {"primary index, records in key order, no copies", 0, false},
      {"title index, records out of key order, copies", clip_rows::kByTitle, true},
      {"title index, records out of key order, no copies", clip_rows::kByTitle, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Filters().DropFilter(nullptr);
    cursor_.SetIndexNumber(row.index);
    Filters().ReadsEveryRecord = row.reads_every_record;
    AddActive(kCondition);
    // Small enough for the sorted key list that reads the records.
    ASSERT_LE(Filters().FilteredCount() * 8, static_cast<std::int32_t>(rows_.size()));
    ASSERT_GT(Filters().FilteredCount(), 1);
    EXPECT_EQ(ReadView(row.index), ExpectedView(row.index));
  }
}

TEST_F(ViewReadTest, ChangesAfterTheKeyListAreRead) {
  cursor_.SetIndexNumber(clip_rows::kByTitle);
  Filters().ReadsEveryRecord = true;
  AddActive(kCondition);
  const auto view = ReadView(clip_rows::kByTitle);
  ASSERT_EQ(view, ExpectedView(clip_rows::kByTitle));
  SetWeight(cursor_, view.front().first, view.front().second + 100);
  EXPECT_EQ(ReadView(clip_rows::kByTitle), ExpectedView(clip_rows::kByTitle))
      << "changed by the cursor";
  TDataCursor other(table_.directory);
  other.Open("Clips", false);
  SetWeight(other, view.back().first, view.back().second + 200);
  EXPECT_EQ(ReadView(clip_rows::kByTitle), ExpectedView(clip_rows::kByTitle))
      << "changed by another cursor";
}

}  // namespace
}  // namespace dbe::testing
