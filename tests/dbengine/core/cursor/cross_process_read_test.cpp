// A second process keeps a shared cursor open, its caches warm, while this process changes and
// commits a row: the second process's next read sees the change, whether it reached the
// record, the BLOB file or an index order, and a walk's next step sees it too. A batch of reads keeps the table's read lock only
// for its share of reads, so that a writer in another process gets in between.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dbengine/core/cursor/cursor_read_scope.h"
#include "dbengine/core/cursor/computed_field_evaluator.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/values/field_data_type.h"
#include "disk_directory_fixture.h"
#include "helper_process.h"
#include "shared_read_table.h"

namespace dbe {
namespace {

namespace sr = shared_read;

class CrossProcessReadTest : public DiskDirectoryTest {
 protected:
  CrossProcessReadTest() {
    sr::CreateTable(directory_);
    cursor_.Open(sr::kTableName, false);
    for (std::int32_t id = 1; id <= 3; ++id) {
      rows_[id] = {id * 10, "note" + std::to_string(id),
                   sr::Body(3000 + 500 * static_cast<std::size_t>(id), static_cast<std::uint8_t>(id))};
      sr::Append(cursor_, id, rows_[id]);
    }
  }

  void Commit(std::int32_t id, const sr::TRow& row) {
    directory_.StartTransaction(false, {sr::kTableName});
    sr::Modify(cursor_, id, row);
    directory_.CommitTransaction(false, true, false);
    rows_[id] = row;
  }
  std::string ExpectedOrder() const {
    std::multimap<std::int32_t, std::int32_t> by_rank;
    for (const auto& [id, row] : rows_) by_rank.emplace(row.Rank, id);
    std::string order;
    for (const auto& [rank, id] : by_rank) order += (order.empty() ? "" : " ") + std::to_string(id);
    return order;
  }
  // What the helper reads of every row, and its order.
  void ExpectHelperSeesRows(testing_support::HelperProcess& helper) {
    for (const auto& [id, row] : rows_) {
      EXPECT_EQ(helper.Ask("srow " + std::to_string(id)), sr::Describe(row)) << "row " << id;
    }
    EXPECT_EQ(helper.Ask("sorder"), ExpectedOrder());
  }

