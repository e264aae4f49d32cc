// A move under a lock that outlasts it (a read batch's, or an exclusive open) leaves its record
// unread until its bytes are asked for; whatever could change the record first (a second
// cursor's open, a rollback, the lock's release) has it read before, so the bytes asked for are
// always those of the record the move found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dbengine/core/cursor/cursor_read_scope.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "disk_directory_fixture.h"
#include "helper_process.h"
#include "shared_read_table.h"

namespace dbe {
namespace {

namespace sr = shared_read;

constexpr std::int32_t kRows = 40;
constexpr std::int32_t kNoteField = 3;

class DeferredRecordLoadTest : public DiskDirectoryTest {
 protected:
  DeferredRecordLoadTest() {
    engine_.MaxReadLockCount = 1;  // a batch keeps its lock for the whole table
    sr::CreateTable(directory_);
    TDataCursor writer(directory_);
    writer.Open(sr::kTableName, false);
    // Ranks run against the ids, so the rank order walks the slots backwards.
    for (std::int32_t id = 1; id <= kRows; ++id) sr::Append(writer, id, RowOf(id));
  }

  static sr::TRow RowOf(std::int32_t id) {
    return {kRows + 1 - id, "note" + std::to_string(id),
            sr::Body(600, static_cast<std::uint8_t>(id))};
  }

  // Opens the cursor on the rank order with an empty record cache.
  void OpenByRank(bool exclusive) {
    cursor_.Open(sr::kTableName, exclusive);
    cursor_.SetIndexNumber(sr::kByRank);
    cursor_.Table()->DataFile().ClearBuffers();
    reads_at_open_ = cursor_.Table()->DataFile().AreaGeneration();
  }

  std::string NoteOf(std::span<const std::uint8_t> record) {
    std::vector<std::uint8_t> value(64, 0);
    if (cursor_.GetField(kNoteField, record, value)) return "<null>";
    return reinterpret_cast<const char*>(value.data());
  }
  std::string NoteOfCurrent() { return NoteOf(cursor_.CurrentRecord()); }

  // True once the cursor has read records from the data file since it opened (a read takes
  // them into the file's read area; none is loaded into the cache).
  bool ReadRecords() const {
    return cursor_.Table()->DataFile().AreaGeneration() != reads_at_open_;
  }

  TDataCursor cursor_{directory_};
  std::uint64_t reads_at_open_ = 0;
};

TEST_F(DeferredRecordLoadTest, AWalkUnderAHeldLockReadsRecordsOnlyWhenAsked) {
  const struct {
    const char* name;
    bool exclusive;
    bool batch;
    bool reads_records;
  } cases[] = {
      {"shared, in a read batch", false, true, false},
      {"exclusive", true, false, false},
      {"shared, outside a batch", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenByRank(c.exclusive);
    {
      std::optional<TReadBatch> batch;
      if (c.batch) batch.emplace(cursor_);
      std::int32_t rows = 0;
      for (std::int32_t i = 0; i < kRows / 2; ++i) rows += cursor_.GetNextRecord() == 0 ? 1 : 0;
      EXPECT_EQ(rows, kRows / 2);
      EXPECT_EQ(ReadRecords(), c.reads_records);
      // Rank kRows / 2 belongs to id kRows / 2 + 1.
      EXPECT_EQ(NoteOfCurrent(), "note" + std::to_string(kRows / 2 + 1));
      EXPECT_TRUE(ReadRecords());
      std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor_.GetRecordSize()));
      ASSERT_EQ(cursor_.GetNextRecord(record), 0);
      EXPECT_EQ(NoteOf(record), "note" + std::to_string(kRows / 2));
    }
    cursor_.Close();
  }
}

TEST_F(DeferredRecordLoadTest, AStepUnderAHeldLockCopiesTheRecordAsAReadOne) {
  // The records as a walk that reads each one gives them (shared, no batch).
  std::vector<std::vector<std::uint8_t>> expected;
  OpenByRank(false);
  while (cursor_.GetNextRecord() == 0) expected.push_back(cursor_.CurrentRecord());
  cursor_.Close();
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kRows));
  const std::size_t size = expected.front().size();
  const struct {
    const char* name;
    std::size_t buffer_size;
  } cases[] = {
      {"the record's size", size},
      {"longer: zeros past the record", size + 24},
      {"shorter: the record cut", size - 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenByRank(true);
    std::vector<std::uint8_t> record(c.buffer_size);
    for (std::size_t row = 0; row < expected.size(); ++row) {
      std::fill(record.begin(), record.end(), std::uint8_t{0xEE});
      ASSERT_EQ(cursor_.GetNextRecord(record), 0);
      std::vector<std::uint8_t> wanted = expected[row];
      wanted.resize(c.buffer_size, 0);
      ASSERT_EQ(record, wanted) << "row " << row;
      ASSERT_EQ(cursor_.CurrentRecord(), expected[row]) << "row " << row;
    }
    std::fill(record.begin(), record.end(), std::uint8_t{0xEE});
    EXPECT_EQ(cursor_.GetNextRecord(record), TDataCursor::kAtEnd);
    EXPECT_EQ(record, std::vector<std::uint8_t>(c.buffer_size, 0));
    cursor_.Close();
  }
}

