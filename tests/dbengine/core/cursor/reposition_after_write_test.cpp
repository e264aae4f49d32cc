// Where a cursor stands after its own writes. A delete, an append or a modify by the walker is
// followed by the cursor's own settling; a twin cursor in lockstep with it takes the full way
// instead (the table's state taken again, then a seek by key), and from then on both must show
// the same: cracks, record number and count, bookmark, current record, and the next or prior
// read. Random writes by the walker and by a third cursor, with and without a range set.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "clips_test_table.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/values/value_bytes.h"
#include "disk_directory_fixture.h"

namespace dbe {
namespace reposition_after_write_test {

using Bytes = std::vector<std::uint8_t>;

using clips_test_table::kId;
constexpr std::int32_t kRows = 1200;
constexpr std::int32_t kSteps = 2500;

class RepositionAfterWriteTest : public DiskDirectoryTest {
 protected:
  // Ids 2, 4, ... so that appends can fall between them; a second index (by group) takes a key
  // change of its own at every write, as a table with more than one index does. With
  // descending, the walked primary index orders the ids from the highest.
  void CreateTable(bool descending = false, std::int32_t rows = kRows,
                   const std::string& name = "Clips") {
    TTableDefinition definition = clips_test_table::Definition(true);
    definition.PrimaryIndex.DescendingFields[0] = descending;
    {
      TDataCursor creator(directory_);
      creator.SetTableName(name);
      creator.Exclusive = true;
      creator.CreateTable(definition, false, false);
    }
    walker_ = std::make_unique<TDataCursor>(directory_);
    twin_ = std::make_unique<TDataCursor>(directory_);
    other_ = std::make_unique<TDataCursor>(directory_);
    for (TDataCursor* cursor : {walker_.get(), twin_.get(), other_.get()}) {
      cursor->Open(name, false);
    }
    ids_.clear();
    for (std::int32_t id = 2; id <= 2 * rows; id += 2) {
      Bytes record = Record(id, id % 50);
      other_->AppendRecord(record, false, true, false, false, false);
      ids_.insert(id);
    }
    for (TDataCursor* cursor : {walker_.get(), twin_.get(), other_.get()}) {
      cursor->SetIndexNumber(0);
    }
  }

  Bytes Record(std::int32_t id, std::int32_t group) {
    return clips_test_table::Record(*walker_, id, group,
                                    "row " + std::to_string(id) + " of " + std::to_string(group));
  }
  std::int32_t IdOf(const Bytes& record) {
    Bytes value(4, 0);
    walker_->GetField(kId, record, value);
    return ReadInt32LE(std::span(value).first(4));
  }
  std::int32_t AnyId(std::mt19937& random) {
    auto at = ids_.begin();
    std::advance(at, std::uniform_int_distribution<std::size_t>(0, ids_.size() - 1)(random));
    return *at;
  }
  std::int32_t FreeId(std::mt19937& random) {
    for (;;) {
      const std::int32_t id = std::uniform_int_distribution<std::int32_t>(1, 2 * kRows + 50)(random);
      if (!ids_.contains(id)) return id;
    }
  }
  bool OnRecord(TDataCursor& cursor) {
    return !cursor.Bof() && !cursor.Eof() && cursor.GetPhysicalRecordNumber() != 0;
  }

  // The twin takes the full way to where the walker's settling should have put it: the table's
  // state taken again and the position sought by key (the written record's with reposition).
  void SettleTwin(const Bytes* written) {
    twin_->ResetState();
    if (written != nullptr) {
      // The written record's key, as the third cursor (no range) finds it; outside the twin's
      // range its bookmark stands on the nearest key there.
      Bytes found(static_cast<std::size_t>(other_->GetRecordSize()));
      ASSERT_TRUE(other_->FindKey(false, *written, 0, false, 0, found));
      Bytes mark(static_cast<std::size_t>(other_->GetKeySize()));
      other_->GetBookmark(mark);
      twin_->SetToBookmark(mark, false);
    }
  }

