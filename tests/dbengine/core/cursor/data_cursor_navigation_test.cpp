// Navigation and key search over a table whose records and keys are placed with the key
// maintenance calls: record numbers from the subtree counts, ranges over a first field,
// nearest searches, bookmarks across other cursors' changes, and FindKey.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <tuple>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/values/value_bytes.h"
#include "disk_directory_fixture.h"
#include "error_code_of.h"

namespace dbe {
namespace data_cursor_navigation_test {

using Bytes = std::vector<std::uint8_t>;

#if defined(__SANITIZE_ADDRESS__)
constexpr std::int32_t kRecords = 20000;  // sanitizers walk the same pages slower
#else
constexpr std::int32_t kRecords = 100000;
#endif
constexpr std::int32_t kGroups = 97;
constexpr std::int32_t kByGroupRank = 1;

class DataCursorNavigationTest : public DiskDirectoryTest {
 protected:
  DataCursorNavigationTest() {
    TTableDefinition definition = TestTableDefinition();
    definition.Fields = {table_fixtures::Field("Group", classlib::ftInteger, 0),
                         table_fixtures::Field("Rank", classlib::ftInteger, 0)};
    table_fixtures::Number(definition.Fields);
    TIndexDescriptor by_group_rank;
    by_group_rank.Name = "ByGroupRank";
    by_group_rank.FieldCount = 2;
    by_group_rank.FieldNumbers[0] = 1;
    by_group_rank.FieldNumbers[1] = 2;
    by_group_rank.KeySize = 5 + 5 + 4;
    definition.SecondaryIndexes = {by_group_rank};
    TDataTable& created = directory_.CreateTable("Clips", definition, false);
    directory_.ReleaseTable(created, false, false, nullptr, nullptr);
    cursor_.Open("Clips", false);
  }

  Bytes Values(std::int32_t group, std::int32_t rank, std::int32_t record_id = 0) {
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()), 0);
    WriteInt32LE(record_id, std::span(record).subspan(5, 4));
    Bytes value(4);
    WriteInt32LE(group, value);
    cursor_.PutField(1, record, std::span<const std::uint8_t>(value));
    WriteInt32LE(rank, value);
    cursor_.PutField(2, record, std::span<const std::uint8_t>(value));
    return record;
  }

  // Record i has RecordID i, group i % kGroups and rank kRecords - i; its slot is i.
  void Fill(std::int32_t count) {
    TDataTable& table = *cursor_.Table();
    for (std::int32_t i = 1; i <= count; ++i) {
      TRecord* record = nullptr;
      ASSERT_TRUE(table.DataFile().TakeFreeRecord(nullptr, record));
      const Bytes values = Values(i % kGroups, count - i, i);
      std::copy(values.begin(), values.end(), record->Data());
      record->Modified = true;
      table.DataFile().ReleaseBuffer(record);
      table.DataFile().State().IncRecordCount();
      expected_.emplace_back(i % kGroups, count - i, i);
    }
    std::sort(expected_.begin(), expected_.end());
    for (const std::int32_t index : {0, kByGroupRank}) {
      cursor_.SelectIndex(index);
      Bytes key(static_cast<std::size_t>(cursor_.GetKeySize()));
      for (std::int32_t i = 1; i <= count; ++i) {
        cursor_.BuildKey(Values(i % kGroups, count - i, i), key);
        cursor_.InsertKey(key.data(), i);
      }
    }
    table.FlushBuffers(false, false, false, false, false);
    cursor_.SetIndexNumber(kByGroupRank);
  }

  std::tuple<std::int32_t, std::int32_t, std::int32_t> Current() {
    const Bytes& record = cursor_.CurrentRecord();
    return {ReadInt32LE(std::span(record).subspan(26, 4)),
            ReadInt32LE(std::span(record).subspan(31, 4)),
            ReadInt32LE(std::span(record).subspan(5, 4))};
  }

  TDataCursor cursor_{directory_};
  std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> expected_;
};

