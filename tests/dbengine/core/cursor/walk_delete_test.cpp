// Deletes made by a walk whose record reads are put off (the table's only cursor, under an
// exclusive open or a read batch's held lock): each delete takes its keys from the stored
// record, never read into the cursor. The walk must come out as one that reads every record:
// after each delete the cursor stands on the next row of a model of the table, with the count,
// record number and current record in step, and at the end every index verifies and holds
// exactly the model's rows, in the walk's order and the group index's, also through caches of
// one buffer, inside a transaction and over an index that orders the ids from the highest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clips_test_table.h"
#include "dbengine/core/cursor/cursor_read_scope.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/values/value_bytes.h"
#include "disk_directory_fixture.h"

namespace dbe {
namespace walk_delete_test {

using Bytes = std::vector<std::uint8_t>;
namespace ct = clips_test_table;

constexpr std::int32_t kRows = 900;
constexpr std::int32_t kGroups = 7;

struct TCase {
  const char* name;
  bool exclusive;     // else a read batch holds the lock
  bool transaction;
  bool descending;    // the walked primary index orders the ids from the highest
  std::int32_t cache; // record and index buffers the caches hold
  std::int32_t keep_every;  // of the rows the walk meets, every n-th stays (0: none)
};

class WalkDeleteTest : public DiskDirectoryTest {
 protected:
  // A table of its own for each case, in a folder of its own.
  void CreateTable(const std::string& folder, bool descending) {
    std::filesystem::create_directories(dir_ / folder);
    case_directory_ = std::make_unique<TDataDirectory>(session_, (dir_ / folder) + "/", folder);
    rows_.clear();
    TTableDefinition definition = ct::Definition(true);
    definition.PrimaryIndex.DescendingFields[0] = descending;
    TDataCursor creator(*case_directory_);
    creator.SetTableName("Clips");
    creator.Exclusive = true;
    creator.CreateTable(definition, false, false);
    TDataCursor writer(*case_directory_);
    writer.Open("Clips", false);
    for (std::int32_t id = 1; id <= kRows; ++id) {
      Bytes record = ct::Record(writer, id, GroupOf(id), "row " + std::to_string(id));
      writer.AppendRecord(record, false, true, false, false, false);
      rows_[id] = GroupOf(id);
    }
  }
  static std::int32_t GroupOf(std::int32_t id) { return (id * 3) % kGroups; }

  std::int32_t IntOf(TDataCursor& cursor, const Bytes& record, std::int32_t field) {
    Bytes value(4, 0);
    EXPECT_FALSE(cursor.GetField(field, record, value));
    return ReadInt32LE(std::span(value).first(4));
  }

  // The model's ids in the walk's order.
  std::vector<std::int32_t> WalkOrder(bool descending) const {
    std::vector<std::int32_t> ids;
    for (const auto& [id, group] : rows_) ids.push_back(id);
    if (descending) std::reverse(ids.begin(), ids.end());
    return ids;
  }

