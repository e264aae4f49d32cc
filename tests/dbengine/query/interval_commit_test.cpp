// A statement's commits at its interval as another process sees them: between two commits the
// helper process reads the table through its secondary index and by key, and finds exactly the
// rows committed so far, the index agreeing with the records; nothing of the rows after the
// last commit reaches the files until the next one. When a write of a commit fails part-way (a
// full disk), every file of the table is left byte for byte as the commit before left it.
// Caches of one buffer and of many write the same.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/query/query_statement.h"
#include "helper_process.h"
#include "query_fixture.h"
#include "shared_read_table.h"
#include "support/scoped_file_size_limit.h"

namespace dbe::testing {
namespace interval_commit_test {

namespace sr = shared_read;

constexpr std::int32_t kRows = 1200;
constexpr std::int32_t kGroups = 50;
constexpr std::int32_t kMoved = 1000;  // what an update adds to a row's Rank
// Progress comes every 5 %, 60 rows: every other report follows a commit.
constexpr std::int32_t kInterval = 120;

std::int32_t RankBefore(std::int32_t id) { return id % kGroups; }

std::string NoteOf(std::int32_t id) { return "n" + std::to_string(id); }

using Files = QueryDatabase::Files;

// The database with the shared table of kRows rows (Rank id % kGroups) and caches as asked, and
// the helper process reading it through a cursor of its own.
struct IntervalDatabase {
  IntervalDatabase(bool one_buffer_caches, std::size_t body_size) {
    if (one_buffer_caches) {
      db.engine.MaxDataBufferCount = 1;
      db.engine.MaxIndexBufferCount = 1;
      db.engine.MaxBlobBufferCount = 1;
    }
    db.engine.Startup(db.engine.LockFileName);
    sr::CreateTable(db.directory);
    TDataCursor cursor(db.directory);
    cursor.Open(sr::kTableName, false);
    for (std::int32_t id = 1; id <= kRows; ++id) {
      sr::Append(cursor, id, {RankBefore(id), NoteOf(id), sr::Body(body_size, 1)});
    }
    cursor.Close();
    EXPECT_EQ(helper.Ask("dir " + db.dir.str() + "/"), "ok 0");
    // Nothing of this process holds it up between commits: a refusal fails, never waits. A
    // read may still draw the slot of a read lock this process keeps (1 in 65534 a draw, and a
    // walk draws one a row): a few draws again, with no wait, get past that and nothing else.
    EXPECT_EQ(helper.Ask("retries 8"), "ok");
    EXPECT_EQ(helper.Ask("sopen " + db.dir.str() + "/"), "ok");
  }
  ~IntervalDatabase() { helper.Quit(); }

  // Runs the statement, calling at_report with the rows done at each progress report (before
  // the row after them is changed); false when it failed.
  bool Run(const std::string& sql, const std::function<void(std::int32_t done)>& at_report) {
    db.statement = std::make_unique<TQueryStatement>(db.directory);
    db.statement->QueryProgress = [&](std::int32_t percent, bool& abort) {
      abort = false;
      at_report(percent * kRows / 100);
    };
    db.statement->Prepare(sql);
    try {
      db.statement->Execute(db.result);
    } catch (const ELEDRAEngineError&) {
      db.statement.reset();
      return false;
    }
    db.statement.reset();
    return true;
  }

  QueryDatabase db;
  testing_support::HelperProcess helper;
};

// The helper's ids in Rank order must be every row there is, ordered by the ranks the rows
// committed give them; the rows at the edge of the commit read as committed.
void ExpectHelperSees(testing_support::HelperProcess& helper, std::int32_t committed,
                      bool deleted) {
  const std::string reply = helper.Ask("sorder");
  std::istringstream order(reply);
  std::vector<std::int32_t> ids{std::istream_iterator<std::int32_t>(order), {}};
  const auto rank_of = [&](std::int32_t id) {
    return id <= committed ? RankBefore(id) + kMoved : RankBefore(id);
  };
  std::vector<std::int32_t> expected_ids;
  for (std::int32_t id = deleted ? committed + 1 : 1; id <= kRows; ++id) {
    expected_ids.push_back(id);
  }
  std::vector<std::int32_t> sorted_ids = ids;
  std::sort(sorted_ids.begin(), sorted_ids.end());
  ASSERT_EQ(sorted_ids, expected_ids) << reply.substr(0, 80);
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end(), [&](std::int32_t a, std::int32_t b) {
    return rank_of(a) < rank_of(b);
  }));
  for (const std::int32_t id : {committed, committed + 1}) {
    if (id < 1 || id > kRows) continue;
    const std::string row = helper.Ask("srow " + std::to_string(id));
    if (deleted && id <= committed) {
      EXPECT_EQ(row, "none") << id;
    } else {
      EXPECT_TRUE(row.starts_with(std::to_string(rank_of(id)) + " " + NoteOf(id) + " ")) << row;
    }
  }
}

