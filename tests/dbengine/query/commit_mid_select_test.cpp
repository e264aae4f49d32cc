// A canned SELECT that another process's commit overtakes part-way: the statement's rows pass
// through a custom function that, at one row, has the other process commit and waits for it.
// The table is larger than its caches, so a later read goes to the file, finds the commit and
// makes the statement run again under its read batches: the result is the table after the
// commit, never a mix. A read lock a file read took is given up so that a writer gets in
// before the statement ends.
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/engine_hooks.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/query/query_statement.h"
#include "helper_process.h"
#include "query_fixture.h"
#include "shared_read_table.h"

namespace dbe::testing {
namespace {

namespace sr = shared_read;

constexpr std::int32_t kMidRunRows = 600;

struct MidRunRow {
  std::int32_t rank;
  std::string note;
};
using MidRunRows = std::map<std::int32_t, MidRunRow>;

// Pause(Id) gives Id back; each call goes to on_call with its number, counted from 1 across
// every run of every statement.
struct PauseCalls {
  std::function<void(std::int32_t call)> on_call;
  std::int32_t count = 0;
};

void DeclarePause(void*, std::vector<TCustomFunctionInfo>& functions, std::int32_t) {
  functions.push_back({.Name = "Pause",
                       .ResultType = kDataTypeInteger,
                       .Arguments = {{kDataTypeInteger, kSubTypeNone}}});
}

void CallPause(void* user_data, const std::string& name, std::int32_t count,
               TCustomFunctionResult& result, const std::uint8_t* parameters, std::int32_t,
               const TFieldDescriptor* descriptors) {
  if (name != "PAUSE" || count != 1 || parameters[descriptors[0].Offset] == 0) return;
  auto& calls = *static_cast<PauseCalls*>(user_data);
  if (calls.on_call) calls.on_call(++calls.count);
  result.Block = std::vector<std::uint8_t>(4);
  std::memcpy(result.Block->data(), parameters + descriptors[0].Offset + 1, 4);
}

// A database whose shared table holds kMidRunRows rows (rank id * 10), far more than its caches
// keep, with Pause declared; and the helper process with the table open, never waiting for a
// lock, so that a lock this process still held would show as a refused write, not a hang.
struct MidRunDatabase {
  MidRunDatabase() {
    db.engine.MaxDataBufferCount = 16;
    db.engine.MaxIndexBufferCount = 2;
    db.engine.SetFunctionListHook(nullptr, &DeclarePause);
    db.engine.SetCustomFunctionHook(&calls, &CallPause);
    db.engine.Startup(db.engine.LockFileName);
    sr::CreateTable(db.directory);
    TDataCursor cursor(db.directory);
    cursor.Open(sr::kTableName, false);
    for (std::int32_t id = 1; id <= kMidRunRows; ++id) {
      rows[id] = {id * 10, "n" + std::to_string(id)};
      sr::Append(cursor, id, {rows[id].rank, rows[id].note, sr::Body(40, 1)});
    }
  }
  ~MidRunDatabase() { db.engine.SetCustomFunctionHook(nullptr, nullptr); }

  void StartHelper() {
    EXPECT_EQ(helper.Ask("dir " + db.dir.str() + "/"), "ok 0");
    EXPECT_EQ(helper.Ask("retries 0"), "ok");
    EXPECT_EQ(helper.Ask("sopen " + db.dir.str() + "/"), "ok");
  }
  // Whether the helper committed the row's change; it is refused while a lock is held here.
  bool CommitInHelper(std::int32_t id, const MidRunRow& row) {
    const std::string answer = helper.Ask("smodify " + std::to_string(id) + " " +
                                          std::to_string(row.rank) + " 40 1 " + row.note);
    if (answer != "ok") return false;
    rows[id] = row;
    return true;
  }
  // Whether the helper's writer gets the table's write lock now; it gives it up again at once.
  bool WriterGetsIn() {
    const bool got =
        !helper.Ask(std::string("twrite ") + sr::kTableName + " 0").starts_with("fail");
    EXPECT_EQ(helper.Ask(std::string("tunlock ") + sr::kTableName), "ok");
    return got;
  }

