// The cursor in natural order: slot order over live records, the cracks of MoveBy, record
// numbers that stay 0, bookmarks as physical record numbers, filters narrowing the view, and
// switching between an index and natural order.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/values/value_bytes.h"
#include "disk_directory_fixture.h"
#include "error_code_of.h"

namespace dbe {
namespace natural_order_test {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kRank = 1;
constexpr std::int32_t kByRank = 1;

// Passes the records the predicate accepts; the view needs no key list in natural order.
class PredicateHooks : public TCursorFilterHooks {
 public:
  explicit PredicateHooks(std::function<bool(std::span<const std::uint8_t>)> accepts)
      : accepts_(std::move(accepts)) {}
  const TVisibleKeys* VisibleKeys(std::int32_t) override { return nullptr; }
  // The order of the checks matters: an empty span has no first byte to read, and a record whose
  // first byte is not 0 is refused before the predicate reads a field from it.
  bool RecordPasses(std::int32_t, std::span<const std::uint8_t> record) override {
    return !record.empty() && record[0] == 0 && accepts_(record);
  }
  // The hooks keep no result between calls. RecordPasses judges each record afresh, so there is no
  // bitmap or key list to update when records or the table change.
  void UpdateFilterBitsForRecord(std::int32_t, std::span<const std::uint8_t>) override {}
  void RemoveRecordFromFilters(std::int32_t) override {}
  void UpdateFilteredKeyList(std::int32_t, std::span<const std::uint8_t>,
                             std::span<const std::uint8_t>) override {}
  void TableChanged() override {}

 private:
  std::function<bool(std::span<const std::uint8_t>)> accepts_;
};

// Slots 1..6 hold ranks 50, 40, 30, 20, 10, 60; slots 2 and 4 are deleted, so natural order
// shows slots 1, 3, 5, 6 while the rank index shows 5, 3, 1, 6.
class NaturalOrderTest : public DiskDirectoryTest {
 protected:
  NaturalOrderTest() {
    TTableDefinition definition = TestTableDefinition();
    definition.Fields = {table_fixtures::Field("Rank", classlib::ftInteger, 0)};
    table_fixtures::Number(definition.Fields);
    TIndexDescriptor by_rank;
    by_rank.Name = "ByRank";
    by_rank.FieldCount = 1;
    by_rank.FieldNumbers[0] = kRank;
    by_rank.KeySize = 5 + 4;
    definition.SecondaryIndexes = {by_rank};
    TDataTable& created = directory_.CreateTable("Clips", definition, false);
    directory_.ReleaseTable(created, false, false, nullptr, nullptr);
    cursor_.Open("Clips", false);
  }

  // The rows are written here because ASSERT_ macros return from the function on failure, which
  // does not compile in a constructor.
  void SetUp() override {
    for (const std::int32_t rank : {50, 40, 30, 20, 10, 60}) {
      Bytes record = NewRecord(rank);
      cursor_.AppendRecord(record, true, true, false, false, false);
    }
    // In natural order a bookmark is the slot number, so Bookmark(2) and Bookmark(4) reach their
    // records directly, and deleting slot 2 does not renumber slot 4.
    cursor_.SetIndexNumber(TDataCursor::kNoIndex);
    for (const std::int32_t slot : {2, 4}) {
      ASSERT_TRUE(cursor_.SetToBookmark(Bookmark(slot), false));
      Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
      ASSERT_EQ(cursor_.GetCurrentRecord(record, false), 0);
      cursor_.DeleteRecord(record, true);
    }
    cursor_.SetToBegin();
  }

  Bytes NewRecord(std::int32_t rank) {
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()), 0);
    cursor_.InitRecord(record);
    Bytes value(4);
    WriteInt32LE(rank, value);
    cursor_.PutField(kRank, record, std::span<const std::uint8_t>(value));
    return record;
  }
  // A true result from GetField becomes -1, which is below every rank these tests store (10 to
  // 70).
  std::int32_t Rank(std::span<const std::uint8_t> record) {
    Bytes value(4, 0);
    return cursor_.GetField(kRank, record, value) ? -1 : ReadInt32LE(value);
  }
  // Builds a bookmark for natural order: the slot number as 4 bytes, low byte first, so slot 300
  // is 2C 01 00 00.
  static Bytes Bookmark(std::int32_t slot) {
    Bytes bookmark(4);
    WriteInt32LE(slot, bookmark);
    return bookmark;
  }
  // Reads from the beginning until GetNextRecord returns something other than 0. It moves the
  // cursor and leaves it at Eof, so a caller that needs another position must set it afterwards.
  std::vector<std::int32_t> ForwardRanks() {
    std::vector<std::int32_t> ranks;
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    cursor_.SetToBegin();
    while (cursor_.GetNextRecord(record) == 0) ranks.push_back(Rank(record));
    return ranks;
  }