TEST_F(DeferredRecordLoadTest, WhatCouldChangeTheRecordHasItReadFirst) {
  const struct {
    const char* name;
    const char* note;  // the first record's, as the move finds it
    std::function<void(TDataDirectory&)> change;
  } cases[] = {
      {"a second cursor opens and rewrites it", "note1",
       [](TDataDirectory& directory) {
         TDataCursor other(directory);
         other.Open(sr::kTableName, false);
         sr::Modify(other, 1, {kRows, "changed", sr::Body(600, 1)});
       }},
      {"a second cursor opens and deletes it", "changed",
       [](TDataDirectory& directory) {
         TDataCursor other(directory);
         other.Open(sr::kTableName, false);
         other.SetIndexNumber(0);
         std::vector<std::uint8_t> record(static_cast<std::size_t>(other.GetRecordSize()));
         ASSERT_EQ(other.GetNextRecord(record), 0);
         other.DeleteRecord(record, false);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenByRank(false);
    {
      const TReadBatch batch(cursor_);
      cursor_.SetToEnd();
      ASSERT_EQ(cursor_.GetPriorRecord(), 0);  // rank kRows: id 1, the first slot
      c.change(directory_);
      EXPECT_EQ(NoteOfCurrent(), c.note);
    }
    cursor_.Close();
  }
}

TEST_F(DeferredRecordLoadTest, ARollbackHasTheRecordReadFirst) {
  cursor_.Open(sr::kTableName, true);
  cursor_.SetIndexNumber(0);
  directory_.StartTransaction(false, {sr::kTableName});
  sr::Append(cursor_, kRows + 1, {0, "appended", sr::Body(600, 9)});
  cursor_.SetToEnd();
  ASSERT_EQ(cursor_.GetPriorRecord(), 0);
  directory_.RollbackTransaction(false);
  EXPECT_EQ(NoteOfCurrent(), "appended");  // what the move found, as before the rollback
}

TEST_F(DeferredRecordLoadTest, TheBatchsEndReadsTheRecordBeforeAnotherProcessWrites) {
  cursor_.Open(sr::kTableName, false);
  cursor_.SetIndexNumber(0);
  testing_support::HelperProcess helper;
  ASSERT_EQ(helper.Ask("dir " + dir_.str() + "/"), "ok 0");
  ASSERT_EQ(helper.Ask("sopen " + dir_.str() + "/"), "ok");
  {
    const TReadBatch batch(cursor_);
    cursor_.SetToBegin();
    ASSERT_EQ(cursor_.GetNextRecord(), 0);  // id 1
  }
  ASSERT_EQ(helper.Ask("smodify 1 " + std::to_string(kRows) + " 600 1 changed"), "ok");
  EXPECT_EQ(NoteOfCurrent(), "note1");
  cursor_.Refresh();
  EXPECT_EQ(NoteOfCurrent(), "changed");
  helper.Quit();
}

}  // namespace
}  // namespace dbe