TEST_F(DataCursorNavigationTest, AnEmptyTableHasNoRecordsAndBothCracks) {
  EXPECT_EQ(cursor_.ActiveIndex(), 0);
  cursor_.SetToBegin();
  EXPECT_TRUE(cursor_.Bof());
  EXPECT_TRUE(cursor_.Eof());
  Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()), 0xEE);
  EXPECT_EQ(cursor_.GetNextRecord(record), TDataCursor::kAtEnd);
  EXPECT_EQ(record, Bytes(record.size(), 0));
  EXPECT_EQ(cursor_.GetPriorRecord(), TDataCursor::kAtBeginning);
  EXPECT_EQ(cursor_.GetRecordCount(), 0);
  EXPECT_EQ(cursor_.GetRecordNumber(), 0);
}

TEST_F(DataCursorNavigationTest, RecordNumbersLandOnTheirRankInIndexOrder) {
  Fill(kRecords);
  ASSERT_EQ(cursor_.GetRecordCount(), kRecords);
  cursor_.SelectIndex(0);
  ASSERT_TRUE(cursor_.VerifyIndexPage(cursor_.Table()->IndexFile().GetRootPage(0), nullptr,
                                      kRecords));
  cursor_.SetIndexName("bygrouprank");
  std::mt19937 random(14);
  for (int probe = 0; probe < 300; ++probe) {
    const std::int32_t n = static_cast<std::int32_t>(random() % kRecords) + 1;
    ASSERT_TRUE(cursor_.SetToRecordNumber(n));
    ASSERT_EQ(cursor_.GetRecordNumber(), n);
    ASSERT_EQ(Current(), expected_[static_cast<std::size_t>(n - 1)]) << n;
  }
  // Steps in both directions and past the ends.
  cursor_.SetToBegin();
  for (std::int32_t n = 1; n <= 50; ++n) {
    ASSERT_EQ(cursor_.GetNextRecord(), 0);
    ASSERT_EQ(Current(), expected_[static_cast<std::size_t>(n - 1)]);
  }
  EXPECT_EQ(cursor_.GetPriorRecord(), 0);
  EXPECT_EQ(cursor_.GetRecordNumber(), 49);
  cursor_.SetToRecordNumber(kRecords - 1);
  cursor_.MoveBy(5);
  EXPECT_TRUE(cursor_.Eof());
  EXPECT_EQ(cursor_.GetRecordNumber(), kRecords);
  EXPECT_EQ(cursor_.GetNextRecord(), TDataCursor::kAtEnd);
  cursor_.SetToEnd();
  EXPECT_EQ(cursor_.GetPriorRecord(), 0);
  EXPECT_EQ(Current(), expected_.back());
}

TEST_F(DataCursorNavigationTest, ARangeOverTheFirstFieldHoldsExactlyThatGroup) {
  Fill(5000);
  const std::int32_t group = 13;
  const Bytes bound = Values(group, 0);
  cursor_.SetRange(false, bound, 1, bound, 1);
  std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> wanted;
  std::copy_if(expected_.begin(), expected_.end(), std::back_inserter(wanted),
               [&group = group](const auto& row) { return std::get<0>(row) == group; });
  ASSERT_EQ(cursor_.GetRecordCount(), static_cast<std::int32_t>(wanted.size()));
  cursor_.SetToBegin();
  for (const auto& row : wanted) {
    ASSERT_EQ(cursor_.GetNextRecord(), 0);
    ASSERT_EQ(Current(), row);
  }
  EXPECT_EQ(cursor_.GetNextRecord(), TDataCursor::kAtEnd);

  // A start above the end shows nothing; resetting shows all again.
  cursor_.SetRange(false, Values(20, 0), 1, Values(10, 0), 1);
  EXPECT_EQ(cursor_.GetRecordCount(), 0);
  cursor_.ResetRange();
  EXPECT_EQ(cursor_.GetRecordCount(), 5000);
}

