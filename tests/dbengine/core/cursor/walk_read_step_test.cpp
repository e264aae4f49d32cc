// A walk's read step in a transaction, as an UPDATE's walk makes it: each row it meets is the row
// as the writes before the step left it (its own, another cursor's ahead of it and behind it, in
// the cache or read ahead from the file), whatever the cache holds, from one record to all.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "clips_test_table.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/values/value_bytes.h"
#include "disk_directory_fixture.h"

namespace dbe {
namespace walk_read_step_test {

using Bytes = std::vector<std::uint8_t>;

using clips_test_table::kGroup;
using clips_test_table::kId;
using clips_test_table::kTitle;

struct TRow {
  std::int32_t Group = 0;
  std::string Title;
  bool operator==(const TRow&) const = default;
};
using Rows = std::map<std::int32_t, TRow>;  // by Id, the walked order

// Cache sizes in bytes: one record, the default's few hundred, every record.
struct TCache {
  const char* Name;
  std::int32_t Bytes;
};
constexpr TCache kCaches[] = {{"a cache of one record", 1},
                              {"the default cache", 32768},
                              {"a cache of every record", 16 << 20}};

class WalkReadStepTest : public DiskDirectoryTest {
 protected:
  // A new table of count rows (each case its own, opened with its cache size), the walker and
  // the other cursor on it, both on the Id index.
  void CreateTable(std::int32_t cache_bytes, std::int32_t count) {
    engine_.MaxDataBufferSize = cache_bytes;
    const std::string name = "Clips" + std::to_string(++tables_);
    rows_.clear();
    const TTableDefinition definition = clips_test_table::Definition(false);
    {
      TDataCursor creator(directory_);
      creator.SetTableName(name);
      creator.Exclusive = true;
      creator.CreateTable(definition, false, false);
    }
    walker_ = std::make_unique<TDataCursor>(directory_);
    other_ = std::make_unique<TDataCursor>(directory_);
    walker_->Open(name, false);
    other_->Open(name, false);
    for (std::int32_t id = 1; id <= count; ++id) {
      Append(*walker_, id, {id % 50, "t" + std::to_string(id)});
    }
    walker_->SetIndexNumber(0);
    other_->SetIndexNumber(0);
  }

  void Append(TDataCursor& cursor, std::int32_t id, const TRow& row) {
    Bytes record = Record(cursor, id, row);
    cursor.AppendRecord(record, false, true, false, false, false);
    rows_[id] = row;
  }
  // The other cursor's write of the row, found by its key.
  void Change(std::int32_t id, const TRow& row) {
    Bytes record = Record(*other_, id, rows_.at(id));
    ASSERT_TRUE(other_->FindKey(false, record, 0, false, 0, record));
    record = Record(*other_, id, row);
    other_->ModifyRecord(record, true, false, false);
    rows_[id] = row;
  }
  void Remove(std::int32_t id) {
    Bytes record = Record(*other_, id, rows_.at(id));
    ASSERT_TRUE(other_->FindKey(false, record, 0, false, 0, record));
    other_->DeleteRecord(record, false);
    rows_.erase(id);
  }

  Bytes Record(TDataCursor& cursor, std::int32_t id, const TRow& row) {
    return clips_test_table::Record(cursor, id, row.Group, row.Title);
  }
  std::tuple<std::int32_t, TRow> Decode(TDataCursor& cursor, const Bytes& record) {
    Bytes value(41, 0);
    TRow row;
    cursor.GetField(kGroup, record, value);
    row.Group = ReadInt32LE(std::span(value).first(4));
    std::fill(value.begin(), value.end(), std::uint8_t{0});
    cursor.GetField(kTitle, record, value);
    row.Title = reinterpret_cast<const char*>(value.data());
    cursor.GetField(kId, record, value);
    return {ReadInt32LE(std::span(value).first(4)), row};
  }