  TDataCursor cursor_{directory_};
};

TEST_F(NaturalOrderTest, SlotOrderSkipsDeletedSlotsBothWays) {
  EXPECT_TRUE(cursor_.InNaturalOrder());
  EXPECT_EQ(cursor_.GetKeySize(), 4);
  EXPECT_EQ(cursor_.GetRecordCount(), 4);
  EXPECT_TRUE(cursor_.Bof());
  EXPECT_EQ(ForwardRanks(), (std::vector<std::int32_t>{50, 30, 10, 60}));
  EXPECT_TRUE(cursor_.Eof());

  std::vector<std::int32_t> slots;
  Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
  cursor_.SetToEnd();
  while (cursor_.GetPriorRecord(record) == 0) {
    slots.push_back(cursor_.GetPhysicalRecordNumber());
    EXPECT_EQ(cursor_.GetRecordNumber(), 0);  // no rank in natural order
  }
  EXPECT_EQ(slots, (std::vector<std::int32_t>{6, 5, 3, 1}));
  EXPECT_TRUE(cursor_.Bof());
}

TEST_F(NaturalOrderTest, MoveByKeepsTheRecordAndSetsTheCrackWhenTooFew) {
  struct Case {
    const char* name;
    std::int32_t start_number;  // the n-th visible record
    std::int32_t move;
    std::int32_t slot;
    bool bof;
    bool eof;
  };
  // The visible slots are 1, 3, 5, 6. Five on from the third finds one more record, slot 6, yet
  // the cursor stays on slot 5 and sets Eof; five back from the second stays on slot 3 and sets
  // Bof. A move that fits, such as two on from slot 1 to slot 5, sets neither.
  const Case cases[] = {
      {"five on from the third of four", 3, 5, 5, false, true},
      {"five back from the second", 2, -5, 3, true, false},
      {"two on from the first", 1, 2, 5, false, false},
      {"one back from the last", 4, -1, 5, false, false},
      {"one on from the last", 4, 1, 6, false, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The record number stays 0 in natural order, so the move reports false although the
    // cursor stands on the n-th record.
    EXPECT_FALSE(cursor_.SetToRecordNumber(row.start_number));
    cursor_.MoveBy(row.move);
    EXPECT_EQ(cursor_.GetPhysicalRecordNumber(), row.slot);
    EXPECT_EQ(cursor_.Bof(), row.bof);
    EXPECT_EQ(cursor_.Eof(), row.eof);
  }
  // A record number past the four visible ones goes to the last record and sets Eof, whereas a
  // MoveBy that is too long stays where it began.
  cursor_.SetToRecordNumber(9);
  EXPECT_EQ(cursor_.GetPhysicalRecordNumber(), 6);
  EXPECT_TRUE(cursor_.Eof());
}

TEST_F(NaturalOrderTest, BookmarksArePhysicalRecordNumbers) {
  cursor_.SetToRecordNumber(2);
  // Filled with 0xEE so that the comparison also shows that all 4 bytes were written.
  Bytes bookmark(4, 0xEE);
  cursor_.GetBookmark(bookmark);
  EXPECT_EQ(bookmark, Bookmark(3));

  struct Case {
    const char* name;
    std::int32_t bookmark;
    bool found;
    std::int32_t slot;
  };
  // The cursor lands on the first visible slot at or after the bookmark, or on the last one if
  // there is none: 4 gives 5, 0 gives 1 and 99 gives 6. The result is true just for an exact hit,
  // and clamping sets neither Bof nor Eof.
  const Case cases[] = {
      {"a live record", 5, true, 5},
      {"a deleted record lands on the next", 4, false, 5},
      {"below the first slot is clamped to it", 0, false, 1},
      {"past the last slot is clamped to it", 99, false, 6},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(cursor_.SetToBookmark(Bookmark(row.bookmark), false), row.found);
    EXPECT_EQ(cursor_.GetPhysicalRecordNumber(), row.slot);
    EXPECT_FALSE(cursor_.Bof() || cursor_.Eof());
  }
  EXPECT_TRUE(cursor_.SetToBookmark(Bookmark(4), true));  // the result ignored

  EXPECT_EQ(cursor_.CompareBookmarks(Bookmark(3), Bookmark(5)), -1);
  EXPECT_EQ(cursor_.CompareBookmarks(Bookmark(5), Bookmark(3)), 1);
  // The table has no slot 300, so comparing must not depend on the records being there.
  EXPECT_EQ(cursor_.CompareBookmarks(Bookmark(300), Bookmark(300)), 0);
  EXPECT_EQ(CodeOf([&] { cursor_.SetToBookmark(Bytes(3, 0), false); }), LEDRA_HEADERCORRUPT);
}

TEST_F(NaturalOrderTest, AFilterLeavesOnlyPassingRecordsInView) {
  // Ranks 50, 30 and 60 pass, in slots 1, 3 and 6. Slot 5 has rank 10, so its bookmark moves on to
  // slot 6, as that of a deleted record would.
  cursor_.SetFilterHooks(std::make_unique<PredicateHooks>(
      [this](std::span<const std::uint8_t> record) { return Rank(record) >= 30; }));
  EXPECT_EQ(ForwardRanks(), (std::vector<std::int32_t>{50, 30, 60}));
  EXPECT_EQ(cursor_.GetRecordCount(), 3);
  EXPECT_FALSE(cursor_.SetToBookmark(Bookmark(5), false));  // filtered out: the next passing
  EXPECT_EQ(cursor_.GetPhysicalRecordNumber(), 6);

  cursor_.SetFilterHooks(std::make_unique<PredicateHooks>(
      [](std::span<const std::uint8_t>) { return false; }));
  EXPECT_TRUE(ForwardRanks().empty());
  EXPECT_EQ(cursor_.GetRecordCount(), 0);
  // With nothing in view the cursor is at both ends at once.
  EXPECT_TRUE(cursor_.Bof() && cursor_.Eof());
}

TEST_F(NaturalOrderTest, SwitchingOrdersStartsAtTheBeginningOfTheNewOrder) {
  // Moves off the beginning first, so that Bof after the switch is the work of SetIndexNumber.
  cursor_.SetToBookmark(Bookmark(3), false);
  cursor_.SetIndexNumber(kByRank);
  EXPECT_FALSE(cursor_.InNaturalOrder());
  EXPECT_TRUE(cursor_.Bof());
  EXPECT_EQ(ForwardRanks(), (std::vector<std::int32_t>{10, 30, 50, 60}));
  EXPECT_EQ(cursor_.GetKeySize(), 9);

  cursor_.SetIndexNumber(TDataCursor::kNoIndex);
  // ForwardRanks had left the cursor at the end, so Bof here again comes from the switch.
  EXPECT_TRUE(cursor_.Bof());
  EXPECT_EQ(cursor_.GetKeySize(), 4);
  EXPECT_EQ(ForwardRanks(), (std::vector<std::int32_t>{50, 30, 10, 60}));
}

TEST_F(NaturalOrderTest, WritesKeepTheViewAndThePositionInStep) {
  // The append reuses a freed slot and the cursor stands on it.
  Bytes record = NewRecord(70);
  cursor_.AppendRecord(record, true, true, false, false, false);
  const std::int32_t appended = cursor_.GetPhysicalRecordNumber();
  // Slots 2 and 4 are the freed ones and 7 is the next after the last. The rest of the test does
  // not depend on which is taken.
  EXPECT_TRUE(appended == 2 || appended == 4 || appended == 7) << appended;
  EXPECT_EQ(Rank(cursor_.CurrentRecord()), 70);
  EXPECT_EQ(cursor_.GetRecordCount(), 5);

  // Deleting the current record moves on to the next one in slot order.
  ASSERT_TRUE(cursor_.SetToBookmark(Bookmark(3), false));
  Bytes current(static_cast<std::size_t>(cursor_.GetRecordSize()));
  ASSERT_EQ(cursor_.GetCurrentRecord(current, false), 0);
  cursor_.DeleteRecord(current, true);
  // The next slot is 4 if the append took it and 5 otherwise, so the check asks just for a slot
  // after 3. The count goes from 5 back to 4.
  EXPECT_GT(cursor_.GetPhysicalRecordNumber(), 3);
  EXPECT_EQ(cursor_.GetRecordCount(), 4);
}

}  // namespace natural_order_test
}  // namespace dbe