  void ExpectSame(const std::string& after) {
    SCOPED_TRACE(after);
    ASSERT_EQ(walker_->Bof(), twin_->Bof());
    ASSERT_EQ(walker_->Eof(), twin_->Eof());
    ASSERT_EQ(walker_->GetRecordCount(), twin_->GetRecordCount());
    ASSERT_EQ(walker_->GetRecordNumber(), twin_->GetRecordNumber());
    ASSERT_EQ(walker_->GetPhysicalRecordNumber(), twin_->GetPhysicalRecordNumber());
    Bytes mark(static_cast<std::size_t>(walker_->GetKeySize()));
    Bytes twin_mark(mark.size());
    walker_->GetBookmark(mark);
    twin_->GetBookmark(twin_mark);
    ASSERT_EQ(mark, twin_mark);
    ASSERT_EQ(walker_->CurrentRecord(), twin_->CurrentRecord());
  }

  // Both read on the same way; the codes and records read must agree.
  void ReadBoth(bool forward, const std::string& after) {
    Bytes mine(static_cast<std::size_t>(walker_->GetRecordSize()));
    Bytes theirs(mine.size());
    const TErrorCode code = forward ? walker_->GetNextRecord(mine) : walker_->GetPriorRecord(mine);
    const TErrorCode twin_code =
        forward ? twin_->GetNextRecord(theirs) : twin_->GetPriorRecord(theirs);
    ASSERT_EQ(code, twin_code) << after;
    ASSERT_EQ(mine, theirs) << after;
    ExpectSame(after + (forward ? ", then next" : ", then prior"));
  }

  // Random steps: the walker's own writes (each followed by the twin's full way), another
  // cursor's writes, and reads by both; every write is checked with a read after it.
  void RunSteps(std::uint32_t seed, std::int32_t& own_deletes) {
    std::mt19937 random(seed);
    walker_->SetToBegin();
    twin_->SetToBegin();
    ReadBoth(true, "the first read");
    for (std::int32_t step = 0; step < kSteps; ++step) {
      const std::string at = "step " + std::to_string(step);
      const int kind = std::uniform_int_distribution<int>(0, 9)(random);
      const bool reposition = std::uniform_int_distribution<int>(0, 1)(random) == 1;
      if (kind <= 2 && OnRecord(*walker_)) {
        Bytes record = walker_->CurrentRecord();
        const std::int32_t id = IdOf(record);
        walker_->DeleteRecord(record, false);
        ids_.erase(id);
        ++own_deletes;
        ASSERT_NO_FATAL_FAILURE(SettleTwin(nullptr));
        ASSERT_NO_FATAL_FAILURE(ExpectSame(at + ": own delete of " + std::to_string(id)));
      } else if (kind == 3 && OnRecord(*walker_)) {
        const std::int32_t id = IdOf(walker_->CurrentRecord());
        // Half the modifies move the record's key, half keep it.
        const bool move = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        const std::int32_t new_id = move ? FreeId(random) : id;
        Bytes record = Record(new_id, step % 50);
        walker_->ModifyRecord(record, true, reposition, false);
        ids_.erase(id);
        ids_.insert(new_id);
        ASSERT_NO_FATAL_FAILURE(SettleTwin(reposition ? &record : nullptr));
        ASSERT_NO_FATAL_FAILURE(ExpectSame(at + ": own modify of " + std::to_string(id)));
      } else if (kind == 4) {
        const std::int32_t id = FreeId(random);
        Bytes record = Record(id, step % 50);
        walker_->AppendRecord(record, reposition, true, false, false, false);
        ids_.insert(id);
        ASSERT_NO_FATAL_FAILURE(SettleTwin(reposition ? &record : nullptr));
        ASSERT_NO_FATAL_FAILURE(ExpectSame(at + ": own append of " + std::to_string(id)));
      } else if (kind == 5 && ids_.size() > 10) {
        // Another cursor's write (never to the walker's record): both find it on their next
        // move.
        const std::int32_t id = AnyId(random);
        if (OnRecord(*walker_) && IdOf(walker_->CurrentRecord()) == id) continue;
        Bytes found(static_cast<std::size_t>(other_->GetRecordSize()));
        Bytes record = Record(id, 0);
        ASSERT_TRUE(other_->FindKey(false, record, 0, false, 0, found));
        if (step % 2 == 0) {
          other_->DeleteRecord(found, false);
          ids_.erase(id);
        } else {
          const std::int32_t new_id = FreeId(random);
          Bytes moved = Record(new_id, 3);
          other_->AppendRecord(moved, false, true, false, false, false);
          ids_.insert(new_id);
        }
        continue;
      } else if (kind >= 8) {
        // Now and then a jump, so that the walk covers the whole table.
        const std::int32_t id = AnyId(random);
        Bytes record = Record(id, 0);
        Bytes found(record.size());
        const bool seen = walker_->FindKey(false, record, 0, true, 0, found);
        ASSERT_EQ(twin_->FindKey(false, record, 0, true, 0, found), seen);
      }
      ASSERT_NO_FATAL_FAILURE(ReadBoth(kind % 2 == 0 || kind == 9, at));
    }
  }