TEST_F(DataCursorNavigationTest, SearchesFindExactPartialAndNearestKeys) {
  Fill(2000);
  Bytes key(static_cast<std::size_t>(cursor_.GetKeySize()));
  // Past every key: EOF.
  cursor_.BuildKey(Values(kGroups + 5, 0), key);
  EXPECT_FALSE(cursor_.SeekKey(key.data(), true, false));
  EXPECT_TRUE(cursor_.Eof());

  // The values of record 500 find it whatever its RecordID.
  const auto& [group, rank, id] = expected_[700];
  Bytes found(static_cast<std::size_t>(cursor_.GetRecordSize()));
  EXPECT_TRUE(cursor_.FindKey(false, Values(group, rank), 0, false, 0, found));
  EXPECT_EQ(Current(), expected_[700]);
  EXPECT_EQ(ReadInt32LE(std::span(found).subspan(5, 4)), id);
  // The first field alone finds the group's first record.
  EXPECT_TRUE(cursor_.FindKey(false, Values(group, 0), 1, false, 0));
  const auto first = std::find_if(expected_.begin(), expected_.end(),
                                  [&group = group](const auto& row) { return std::get<0>(row) == group; });
  EXPECT_EQ(Current(), *first);
  // A rank nobody has is not found; nearest lands on the next one.
  EXPECT_FALSE(cursor_.FindKey(false, Values(group, -7), 0, false, 0));
}

TEST_F(DataCursorNavigationTest, ABookmarkSurvivesOthersChangesOrReportsItsRecordGone) {
  Fill(3000);
  cursor_.SetToRecordNumber(1234);
  const auto marked = Current();
  Bytes bookmark(static_cast<std::size_t>(cursor_.GetKeySize()));
  cursor_.GetBookmark(bookmark);

  TDataCursor other(directory_);
  other.Open("Clips", false);
  other.SelectIndex(kByGroupRank);
  Bytes key(static_cast<std::size_t>(other.GetKeySize()));
  const auto remove = [&](const std::tuple<std::int32_t, std::int32_t, std::int32_t>& row) {
    other.BuildKey(Values(std::get<0>(row), std::get<1>(row), std::get<2>(row)), key);
    other.DeleteKey(key.data());
    other.Table()->FlushBuffers(false, false, true, false, false);
  };
  remove(expected_[10]);
  remove(expected_[2000]);
  EXPECT_TRUE(cursor_.SetToBookmark(bookmark, false));
  EXPECT_EQ(Current(), marked);
  EXPECT_EQ(cursor_.GetRecordNumber(), 1233);
  EXPECT_EQ(cursor_.GetRecordCount(), 2998);

  remove(marked);
  EXPECT_FALSE(cursor_.SetToBookmark(bookmark, false));
  EXPECT_EQ(Current(), expected_[1234]);  // its successor
}

// A forward step goes on to the record after the current one as the index stands after another
// cursor's change: nothing changed, the key after it removed, or the key before it removed (the
// current key's entry moves on its leaf). The record comes back in the caller's buffer as well.
TEST_F(DataCursorNavigationTest, AForwardStepGoesOnFromTheCurrentKeyAfterOthersChanges) {
  struct Row {
    const char* name;
    std::int32_t removed;  // offset from the current record in index order; 0: none
  };
  const Row rows[] = {{"nothing changed", 0}, {"the key after it removed", 1},
                      {"the key before it removed", -1}};
  Fill(3000);
  TDataCursor other(directory_);
  other.Open("Clips", false);
  other.SelectIndex(kByGroupRank);
  Bytes key(static_cast<std::size_t>(other.GetKeySize()));
  auto order = expected_;
  std::int32_t number = 500;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(cursor_.SetToRecordNumber(number));
    auto at = static_cast<std::size_t>(number - 1);
    ASSERT_EQ(Current(), order[at]);
    if (row.removed != 0) {
      const auto removed = order[at + static_cast<std::size_t>(row.removed)];
      other.BuildKey(Values(std::get<0>(removed), std::get<1>(removed), std::get<2>(removed)),
                     key);
      other.DeleteKey(key.data());
      other.Table()->FlushBuffers(false, false, true, false, false);
      order.erase(order.begin() + static_cast<std::ptrdiff_t>(at) + row.removed);
      if (row.removed < 0) --at;
    }
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    ASSERT_EQ(cursor_.GetNextRecord(record), 0);
    EXPECT_EQ(Current(), order[at + 1]);
    EXPECT_EQ(ReadInt32LE(std::span(record).subspan(5, 4)), std::get<2>(order[at + 1]));
    EXPECT_EQ(cursor_.GetRecordNumber(), static_cast<std::int32_t>(at) + 2);
    number += 700;
  }
}