  // Every row by a fresh walk of the walker.
  Rows WalkAll() {
    Rows seen;
    Bytes record(static_cast<std::size_t>(walker_->GetRecordSize()));
    walker_->SetToBegin();
    while (walker_->GetNextRecord(record) == 0) {
      const auto [id, row] = Decode(*walker_, record);
      seen[id] = row;
    }
    return seen;
  }

  std::int32_t tables_ = 0;
  std::unique_ptr<TDataCursor> walker_;
  std::unique_ptr<TDataCursor> other_;
  Rows rows_;
};

// The walk changes each row it meets (its key stays) while another cursor changes rows ahead of
// it, rows behind it, deletes rows ahead and adds rows past the end: each step meets the next
// row in key order as it stands then, none twice, none of the deleted, every added one.
TEST_F(WalkReadStepTest, EachStepMeetsTheNextRowAsTheWritesBeforeItLeftIt) {
  constexpr std::int32_t kCount = 1500;
  for (const TCache& cache : kCaches) {
    SCOPED_TRACE(cache.Name);
    CreateTable(cache.Bytes, kCount);
    directory_.StartTransaction(false);
    Bytes record(static_cast<std::size_t>(walker_->GetRecordSize()));
    walker_->SetToBegin();
    std::vector<std::int32_t> met;
    std::int32_t added = kCount;
    while (walker_->GetNextRecord(record) == 0) {
      const auto [id, row] = Decode(*walker_, record);
      ASSERT_TRUE(rows_.contains(id)) << "row " << id;
      ASSERT_EQ(row, rows_.at(id)) << "row " << id;
      ASSERT_TRUE(met.empty() || met.back() < id);
      met.push_back(id);
      TRow changed = row;
      changed.Group += 1000;
      Bytes mine = Record(*walker_, id, changed);
      walker_->ModifyRecord(mine, true, false, false);
      rows_[id] = changed;
      if (rows_.contains(id + 37)) Change(id + 37, {id, "ahead of " + std::to_string(id)});
      if (rows_.contains(id - 5)) Change(id - 5, {-id, "behind " + std::to_string(id)});
      if (id % 50 == 0 && rows_.contains(id + 3)) Remove(id + 3);
      if (id % 100 == 0) Append(*other_, ++added, {7, "added at " + std::to_string(id)});
    }
    directory_.CommitTransaction(false, true, false);
    std::vector<std::int32_t> expected;
    for (const auto& [id, row] : rows_) expected.push_back(id);
    EXPECT_EQ(met, expected);
    EXPECT_EQ(WalkAll(), rows_);
  }
}

// Rows another cursor changed in the transaction before the walk, spread over every read-ahead
// run the walk makes (every seventh, and a long stretch), and rows it changes just ahead of the
// walk once the walk's read-ahead has brought them in: the walk reads each changed image, never
// the file's older one.
TEST_F(WalkReadStepTest, AWalkAcrossReadAheadRunsReadsTheImagesChangedInTheTransaction) {
  constexpr std::int32_t kCount = 3000;
  for (const TCache& cache : kCaches) {
    SCOPED_TRACE(cache.Name);
    CreateTable(cache.Bytes, kCount);
    directory_.StartTransaction(false);
    for (std::int32_t id = 7; id <= kCount; id += 7) Change(id, {-id, "seventh"});
    for (std::int32_t id = 1200; id <= 1700; ++id) Change(id, {-id, "stretch"});
    Bytes record(static_cast<std::size_t>(walker_->GetRecordSize()));
    walker_->SetToBegin();
    std::int32_t expected_id = 0;
    while (walker_->GetNextRecord(record) == 0) {
      const auto [id, row] = Decode(*walker_, record);
      ASSERT_EQ(id, ++expected_id);
      ASSERT_EQ(row, rows_.at(id)) << "row " << id;
      if (id % 11 == 0 && id + 2 <= kCount) Change(id + 2, {id, "just ahead"});
    }
    EXPECT_EQ(expected_id, kCount);
    directory_.RollbackTransaction(false);
  }
}

}  // namespace walk_read_step_test
}  // namespace dbe