  std::unique_ptr<TDataCursor> walker_;
  std::unique_ptr<TDataCursor> twin_;
  std::unique_ptr<TDataCursor> other_;
  std::set<std::int32_t> ids_;
};

TEST_F(RepositionAfterWriteTest, OwnWritesLeaveTheCursorWhereTheFullWayWould) {
  CreateTable();
  std::int32_t own_deletes = 0;
  ASSERT_NO_FATAL_FAILURE(RunSteps(20261216, own_deletes));
  EXPECT_GT(own_deletes, 100);
  EXPECT_EQ(walker_->GetRecordCount(), static_cast<std::int32_t>(ids_.size()));
}

// The same over an index that orders its keys from the highest: the next key after a removed
// one lies below it.
TEST_F(RepositionAfterWriteTest, OwnWritesOnADescendingIndexLeaveTheCursorWhereTheFullWayWould) {
  CreateTable(true);
  Bytes first(static_cast<std::size_t>(walker_->GetRecordSize()));
  walker_->SetToBegin();
  ASSERT_EQ(walker_->GetNextRecord(first), 0);
  ASSERT_EQ(IdOf(first), *ids_.rbegin());
  std::int32_t own_deletes = 0;
  ASSERT_NO_FATAL_FAILURE(RunSteps(41, own_deletes));
  EXPECT_GT(own_deletes, 100);
  EXPECT_EQ(walker_->GetRecordCount(), static_cast<std::int32_t>(ids_.size()));
}

// With a range set on both, the record numbers count from the range's first key and the writes
// move keys into and out of it.
TEST_F(RepositionAfterWriteTest, OwnWritesInARangeLeaveTheCursorWhereTheFullWayWould) {
  CreateTable();
  const Bytes start = Record(600, 0);
  const Bytes end = Record(1800, 0);
  walker_->SetRange(false, start, 1, end, 1);
  twin_->SetRange(false, start, 1, end, 1);
  std::int32_t own_deletes = 0;
  ASSERT_NO_FATAL_FAILURE(RunSteps(7, own_deletes));
  EXPECT_GT(own_deletes, 50);
}

// Inside a transaction, deletes of the last row and then of row after row from the first, as a
// DELETE statement's walk makes them: the cursor stands past the end on the new last row, then
// on each next row, down to the last row's delete leaving nothing.
TEST_F(RepositionAfterWriteTest, DeletingRowAfterRowStandsOnEachNextRow) {
  CreateTable();
  directory_.StartTransaction(false);
  // The last row's delete leaves the cursor past the end, on the new last row.
  for (std::int32_t n = 0; n < 20; ++n) {
    walker_->SetToEnd();
    twin_->SetToEnd();
    ASSERT_NO_FATAL_FAILURE(ReadBoth(false, "the last row"));
    Bytes record = walker_->CurrentRecord();
    ASSERT_EQ(IdOf(record), *ids_.rbegin());
    walker_->DeleteRecord(record, false);
    ids_.erase(std::prev(ids_.end()));
    ASSERT_NO_FATAL_FAILURE(SettleTwin(nullptr));
    ASSERT_NO_FATAL_FAILURE(ExpectSame("delete of the last row " + std::to_string(n)));
    ASSERT_TRUE(walker_->Eof());
    ASSERT_NO_FATAL_FAILURE(ReadBoth(false, "after the last row's delete"));
  }
  walker_->SetToBegin();
  twin_->SetToBegin();
  ASSERT_NO_FATAL_FAILURE(ReadBoth(true, "the first read"));
  for (std::int32_t n = 0; n < kRows - 21; ++n) {
    Bytes record = walker_->CurrentRecord();
    ASSERT_EQ(IdOf(record), *ids_.begin());
    walker_->DeleteRecord(record, false);
    ids_.erase(ids_.begin());
    ASSERT_NO_FATAL_FAILURE(SettleTwin(nullptr));
    ASSERT_NO_FATAL_FAILURE(ExpectSame("delete " + std::to_string(n)));
    ASSERT_EQ(walker_->GetRecordNumber(), 1);
  }
  // The last one leaves nothing.
  Bytes record = walker_->CurrentRecord();
  walker_->DeleteRecord(record, false);
  ids_.clear();
  ASSERT_NO_FATAL_FAILURE(SettleTwin(nullptr));
  ASSERT_NO_FATAL_FAILURE(ExpectSame("the last delete"));
  EXPECT_EQ(walker_->GetRecordCount(), 0);
  directory_.CommitTransaction(false, true, false);
}

// Appends by a cursor that stands on no record (opened on an empty table, as a statement's
// target on a new table stands, or with a range that holds no key): it stays on none, its record
// cleared, its count one more per row in view, whether its count stood before each append or
// another cursor's writes came between, inside a transaction or not; its first read after them
// finds what the full way finds.
TEST_F(RepositionAfterWriteTest, AppendsByACursorOnNoRecordLeaveItWhereTheFullWayWould) {
  struct Case {
    const char* name;
    bool in_transaction;
    bool other_writes_between;
    bool empty_range;  // a range below every id appended
  };
  const Case cases[] = {
      {"opened on an empty table", false, false, false},
      {"opened on an empty table, in a transaction", true, false, false},
      {"another cursor's writes between", false, true, false},
      {"in a transaction, another cursor's writes between", true, true, false},
      {"a range that holds no key", false, false, true},
      {"a range that holds no key, in a transaction", true, true, true},
  };
  std::int32_t table = 0;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    CreateTable(false, 0, "Clips" + std::to_string(++table));
    for (TDataCursor* cursor : {walker_.get(), twin_.get(), other_.get()}) {
      cursor->SetIndexNumber(0);
    }
    if (row.empty_range) {
      const Bytes start = Record(-20, 0);
      const Bytes end = Record(-10, 0);
      walker_->SetRange(false, start, 1, end, 1);
      twin_->SetRange(false, start, 1, end, 1);
    }
    std::mt19937 random(1216 + static_cast<std::uint32_t>(table));
    if (row.in_transaction) directory_.StartTransaction(false);
    for (std::int32_t n = 0; n < 40; ++n) {
      const std::string at = "append " + std::to_string(n);
      if (row.other_writes_between && n % 3 == 1) {
        Bytes other = Record(FreeId(random), 7);
        other_->AppendRecord(other, false, true, false, false, false);
        ids_.insert(IdOf(other));
      }
      const std::int32_t id = FreeId(random);
      Bytes record = Record(id, n % 50);
      walker_->AppendRecord(record, false, true, false, false, false);
      ids_.insert(id);
      ASSERT_NO_FATAL_FAILURE(SettleTwin(nullptr));
      ASSERT_NO_FATAL_FAILURE(ExpectSame(at));
      ASSERT_EQ(walker_->GetPhysicalRecordNumber(), 0) << at;
      ASSERT_EQ(walker_->CurrentRecord(), Bytes(walker_->CurrentRecord().size(), 0)) << at;
      ASSERT_EQ(walker_->GetRecordCount(),
                row.empty_range ? 0 : static_cast<std::int32_t>(ids_.size()))
          << at;
    }
    ASSERT_NO_FATAL_FAILURE(ReadBoth(true, "the first read after the appends"));
    if (row.in_transaction) directory_.CommitTransaction(false, true, false);
  }
}

}  // namespace reposition_after_write_test
}  // namespace dbe
