// A prepared canned SELECT run again after another process committed a change gives what the
// table now holds, whether its tables were read on their current caches or under the lock, and
// a run leaves no read lock behind for that process's writer to meet.
#include <map>
#include <string>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/query/query_statement.h"
#include "helper_process.h"
#include "query_fixture.h"
#include "shared_read_table.h"

namespace dbe::testing {
namespace {

namespace sr = shared_read;

// Runs one prepared SELECT repeatedly while a helper process changes the table between runs. A map
// from id to rank and note models the table: the test applies each change to it too, and every
// query has a function that works out the expected text from the map. Results are put into the
// same text form, so the two compare as strings. After each run that follows a change, the helper
// tries to write.
struct SharedRow {
  std::int32_t rank;
  std::string note;
};
using SharedRows = std::map<std::int32_t, SharedRow>;

// The expectation is a plain function pointer, so the lambdas stored in it cannot capture anything
// and must work from the rows they are given.
struct SharedSelectCase {
  const char* name;
  const char* sql;
  // The result the rows call for, as "id note" items in the result's order.
  std::string (*expected)(const SharedRows& rows);
};

std::string SharedItem(std::int32_t id, const SharedRow& row) {
  return std::to_string(id) + " " + row.note + ";";
}

const SharedSelectCase kSharedSelects[] = {
    {"every row in rank order", "SELECT Id, Note, Rank FROM Shared ORDER BY Rank",
     [](const SharedRows& rows) {
       // The model is ordered by id, so the ranks are sorted here. Once row 1 has rank 35, the ids
       // come out as 2, 3, 1, 4.
       std::multimap<std::int32_t, std::int32_t> by_rank;
       for (const auto& [id, row] : rows) by_rank.emplace(row.rank, id);
       std::string text;
       for (const auto& [rank, id] : by_rank) text += SharedItem(id, rows.at(id));
       return text;
     }},
    {"newest two of a rank range",
     "SELECT Id, Note FROM Shared WHERE Rank >= 20 ORDER BY Id DESC TOP 2",
     [](const SharedRows& rows) {
       std::string text;
       int taken = 0;
       for (auto it = rows.rbegin(); it != rows.rend() && taken < 2; ++it) {
         // A row outside the range uses up neither of the two places. With row 4 at rank 5, the
         // result is rows 3 and 2, the latter just inside at rank 20.
         if (it->second.rank < 20) continue;
         text += SharedItem(it->first, it->second);
         ++taken;
       }
       return text;
     }},
    {"newest two of every row", "SELECT Id, Note FROM Shared ORDER BY Id DESC TOP 2",
     [](const SharedRows& rows) {
       std::string text;
       int taken = 0;
       for (auto it = rows.rbegin(); it != rows.rend() && taken < 2; ++it, ++taken) {
         text += SharedItem(it->first, it->second);
       }
       return text;
     }},
    {"a join of the table with itself",
     "SELECT a.Id, b.Note FROM Shared a INNER JOIN Shared b ON a.Id = b.Id WHERE b.Rank >= 20 "
     "ORDER BY a.Id",
     [](const SharedRows& rows) {
       std::string text;
       for (const auto& [id, row] : rows) {
         if (row.rank >= 20) text += SharedItem(id, row);
       }
       return text;
     }},
};

std::string SharedResultText(const Rows& rows) {
  std::string text;
  for (const auto& row : rows) {
    // Only the first two columns count, so the Rank that the first query also selects is left out.
    // The form has to stay that of SharedItem.
    text += row.at(0).value_or("NULL") + " " + row.at(1).value_or("NULL") + ";";
  }
  return text;
}

TEST(CrossProcessSelectTest, ARunAgainSeesTheOtherProcesssCommitAndLeavesNoLock) {
  for (const SharedSelectCase& row : kSharedSelects) {
    SCOPED_TRACE(row.name);
    QueryDatabase db;
    sr::CreateTable(db.directory);
    SharedRows rows;
    {
      // The block closes this cursor before the helper starts and the statement is prepared.
      TDataCursor cursor(db.directory);
      cursor.Open(sr::kTableName, false);
      for (std::int32_t id = 1; id <= 4; ++id) {
        rows[id] = {id * 10, "note" + std::to_string(id)};
        sr::Append(cursor, id, {rows[id].rank, rows[id].note, sr::Body(100, 1)});
      }
    }
    testing_support::HelperProcess helper;
    ASSERT_EQ(helper.Ask("dir " + db.dir.str() + "/"), "ok 0");
    ASSERT_EQ(helper.Ask("retries 0"), "ok");
    ASSERT_EQ(helper.Ask("sopen " + db.dir.str() + "/"), "ok");
    // Prepared once per query and kept through all the changes; preparing it again would no longer
    // test a repeated run.
    TQueryStatement statement(db.directory);
    statement.RequestLive = false;
    statement.Prepare(row.sql);
    const auto run = [&] {
      TDataCursor* result = nullptr;
      statement.Execute(result);
      EXPECT_FALSE(statement.Query().LiveResult);
      return SharedResultText(ReadRows(*result));
    };
    ASSERT_EQ(run(), row.expected(rows));
    // Nothing has changed since the first run, so this one must repeat its result before the
    // helper's changes begin.
    ASSERT_EQ(run(), row.expected(rows)) << "on warm caches";
    // Each change moves a row into or out of the range, or across the order.
    const std::pair<std::int32_t, SharedRow> changes[] = {
        {1, {35, "moved"}}, {4, {5, "low"}}, {2, {40, "top"}}};
    for (const auto& [id, changed] : changes) {
      SCOPED_TRACE(changed.note);
      ASSERT_EQ(helper.Ask("smodify " + std::to_string(id) + " " + std::to_string(changed.rank) +
                           " 100 1 " + changed.note),
                "ok");
      // The model follows only after the helper has answered ok, so it describes the table as the
      // next run should find it.
      rows[id] = changed;
      EXPECT_EQ(run(), row.expected(rows));
      const std::string write = helper.Ask(std::string("twrite ") + sr::kTableName + " 0");
      EXPECT_FALSE(write.starts_with("fail")) << "a writer gets in after the run: " << write;
      // Unlocks the table before the next change and run.
      EXPECT_EQ(helper.Ask(std::string("tunlock ") + sr::kTableName), "ok");
    }
    helper.Quit();
  }
}

}  // namespace
}  // namespace dbe::testing