  // Walks the whole table, deleting the rows a case does not keep; after each delete the
  // cursor must stand where a walk that read every record would.
  void WalkAndDelete(TDataCursor& cursor, const TCase& c) {
    const std::vector<std::int32_t> order = WalkOrder(c.descending);
    Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    cursor.SetToBegin();
    std::size_t at = 0;     // the model's row the cursor stands on
    std::int32_t met = 0;
    std::int32_t kept = 0;  // rows kept before the cursor's
    bool on_row = cursor.GetNextRecord(record) == 0;
    while (on_row) {
      ASSERT_LT(at, order.size());
      ++met;
      const bool keep = c.keep_every != 0 && met % c.keep_every == 0;
      if (keep) {
        ++kept;
        ++at;
        on_row = cursor.GetNextRecord(record) == 0;
        ASSERT_EQ(on_row, at < order.size());
        if (on_row) {
          ASSERT_EQ(IntOf(cursor, record, ct::kId), order[at]);
        }
        continue;
      }
      const std::int32_t id = order[at];
      cursor.DeleteRecord({}, false);
      rows_.erase(id);
      ++at;
      const std::string after = "after the delete of " + std::to_string(id);
      ASSERT_EQ(cursor.GetRecordCount(), static_cast<std::int32_t>(rows_.size())) << after;
      if (at == order.size()) {
        ASSERT_TRUE(cursor.Eof()) << after;
        break;
      }
      // On the next row's key, numbered after the rows kept.
      ASSERT_FALSE(cursor.Eof()) << after;
      ASSERT_FALSE(cursor.Bof()) << after;
      ASSERT_EQ(cursor.GetRecordNumber(), kept + 1) << after;
      Bytes mark(static_cast<std::size_t>(cursor.GetKeySize()));
      Bytes expected_mark(mark.size());
      cursor.GetBookmark(mark);
      cursor.BuildKey(ct::Record(cursor, order[at], 0, ""), expected_mark);
      ASSERT_EQ(mark, expected_mark) << after;
      // Now and then the walk reads the record it stands on (the next delete then takes the
      // way of a read record): as a move would read it.
      if (met % 5 == 0) {
        const Bytes& current = cursor.CurrentRecord();
        ASSERT_EQ(IntOf(cursor, current, ct::kId), order[at]) << after;
        ASSERT_EQ(IntOf(cursor, current, ct::kGroup), GroupOf(order[at])) << after;
        ASSERT_EQ(cursor.GetCurrentRecord(record, false), 0) << after;
        ASSERT_EQ(record, current) << after;
      }
    }
  }

  // Both indexes verify and hold exactly the model's rows, in order, for a fresh cursor.
  void ExpectModel(bool descending) {
    TDataCursor reader(*case_directory_);
    reader.Open("Clips", false);
    ASSERT_EQ(reader.GetTableRecordCount(), static_cast<std::int32_t>(rows_.size()));
    std::vector<std::pair<std::int32_t, std::int32_t>> by_group;
    for (const auto& [id, group] : rows_) by_group.emplace_back(group, id);
    std::sort(by_group.begin(), by_group.end());
    for (const std::int32_t index : {0, 1}) {
      SCOPED_TRACE("index " + std::to_string(index));
      reader.SetIndexNumber(index);
      TIndexFile& index_file = reader.Table()->IndexFile();
      if (!rows_.empty()) {
        ASSERT_TRUE(reader.VerifyIndexPage(index_file.GetRootPage(index), nullptr,
                                           static_cast<std::int32_t>(rows_.size())));
      } else {
        ASSERT_EQ(index_file.GetRootPage(index), 0);
      }
      std::vector<std::int32_t> ids;
      Bytes record(static_cast<std::size_t>(reader.GetRecordSize()));
      Bytes key(static_cast<std::size_t>(reader.GetKeySize()));
      while (reader.GetNextRecord(record) == 0) {
        reader.BuildKey(record, key);
        ASSERT_TRUE(reader.VerifyKeyEntry(key.data(), reader.GetPhysicalRecordNumber()));
        ids.push_back(IntOf(reader, record, ct::kId));
      }
      std::vector<std::int32_t> expected;
      if (index == 0) {
        expected = WalkOrder(descending);
      } else {
        for (const auto& [group, id] : by_group) expected.push_back(id);
      }
      ASSERT_EQ(ids, expected);
    }
  }