  TDataCursor cursor_{directory_};
  std::map<std::int32_t, sr::TRow> rows_;
};

TEST_F(CrossProcessReadTest, AReaderWithWarmCachesSeesEveryCommittedChange) {
  testing_support::HelperProcess helper;
  ASSERT_EQ(helper.Ask("dir " + dir_.str() + "/"), "ok 0");
  ASSERT_EQ(helper.Ask("sopen " + dir_.str() + "/"), "ok");
  ExpectHelperSeesRows(helper);  // its caches now hold every file's blocks

  const struct {
    const char* name;
    std::int32_t id;
    std::function<void(sr::TRow&)> change;
  } cases[] = {
      {"the record", 2, [](sr::TRow& row) { row.Note = "changed"; }},
      {"the BLOB, same size", 1, [](sr::TRow& row) { row.Body = sr::Body(row.Body.size(), 77); }},
      {"the BLOB, longer", 3, [](sr::TRow& row) { row.Body = sr::Body(9000, 78); }},
      {"the index order", 3, [](sr::TRow& row) { row.Rank = 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sr::TRow row = rows_[c.id];
    c.change(row);
    Commit(c.id, row);
    ExpectHelperSeesRows(helper);
  }
  helper.Quit();
}

// A walk over the rows, one step per call, its steps served from warm caches without a lock
// round trip: what this process commits between two steps is what the very next step shows.
TEST_F(CrossProcessReadTest, AWalksNextStepSeesTheChangeCommittedBeforeIt) {
  testing_support::HelperProcess helper;
  ASSERT_EQ(helper.Ask("dir " + dir_.str() + "/"), "ok 0");
  ASSERT_EQ(helper.Ask("sopen " + dir_.str() + "/"), "ok");
  ASSERT_EQ(helper.Ask("sorder"), "1 2 3");  // warms the caches
  ASSERT_EQ(helper.Ask("sbegin"), "ok");

  const struct {
    const char* name;
    std::function<void()> change;
    std::int32_t next_id;  // 0: the walk ends
  } steps[] = {
      {"no change", [] {}, 1},
      {"the next row's record",
       [&] {
         sr::TRow row = rows_[2];
         row.Note = "changed";
         row.Body = sr::Body(row.Body.size(), 90);
         Commit(2, row);
       },
       2},
      {"the order: the row walked moves past the rest",
       [&] {
         sr::TRow row = rows_[1];
         row.Rank = 40;
         Commit(1, row);
       },
       3},
      {"no change again", [] {}, 1},
      {"a row added behind the last",
       [&] {
         rows_[4] = {50, "added", sr::Body(2500, 4)};
         sr::Append(cursor_, 4, rows_[4]);
       },
       4},
      {"the end", [] {}, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    const std::string expected =
        step.next_id == 0 ? "end"
                          : std::to_string(step.next_id) + " " + sr::Describe(rows_[step.next_id]);
    EXPECT_EQ(helper.Ask("snext"), expected);
  }
  helper.Quit();
}

// A long transaction's appends, each with its BLOB, stay out of another process's sight until
// the commit, which shows it every one of them in its order, whether the caches hold one buffer
// or many.
TEST_F(CrossProcessReadTest, ALongTransactionsAppendsAppearToAReaderAtItsCommit) {
  constexpr std::int32_t kAppended = 400;
  const std::int32_t data_count = engine_.MaxDataBufferCount;
  const std::int32_t index_count = engine_.MaxIndexBufferCount;
  const std::int32_t blob_count = engine_.MaxBlobBufferCount;
  testing_support::HelperProcess helper;
  ASSERT_EQ(helper.Ask("dir " + dir_.str() + "/"), "ok 0");
  ASSERT_EQ(helper.Ask("sopen " + dir_.str() + "/"), "ok");
  std::int32_t next_id = 4;
  for (const std::int32_t cache : {1, 8192}) {
    SCOPED_TRACE("buffers in each cache: " + std::to_string(cache));
    cursor_.Close();
    engine_.MaxDataBufferCount = cache;
    engine_.MaxIndexBufferCount = cache;
    engine_.MaxBlobBufferCount = cache;
    cursor_.Open(sr::kTableName, false);
    const std::string order_before = ExpectedOrder();
    std::map<std::int32_t, sr::TRow> appended;
    directory_.StartTransaction(false, {sr::kTableName});
    for (std::int32_t n = 0; n < kAppended; ++n, ++next_id) {
      const sr::TRow row{next_id % 7, "a" + std::to_string(next_id),
                         sr::Body(static_cast<std::size_t>(40 + next_id % 300),
                                  static_cast<std::uint8_t>(next_id))};
      sr::Append(cursor_, next_id, row);
      appended[next_id] = row;
      if (n == kAppended / 2) {
        EXPECT_EQ(helper.Ask("srow " + std::to_string(next_id)), "none");
        EXPECT_EQ(helper.Ask("sorder"), order_before);
      }
    }
    directory_.CommitTransaction(false, true, false);
    rows_.merge(appended);
    ExpectHelperSeesRows(helper);
  }
  helper.Quit();
  cursor_.Close();
  engine_.MaxDataBufferCount = data_count;
  engine_.MaxIndexBufferCount = index_count;
  engine_.MaxBlobBufferCount = blob_count;
}

// A walk's read-ahead brings the records ahead of it in at once; a row ahead changed after
// that, by another process or by another cursor of this one (committed in a transaction or
// written on its own), is what the walk shows when it gets there, and the rows around it are
// as they were.
TEST_F(CrossProcessReadTest, AWalkShowsRowsChangedAheadOfItsReadAhead) {
  constexpr std::int32_t kRowCount = 300;
  for (std::int32_t id = 4; id <= kRowCount; ++id) {
    rows_[id] = {id * 10, "n" + std::to_string(id), sr::Body(20, static_cast<std::uint8_t>(id))};
    sr::Append(cursor_, id, rows_[id]);
  }
  testing_support::HelperProcess helper;
  ASSERT_EQ(helper.Ask("dir " + dir_.str() + "/"), "ok 0");
  ASSERT_EQ(helper.Ask("sopen " + dir_.str() + "/"), "ok");
  TDataCursor walker(directory_);
  walker.Open(sr::kTableName, false);
  walker.SetToBegin();
  const struct {
    const char* name;
    std::int32_t id;  // the row changed, ahead of the walk
    std::function<void(sr::TRow& row)> change;
  } changes[] = {
      {"by another process", 40,
       [&](sr::TRow& row) {
         row.Note = "theirs";
         row.Body = sr::Body(20, 91);
         ASSERT_EQ(helper.Ask("smodify 40 " + std::to_string(row.Rank) + " 20 91 theirs"), "ok");
       }},
      {"by this process in a transaction", 120,
       [&](sr::TRow& row) {
         row.Note = "ours";
         Commit(120, row);
       }},
      {"by this process on its own", 200,
       [&](sr::TRow& row) {
         row.Note = "mine";
         row.Body = sr::Body(20, 92);
         sr::Modify(cursor_, 200, row);
       }},
  };
  std::int32_t next = 1;
  const auto walk_to = [&](std::int32_t last) {
    for (; next <= last; ++next) {
      ASSERT_EQ(sr::NextInRankOrder(walker), std::to_string(next) + " " + sr::Describe(rows_[next]));
    }
  };
  for (const auto& step : changes) {
    SCOPED_TRACE(step.name);
    walk_to(step.id / 2);
    sr::TRow changed = rows_[step.id];
    step.change(changed);
    rows_[step.id] = changed;
    walk_to(step.id + 1);
  }
  walk_to(kRowCount);
  EXPECT_EQ(sr::NextInRankOrder(walker), "end");
  helper.Quit();
}

// A walk in slot order reads the BLOB values of the rows ahead of it in one batch; a body
// this process rewrites in place after that batch (same size, same blocks) is what the walk
// shows when it gets there, as is one rewritten longer.
TEST_F(CrossProcessReadTest, AWalkSeesBodiesCommittedAfterItsReadAhead) {
  for (std::int32_t id = 4; id <= 8; ++id) {
    rows_[id] = {id * 10, "note" + std::to_string(id),
                 sr::Body(2000 + 700 * static_cast<std::size_t>(id), static_cast<std::uint8_t>(id))};
    sr::Append(cursor_, id, rows_[id]);
  }
  testing_support::HelperProcess helper;
  ASSERT_EQ(helper.Ask("dir " + dir_.str() + "/"), "ok 0");
  ASSERT_EQ(helper.Ask("sopen " + dir_.str() + "/"), "ok");
  ASSERT_EQ(helper.Ask("sorder"), "1 2 3 4 5 6 7 8");  // warms the caches, records included
  ASSERT_EQ(helper.Ask("sbegin"), "ok");
  const struct {
    const char* name;
    std::int32_t changed_id;  // 0: none
    std::size_t body_size;    // 0: the same
  } steps[] = {
      {"first row", 0, 0},
      {"second row: the read-ahead starts", 0, 0},
      {"third row; the fifth's body rewritten in place before", 5, 0},
      {"fourth row", 0, 0},
      {"fifth row; the seventh's body rewritten longer before", 7, 12000},
      {"sixth row", 0, 0},
      {"seventh row", 0, 0},
      {"eighth row, its body rewritten in place just before", 8, 0},
  };
  std::int32_t next_id = 1;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.changed_id != 0) {
      sr::TRow row = rows_[step.changed_id];
      const std::size_t size = step.body_size != 0 ? step.body_size : row.Body.size();
      row.Body = sr::Body(size, static_cast<std::uint8_t>(100 + step.changed_id));
      Commit(step.changed_id, row);
    }
    EXPECT_EQ(helper.Ask("snext"), std::to_string(next_id) + " " + sr::Describe(rows_[next_id]));
    ++next_id;
  }
  EXPECT_EQ(helper.Ask("snext"), "end");
  helper.Quit();
}

// Has the other process commit its change while a step of the reader, begun on its caches
// alone, is under way and before the step reads a file: it runs when the step's refresh
// computes the reader's current record.
class CommitDuringRefresh : public TComputedFieldEvaluator {
 public:
  explicit CommitDuringRefresh(std::function<void()> commit) : commit_(std::move(commit)) {}
  std::optional<std::vector<std::uint8_t>> Evaluate(const TDataCursor&, const TFieldDescriptor&,
                                                    std::span<const std::uint8_t>,
                                                    std::uint32_t) override {
    if (armed) {
      armed = false;
      commit_();
    }
    return std::nullopt;
  }
  bool armed = false;

 private:
  std::function<void()> commit_;
};

// The other process moves the row after the reader's current one to the front of the order in
// the middle of the reader's step. The step reads its caches until it must read the next
// record from the file, finds the change then, and is made again under the lock: it goes on
// to the row that now follows, never to the one its outdated caches name.
TEST_F(CrossProcessReadTest, AStepThatFindsACommitOnAFileReadIsMadeAgainUnderTheLock) {
  testing_support::HelperProcess helper;
  ASSERT_EQ(helper.Ask("dir " + dir_.str() + "/"), "ok 0");
  ASSERT_EQ(helper.Ask("sopen " + dir_.str() + "/"), "ok");
  TDataDirectory reader_directory(*engine_.CreateSession(), dir_.str() + "/", "reader");
  TDataCursor reader(reader_directory);
  reader.Open(sr::kTableName, false);
  std::vector<TFieldDescriptor> fields = reader.Fields().Fields();
  TFieldDescriptor computed;
  computed.FieldNumber = static_cast<std::uint16_t>(fields.size() + 1);
  computed.Name = "Computed";
  computed.DataType = kDataTypeInteger;
  computed.Computed = true;
  static const int kExpression = 0;
  computed.Expression = &kExpression;
  fields.push_back(computed);
  reader.SetFieldDefs(fields);
  CommitDuringRefresh evaluator([&] {
    rows_[2].Rank = 5;
    ASSERT_EQ(helper.Ask("smodify 2 5 " + std::to_string(rows_[2].Body.size()) + " 2 " +
                         rows_[2].Note),
              "ok");
  });
  reader.ComputedFieldEvaluator = &evaluator;
  reader.SetIndexNumber(sr::kByRank);
  reader.SetToBegin();
  std::vector<std::uint8_t> record(static_cast<std::size_t>(reader.GetRecordSize()), 0);
  ASSERT_EQ(reader.GetNextRecord(record), 0);
  ASSERT_EQ(sr::DescribeRecord(reader, record), sr::Describe(rows_[1]));

  // A second cursor of the reader's session writes the current row: the reader's next step
  // refreshes first, on caches that hold everything the refresh reads.
  TDataCursor writer(reader_directory);
  writer.Open(sr::kTableName, false);
  rows_[1].Note = "again";
  sr::Modify(writer, 1, rows_[1]);
  evaluator.armed = true;
  ASSERT_EQ(reader.GetNextRecord(record), 0);
  EXPECT_FALSE(evaluator.armed) << "the commit came during the step";
  EXPECT_EQ(sr::DescribeRecord(reader, record), sr::Describe(rows_[3]));
  EXPECT_NE(reader.GetNextRecord(record), 0) << "row 2 now comes first";
  helper.Quit();
}

// A BLOB's first read takes the blocks behind a short value with it, unloaded: those of the
// next value, which the other process then rewrites in place. The reader sees the new value.
TEST_F(CrossProcessReadTest, BlocksReadAheadOfAValueNeverServeAnOlderNeighbour) {
  rows_[4] = {40, "short", sr::Body(600, 4)};
  sr::Append(cursor_, 4, rows_[4]);
  rows_[5] = {50, "next", sr::Body(3000, 5)};
  sr::Append(cursor_, 5, rows_[5]);
  testing_support::HelperProcess helper;
  ASSERT_EQ(helper.Ask("dir " + dir_.str() + "/"), "ok 0");
  ASSERT_EQ(helper.Ask("sopen " + dir_.str() + "/"), "ok");
  EXPECT_EQ(helper.Ask("srow 4"), sr::Describe(rows_[4]));

  sr::TRow row = rows_[5];
  row.Body = sr::Body(row.Body.size(), 55);
  Commit(5, row);
  EXPECT_EQ(helper.Ask("srow 5"), sr::Describe(rows_[5]));
  helper.Quit();
}

TEST_F(CrossProcessReadTest, AReadBatchHoldsTheReadLockForItsShareOfReadsOnly) {
  engine_.MaxReadLockCount = 1;  // three records: the lock goes after every third read
  cursor_.SetIndexNumber(0);
  testing_support::HelperProcess helper;
  ASSERT_EQ(helper.Ask("dir " + dir_.str() + "/"), "ok 0");
  ASSERT_EQ(helper.Ask("retries 0"), "ok");
  // The helper's write lock (without the transaction byte) is refused while a read lock is held.
  const auto writer_refused = [&] {
    const std::string answer = helper.Ask(std::string("twrite ") + sr::kTableName + " 0");
    if (answer.starts_with("fail")) return true;
    EXPECT_EQ(helper.Ask(std::string("tunlock ") + sr::kTableName), "ok");
    return false;
  };
  cursor_.SetToBegin();
  EXPECT_FALSE(writer_refused()) << "a read outside a batch keeps no lock";
  {
    TReadBatch batch(cursor_);
    cursor_.SetToBegin();
    EXPECT_TRUE(writer_refused()) << "first read";
    ASSERT_EQ(cursor_.GetNextRecord(), 0);
    EXPECT_TRUE(writer_refused()) << "second read";
    ASSERT_EQ(cursor_.GetNextRecord(), 0);
    EXPECT_FALSE(writer_refused()) << "the third read gives the lock up";
    ASSERT_EQ(cursor_.GetNextRecord(), 0);
    EXPECT_TRUE(writer_refused()) << "the fourth takes it again";
  }
  EXPECT_FALSE(writer_refused()) << "the batch's end gives it up";
  helper.Quit();
}

// Where a batch would give its lock up after every read anyway (a table of fewer records than
// the engine's share), its reads are made on the caches while they are current: no lock is
// held between them, and a commit of another process is still seen by the next step.
TEST_F(CrossProcessReadTest, ABatchOfOneReadPerLockReadsOnTheCachesAndSeesCommits) {
  engine_.MaxReadLockCount = 100;  // three records: a lock would last one read
  cursor_.SetIndexNumber(sr::kByRank);
  testing_support::HelperProcess helper;
  ASSERT_EQ(helper.Ask("dir " + dir_.str() + "/"), "ok 0");
  ASSERT_EQ(helper.Ask("retries 0"), "ok");
  ASSERT_EQ(helper.Ask("sopen " + dir_.str() + "/"), "ok");
  const auto writer_refused = [&] {
    const std::string answer = helper.Ask(std::string("twrite ") + sr::kTableName + " 0");
    if (answer.starts_with("fail")) return true;
    EXPECT_EQ(helper.Ask(std::string("tunlock ") + sr::kTableName), "ok");
    return false;
  };
  TReadBatch batch(cursor_);
  cursor_.SetToBegin();
  EXPECT_FALSE(writer_refused()) << "the move to the start";
  EXPECT_EQ(sr::NextInRankOrder(cursor_), "1 " + sr::Describe(rows_[1]));
  EXPECT_FALSE(writer_refused()) << "the first step";
  // The helper moves row 3 before row 2 and changes its note.
  rows_[3].Rank = 15;
  rows_[3].Note = "moved";
  ASSERT_EQ(helper.Ask("smodify 3 15 " + std::to_string(rows_[3].Body.size()) + " 3 moved"),
            "ok");
  EXPECT_EQ(sr::NextInRankOrder(cursor_), "3 " + sr::Describe(rows_[3]));
  EXPECT_EQ(sr::NextInRankOrder(cursor_), "2 " + sr::Describe(rows_[2]));
  EXPECT_EQ(sr::NextInRankOrder(cursor_), "end");
  helper.Quit();
}

}  // namespace
}  // namespace dbe