  QueryDatabase db;
  PauseCalls calls;
  MidRunRows rows;
  testing_support::HelperProcess helper;
};

std::string MidRunText(const Rows& rows) {
  std::string text;
  for (const auto& row : rows) {
    for (const Cell& cell : row) text += cell.value_or("NULL") + " ";
    text += ";";
  }
  return text;
}

std::vector<std::string> PlanBeforeFooter(const TQueryStatement& statement) {
  std::vector<std::string> lines = statement.PlanLines;
  if (lines.size() >= 3) lines.resize(lines.size() - 3);  // the footer's time varies
  return lines;
}

struct MidRunCase {
  const char* name;
  const char* sql;
  // The result the rows call for, as MidRunText gives it.
  std::string (*expected)(const MidRunRows& rows);
};

const MidRunCase kMidRunCases[] = {
    {"the select list in id order", "SELECT Id, Note, Rank, Pause(Id) FROM Shared ORDER BY Id",
     [](const MidRunRows& rows) {
       std::string text;
       for (const auto& [id, row] : rows) {
         text += std::to_string(id) + " " + row.note + " " + std::to_string(row.rank) + " " +
                 std::to_string(id) + " ;";
       }
       return text;
     }},
    {"the select list in rank order", "SELECT Id, Note, Pause(Id), Rank FROM Shared ORDER BY Rank",
     [](const MidRunRows& rows) {
       std::multimap<std::int32_t, std::int32_t> by_rank;
       for (const auto& [id, row] : rows) by_rank.emplace(row.rank, id);
       std::string text;
       for (const auto& [rank, id] : by_rank) {
         text += std::to_string(id) + " " + rows.at(id).note + " " + std::to_string(id) + " " +
                 std::to_string(rank) + " ;";
       }
       return text;
     }},
    {"a count and a sum after a filter", "SELECT COUNT(*), SUM(Rank) FROM Shared WHERE Pause(Id) > 0",
     [](const MidRunRows& rows) {
       std::int64_t sum = 0;
       for (const auto& [id, row] : rows) sum += row.rank;
       return std::to_string(rows.size()) + " " + std::to_string(sum) + " ;";
     }},
};

TEST(CommitMidSelectTest, AStatementOvertakenByACommitRunsAgainAndGivesTheTableAfterIt) {
  constexpr std::int32_t kCommitAtCall = 200;
  for (const MidRunCase& row : kMidRunCases) {
    SCOPED_TRACE(row.name);
    MidRunDatabase mid;
    mid.StartHelper();
    TQueryStatement statement(mid.db.directory);
    statement.RequestLive = false;
    statement.GeneratePlan = true;
    statement.Prepare(row.sql);
    // One row the statement has passed by then and one it has yet to reach, each moving across
    // the rank order; two commits, so the caches are behind by more than one. Where a file
    // read's lock is still held the helper is refused, and tries again at the next row.
    bool committed = false;
    mid.calls.on_call = [&](std::int32_t call) {
      if (committed || call < kCommitAtCall || call > kMidRunRows) return;
      if (!mid.CommitInHelper(20, {kMidRunRows * 10 + 5, "passed"})) return;
      EXPECT_TRUE(mid.CommitInHelper(kMidRunRows - 5, {5, "ahead"}));
      committed = true;
    };
    TDataCursor* result = nullptr;
    statement.Execute(result);
    ASSERT_TRUE(committed);
    EXPECT_FALSE(statement.Query().LiveResult);
    const std::int32_t calls_in_run = mid.calls.count;
    EXPECT_GT(calls_in_run, kMidRunRows) << "the statement ran again after the commit";
    const std::string expected = row.expected(mid.rows);
    EXPECT_EQ(MidRunText(ReadRows(*result)), expected);
    EXPECT_EQ(statement.RowsAffected, result->GetRecordCount());
    const std::vector<std::string> plan = PlanBeforeFooter(statement);
    EXPECT_TRUE(mid.WriterGetsIn()) << "no read lock is left behind";

    TQueryStatement fresh(mid.db.directory);
    fresh.RequestLive = false;
    fresh.GeneratePlan = true;
    fresh.Prepare(row.sql);
    TDataCursor* fresh_result = nullptr;
    fresh.Execute(fresh_result);
    EXPECT_EQ(mid.calls.count - calls_in_run, kMidRunRows) << "a fresh run calls once a row";
    EXPECT_EQ(MidRunText(ReadRows(*fresh_result)), expected);
    EXPECT_EQ(statement.RowsAffected, fresh.RowsAffected);
    EXPECT_EQ(plan, PlanBeforeFooter(fresh));
    mid.helper.Quit();
  }
}

TEST(CommitMidSelectTest, ALockAFileReadTookIsGivenUpBeforeTheStatementEnds) {
  MidRunDatabase mid;
  mid.StartHelper();
  TQueryStatement statement(mid.db.directory);
  statement.RequestLive = false;
  statement.Prepare("SELECT Id, Note, Pause(Id) FROM Shared ORDER BY Id");

  // The writer tries at every row: while a file read's lock is held it is refused, and once the
  // reads that lock is kept for are done it gets in.
  std::int32_t refused = 0;
  std::int32_t admitted_after_refusal = 0;
  mid.calls.on_call = [&](std::int32_t call) {
    if (call > kMidRunRows) return;
    if (!mid.WriterGetsIn()) {
      ++refused;
    } else if (refused > 0) {
      ++admitted_after_refusal;
    }
  };
  TDataCursor* result = nullptr;
  statement.Execute(result);
  EXPECT_EQ(result->GetRecordCount(), kMidRunRows);
  EXPECT_GT(refused, 0) << "file reads took the lock during the run";
  EXPECT_GT(admitted_after_refusal, 0) << "the lock was given up before the statement ended";
  EXPECT_TRUE(mid.WriterGetsIn());
  mid.helper.Quit();
}

}  // namespace
}  // namespace dbe::testing