  std::unique_ptr<TDataDirectory> case_directory_;
  std::map<std::int32_t, std::int32_t> rows_;  // id -> group
};

TEST_F(WalkDeleteTest, AWalkThatDeletesWithoutReadingStandsOnEachNextRowAndKeepsTheIndexes) {
  const TCase cases[] = {
      {"exclusive, every row", true, false, false, 8192, 0},
      {"exclusive, every third row kept", true, false, false, 8192, 3},
      {"exclusive, descending", true, false, true, 8192, 4},
      {"exclusive, caches of one buffer", true, false, false, 1, 5},
      {"read batch in a transaction, every row", false, true, false, 8192, 0},
      {"read batch in a transaction, every second row kept", false, true, false, 8192, 2},
      {"read batch in a transaction, descending", false, true, true, 8192, 3},
      {"read batch in a transaction, caches of one buffer", false, true, false, 1, 0},
      {"read batch, each delete its own write", false, false, false, 8192, 3},
  };
  int number = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.MaxDataBufferCount = engine_.MaxIndexBufferCount = 8192;
    engine_.MaxReadLockCount = 1;  // a batch keeps its lock for the whole table
    CreateTable("case" + std::to_string(++number), c.descending);
    engine_.MaxDataBufferCount = engine_.MaxIndexBufferCount = c.cache;
    {
      TDataCursor cursor(*case_directory_);
      cursor.Open("Clips", c.exclusive);
      cursor.SetIndexNumber(0);
      if (c.transaction) case_directory_->StartTransaction(false);
      {
        std::optional<TReadBatch> batch;
        if (!c.exclusive) batch.emplace(cursor);
        ASSERT_NO_FATAL_FAILURE(WalkAndDelete(cursor, c));
        // With every row deleted no read waits: the table keeps no call into the cursor,
        // which would outlive it.
        ASSERT_TRUE(cursor.Eof());
        if (rows_.empty()) {
          EXPECT_FALSE(cursor.Table()->DeferredRecordLoad);
        }
      }
      if (c.transaction) case_directory_->CommitTransaction(false, true, false);
      cursor.FlushBuffers(true, false, true, true, false);
    }
    engine_.MaxDataBufferCount = engine_.MaxIndexBufferCount = 8192;
    ASSERT_NO_FATAL_FAILURE(ExpectModel(c.descending));
  }
}

// The walk's count after a delete carries on the one before only while nothing else changed
// the index: appends between two of the walk's deletes, and a rollback of its deletes, are
// counted again.
TEST_F(WalkDeleteTest, ChangesBetweenTheWalksDeletesAreCounted) {
  CreateTable("between", false);
  {
    TDataCursor cursor(*case_directory_);
    cursor.Open("Clips", true);
    cursor.SetIndexNumber(0);
    Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    Bytes mark(static_cast<std::size_t>(cursor.GetKeySize()));
    Bytes expected_mark(mark.size());
    // Deletes the row the cursor stands on, the model's first, without reading it.
    const auto delete_first = [&](const std::string& after) {
      const std::int32_t id = rows_.begin()->first;
      cursor.GetBookmark(mark);
      cursor.BuildKey(ct::Record(cursor, id, 0, ""), expected_mark);
      ASSERT_EQ(mark, expected_mark) << after;
      cursor.DeleteRecord({}, false);
      rows_.erase(id);
      ASSERT_EQ(cursor.GetRecordCount(), static_cast<std::int32_t>(rows_.size())) << after;
      ASSERT_EQ(cursor.GetRecordNumber(), 1) << after;
    };
    std::int32_t next_id = kRows + 1;
    case_directory_->StartTransaction(false);
    cursor.SetToBegin();
    ASSERT_EQ(cursor.GetNextRecord(record), 0);
    for (std::int32_t n = 0; n < 60; ++n) {
      ASSERT_NO_FATAL_FAILURE(delete_first("step " + std::to_string(n)));
      // An append past the walk's next row, which stays where it is.
      if (n % 3 == 0) {
        Bytes added = ct::Record(cursor, next_id, GroupOf(next_id), "added");
        cursor.AppendRecord(added, false, true, false, false, false);
        rows_[next_id] = GroupOf(next_id);
        ++next_id;
      }
    }
    // The rows of the transaction come back as they were, and the walk starts again.
    case_directory_->RollbackTransaction(false);
    rows_.clear();
    for (std::int32_t id = 1; id <= kRows; ++id) rows_[id] = GroupOf(id);
    cursor.SetToBegin();
    ASSERT_EQ(cursor.GetNextRecord(record), 0);
    for (std::int32_t n = 0; n < 5; ++n) {
      ASSERT_NO_FATAL_FAILURE(delete_first("after the rollback, step " + std::to_string(n)));
    }
    cursor.FlushBuffers(true, false, true, true, false);
  }
  ASSERT_NO_FATAL_FAILURE(ExpectModel(false));
}

}  // namespace walk_delete_test
}  // namespace dbe