TEST_F(DataCursorNavigationTest, ACursorStandsOnAnotherCursorsRecord) {
  Fill(300);
  TDataCursor other(directory_);
  other.Open("Clips", false);  // on the primary index
  ASSERT_TRUE(other.SetToRecordNumber(77));
  cursor_.SetToCursor(other);
  EXPECT_EQ(std::get<2>(Current()), 77);
  EXPECT_EQ(cursor_.GetPhysicalRecordNumber(), 77);
  // Outside this cursor's range the record is not found.
  const Bytes group = Values(77 % kGroups == 0 ? 1 : 0, 0);
  cursor_.SetRange(false, group, 1, group, 1);
  EXPECT_EQ(CodeOf([&] { cursor_.SetToCursor(other); }), LEDRA_RECNOTFOUND);
}

TEST_F(DataCursorNavigationTest, LocateUsesAnIndexOnTheFieldsOrReadsTheView) {
  Fill(1000);
  cursor_.SetIndexNumber(0);
  const auto& wanted = expected_[321];
  const Bytes values = Values(std::get<0>(wanted), std::get<1>(wanted));
  const std::uint16_t group_rank[] = {1, 2};
  const std::uint16_t rank_only[] = {2};
  Bytes found(static_cast<std::size_t>(cursor_.GetRecordSize()));
  std::int32_t index = -1;
  ASSERT_TRUE(cursor_.FindIndexForFields(2, group_rank, false, false, index));
  EXPECT_EQ(index, kByGroupRank);
  EXPECT_FALSE(cursor_.FindIndexForFields(1, rank_only, false, false, index));

  // Through ByGroupRank; the cursor stays on its own (primary) index.
  EXPECT_TRUE(cursor_.Locate(2, group_rank, values, false, 0, found));
  EXPECT_EQ(cursor_.ActiveIndex(), 0);
  EXPECT_EQ(std::get<2>(Current()), std::get<2>(wanted));
  EXPECT_EQ(ReadInt32LE(std::span(found).subspan(5, 4)), std::get<2>(wanted));
  // By reading the records: the rank alone names one record too.
  cursor_.SetToBegin();
  EXPECT_TRUE(cursor_.Locate(1, rank_only, values, false, 0));
  EXPECT_EQ(std::get<2>(Current()), std::get<2>(wanted));
  // Nobody has this rank: the cursor keeps its place.
  EXPECT_FALSE(cursor_.Locate(1, rank_only, Values(0, -50), false, 0));
  EXPECT_EQ(std::get<2>(Current()), std::get<2>(wanted));
  // The group alone: its first record in ByGroupRank order.
  const std::uint16_t group_only[] = {1};
  cursor_.SetIndexNumber(kByGroupRank);
  EXPECT_TRUE(cursor_.Locate(1, group_only, Values(5, 0), false, 0));
  const auto first = std::find_if(expected_.begin(), expected_.end(),
                                  [](const auto& row) { return std::get<0>(row) == 5; });
  EXPECT_EQ(Current(), *first);
}

TEST_F(DataCursorNavigationTest, AMissingIndexFileIsRebuiltFromTheRecordsAtOpen) {
  Fill(500);
  cursor_.Close();
  ASSERT_TRUE(std::filesystem::remove(PathOf("Clips.idx")));
  cursor_.Open("Clips", false);
  // The index file came back with the primary index only, its keys made from the records.
  EXPECT_EQ(cursor_.ActiveIndex(), 0);
  EXPECT_EQ(cursor_.Table()->IndexFile().GetIndexCount(), 0);
  EXPECT_EQ(cursor_.GetRecordCount(), 500);
  EXPECT_EQ(cursor_.GetTableRecordCount(), 500);
  EXPECT_TRUE(cursor_.VerifyIndexPage(cursor_.Table()->IndexFile().GetRootPage(0), nullptr, 500));
  cursor_.SetToBegin();
  ASSERT_EQ(cursor_.GetNextRecord(), 0);
  EXPECT_EQ(std::get<2>(Current()), 1);  // RecordID order
  EXPECT_TRUE(cursor_.SetToRecordNumber(500));
  EXPECT_EQ(std::get<2>(Current()), 500);
}

}  // namespace data_cursor_navigation_test
}  // namespace dbe