TEST(IntervalCommitTest, AnotherProcessSeesEachCommitAndNothingBetween) {
  struct Row {
    const char* name;
    bool one_buffer_caches;
    bool deletes;
  } const rows[] = {
      {"an update, caches of many buffers", false, false},
      {"an update, caches of one buffer", true, false},
      {"a delete, caches of many buffers", false, true},
      {"a delete, caches of one buffer", true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    IntervalDatabase database(row.one_buffer_caches, 0);
    const std::string interval = " COMMIT INTERVAL " + std::to_string(kInterval);
    const std::string sql =
        row.deletes ? "DELETE FROM Shared WHERE Id <= " + std::to_string(kRows) + interval
                    : "UPDATE Shared SET Rank = Rank + " + std::to_string(kMoved) +
                          " WHERE Id <= " + std::to_string(kRows) + interval;
    Files at_commit = database.db.TableFiles(sr::kTableName);
    std::int32_t reports = 0;
    EXPECT_TRUE(database.Run(sql, [&](std::int32_t done) {
      ++reports;
      const std::int32_t committed = done / kInterval * kInterval;
      if (done % kInterval == 0) {
        at_commit = database.db.TableFiles(sr::kTableName);
      } else {
        // Half-way to the next commit: the files are as the last one left them.
        EXPECT_TRUE(database.db.TableFiles(sr::kTableName) == at_commit) << done;
      }
      ExpectHelperSees(database.helper, committed, row.deletes);
    }));
    EXPECT_EQ(reports, 21);
    ExpectHelperSees(database.helper, kRows, row.deletes);
  }
}

TEST(IntervalCommitTest, AFullDiskPartWayLeavesTheFilesAsTheLastCommitLeftThem) {
  struct Row {
    const char* name;
    bool one_buffer_caches;
  } const rows[] = {
      {"caches of many buffers", false},
      {"caches of one buffer", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    IntervalDatabase database(row.one_buffer_caches, 8);
    std::uintmax_t largest = 0;
    for (const auto& [name, bytes] : database.db.TableFiles(sr::kTableName)) {
      largest = std::max<std::uintmax_t>(largest, bytes.size());
    }
    // Each row's body grows from a few bytes to blocks of its own: the BLOB file reaches the
    // limit some hundreds of rows in, in the flush of a commit.
    const std::string sql = "UPDATE Shared SET Rank = Rank + " + std::to_string(kMoved) +
                            ", Body = CAST('" + std::string(700, 'x') + "' AS BLOB) WHERE Id <= " +
                            std::to_string(kRows) + " COMMIT INTERVAL " +
                            std::to_string(kInterval);
    Files at_commit = database.db.TableFiles(sr::kTableName);
    std::int32_t committed = 0;
    {
      testing_support::ScopedFileSizeLimit limit(largest + 256 * 1024);
      EXPECT_FALSE(database.Run(sql, [&](std::int32_t done) {
        if (done % kInterval != 0) return;
        at_commit = database.db.TableFiles(sr::kTableName);
        committed = done;
      }));
    }
    EXPECT_GT(committed, 0);
    EXPECT_LT(committed, kRows);
    EXPECT_TRUE(database.db.TableFiles(sr::kTableName) == at_commit);
    ExpectHelperSees(database.helper, committed, false);
  }
}

}  // namespace interval_commit_test
}  // namespace dbe::testing
