// An UPDATE or DELETE whose conditions bound the first field of the index it walks changes
// exactly the rows those conditions hold for, whichever way the index sorts, whatever the
// field's integer type and whatever keys lie outside the bounds (negative ones, two keys to each
// first field): the same rows and rows affected as the model says, beside conditions that need
// a filter and assignments that move rows in the walked index. The cases run one after another
// on what the ones before left, every row last. A statement run again walks its bounds afresh.
// The rows a statement changes are those in its range at its start: rows a trigger or a
// progress callback adds ahead of the walk are left as they came, rows they delete are not met.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/index_file.h"
#include "query_fixture.h"

namespace dbe::testing {
namespace {

// Key (Id, Part) -> Grp, Title. Ids run from -30 to 89, two parts each.
struct KeyedRow {
  int grp = 0;
  std::string title;
};
using KeyedModel = std::map<std::pair<int, int>, KeyedRow>;

struct BoundCase {
  const char* name;
  const char* where;
  std::function<bool(int id, const KeyedRow& row)> holds;
};

const BoundCase kBoundCases[] = {
    {"closed at both ends", "Id >= -5 AND Id <= 40",
     [](int id, const KeyedRow&) { return id >= -5 && id <= 40; }},
    {"open ends", "Id > -5 AND Id < 40", [](int id, const KeyedRow&) { return id > -5 && id < 40; }},
    {"one value", "Id = 7", [](int id, const KeyedRow&) { return id == 7; }},
    {"bounded above only", "Id < -20", [](int id, const KeyedRow&) { return id < -20; }},
    {"bounded below only", "Id >= 75", [](int id, const KeyedRow&) { return id >= 75; }},
    {"empty between its bounds", "Id > 10 AND Id < 11", [](int, const KeyedRow&) { return false; }},
    {"bounds reversed", "Id >= 50 AND Id <= 20", [](int, const KeyedRow&) { return false; }},
    {"beyond the last key", "Id > 89", [](int, const KeyedRow&) { return false; }},
    {"below the first key", "Id <= -31", [](int, const KeyedRow&) { return false; }},
    {"reaching past the last key", "Id >= 85 AND Id <= 1000",
     [](int id, const KeyedRow&) { return id >= 85; }},
    {"the first and the last key", "Id <= -30 OR Id >= 89",
     [](int id, const KeyedRow&) { return id <= -30 || id >= 89; }},
    {"three bounds", "Id >= 0 AND Id <= 60 AND Id < 30",
     [](int id, const KeyedRow&) { return id >= 0 && id < 30; }},
    {"beside a condition on another column", "Id >= 10 AND Id <= 70 AND Grp = 2",
     [](int id, const KeyedRow& row) { return id >= 10 && id <= 70 && row.grp == 2; }},
    {"the constant first", "20 <= Id AND Id <= 25",
     [](int id, const KeyedRow&) { return id >= 20 && id <= 25; }},
    {"every row", "Id >= -1000", [](int, const KeyedRow&) { return true; }},
};

struct TableCase {
  const char* table;
  classlib::TFieldType id_type;
  IndexSpec primary;
};

// Fields: 1 Id, 2 Part, 3 Grp, 4 Title.
const TableCase kTableCases[] = {
    {"ascending", classlib::ftInteger, {"", {1, 2}, true}},
    {"descending", classlib::ftInteger, {"", {1, 2}, true, true}},
    {"wide", classlib::ftLargeint, {"", {1, 2}, true}},
};

class WalkedKeyRangeChangeTest : public ::testing::Test {
 protected:
  void CreateTable(const TableCase& table) {
    table_ = table.table;
    model_.clear();
    Rows rows;
    for (int id = -30; id < 90; ++id) {
      for (int part = 0; part < 2; ++part) {
        KeyedRow& row = model_[{id, part}];
        row = {((id + part) % 4 + 4) % 4, "t" + std::to_string((id + 40) % 7)};
        rows.push_back({std::to_string(id), std::to_string(part), std::to_string(row.grp),
                        row.title});
      }
    }
    db_.CreateTable(table_,
                    {{"Id", table.id_type}, {"Part", classlib::ftInteger},
                     {"Grp", classlib::ftInteger}, {"Title", classlib::ftString, 20}},
                    {table.primary, {"ByGrp", {3}}}, rows);
  }
  // The model's update of one case: its rows affected.
  int UpdateModel(const BoundCase& bound) {
    int changed = 0;
    for (auto& [key, row] : model_) {
      if (!bound.holds(key.first, row)) continue;
      row = {row.grp + 1, "changed"};
      ++changed;
    }
    return changed;
  }
  void ExpectTableHoldsModel() {
    Rows expected;
    for (const auto& [key, row] : model_) {
      expected.push_back({std::to_string(key.first), std::to_string(key.second),
                          std::to_string(row.grp), row.title});
    }
    EXPECT_EQ(db_.Select("SELECT Id, Part, Grp, Title FROM " + table_ + " ORDER BY Id, Part"),
              expected);
  }
  QueryDatabase db_;
  std::string table_;
  KeyedModel model_;
};

TEST_F(WalkedKeyRangeChangeTest, UpdateChangesTheRowsOfItsBoundsOnce) {
  for (const TableCase& table : kTableCases) {
    SCOPED_TRACE(table.table);
    CreateTable(table);
    for (const BoundCase& bound : kBoundCases) {
      SCOPED_TRACE(bound.name);
      const int expected = UpdateModel(bound);
      EXPECT_EQ(db_.Change("UPDATE " + table_ + " SET Title = 'changed', Grp = Grp + 1 WHERE " +
                           bound.where),
                expected);
      ExpectTableHoldsModel();
    }
  }
}

TEST_F(WalkedKeyRangeChangeTest, DeleteRemovesTheRowsOfItsBoundsOnce) {
  for (const TableCase& table : kTableCases) {
    SCOPED_TRACE(table.table);
    CreateTable(table);
    for (const BoundCase& bound : kBoundCases) {
      SCOPED_TRACE(bound.name);
      const int expected = static_cast<int>(std::erase_if(
          model_, [&](const auto& entry) { return bound.holds(entry.first.first, entry.second); }));
      EXPECT_EQ(db_.Change("DELETE FROM " + table_ + " WHERE " + bound.where), expected);
      ExpectTableHoldsModel();
    }
  }
}

// Assignments to the walked index's first field move rows into and out of the range (and past
// keys the walk has yet to meet): each row that held at the start is changed once.
TEST_F(WalkedKeyRangeChangeTest, UpdateOfTheBoundFieldMovesEachRowOnce) {
  struct MoveCase {
    const char* name;
    const char* sql;
    int low;
    int high;
    int shift;
  } const cases[] = {
      {"ahead of the walk, out of the range", "SET Id = Id + 1000 WHERE Id >= 0 AND Id <= 20",
       0, 20, 1000},
      {"behind the walk, out of the range", "SET Id = Id - 1000 WHERE Id >= 50 AND Id <= 60",
       50, 60, -1000},
      {"ahead of the walk, within the range", "SET Id = Id + 100 WHERE Id >= 80 AND Id <= 2000",
       80, 2000, 100},
  };
  for (const TableCase& table : kTableCases) {
    SCOPED_TRACE(table.table);
    CreateTable(table);
    for (const MoveCase& move : cases) {
      SCOPED_TRACE(move.name);
      KeyedModel moved;
      int expected = 0;
      for (const auto& [key, row] : model_) {
        const bool holds = key.first >= move.low && key.first <= move.high;
        expected += holds ? 1 : 0;
        moved[{holds ? key.first + move.shift : key.first, key.second}] = row;
      }
      model_ = std::move(moved);
      EXPECT_EQ(db_.Change("UPDATE " + table_ + " " + move.sql), expected);
      ExpectTableHoldsModel();
    }
  }
}

TEST_F(WalkedKeyRangeChangeTest, StatementRunAgainMeetsTheRowsAddedToItsBounds) {
  CreateTable(kTableCases[0]);
  const BoundCase bound = {"", "", [](int id, const KeyedRow&) { return id >= 0 && id <= 9; }};
  TQueryStatement update(db_.directory);
  update.Prepare("UPDATE " + table_ +
                 " SET Title = 'changed', Grp = Grp + 1 WHERE Id >= 0 AND Id <= 9");
  TDataCursor* none = nullptr;
  update.Execute(none);
  EXPECT_EQ(update.RowsAffected, UpdateModel(bound));
  db_.Change("INSERT INTO " + table_ + " (Id, Part, Grp, Title) VALUES (5, 7, 1, 'new')");
  db_.Change("DELETE FROM " + table_ + " WHERE Id = 9");
  model_[{5, 7}] = {1, "new"};
  model_.erase({9, 0});
  model_.erase({9, 1});
  update.Execute(none);
  EXPECT_EQ(update.RowsAffected, UpdateModel(bound));
  ExpectTableHoldsModel();
}

// The table holds count records, and its two indexes (the primary and one more) each a sound
// tree of count keys.
void ExpectBothTreesHold(TDataCursor& cursor, std::int32_t count) {
  EXPECT_EQ(cursor.GetTableRecordCount(), count);
  TIndexFile& index_file = cursor.Table()->IndexFile();
  for (const std::int32_t index : {0, 1}) {
    SCOPED_TRACE("index " + std::to_string(index));
    cursor.SetIndexNumber(index);
    const std::int32_t root = index_file.GetRootPage(index);
    if (count == 0) {
      EXPECT_EQ(root, 0);
      continue;
    }
    EXPECT_TRUE(cursor.VerifyIndexPage(root, nullptr, count));
    EXPECT_EQ(cursor.GetRecordCount(), count);
  }
}

// A tree of several levels (wide keys): each range takes the first keys of many leaves, the
// first of the whole index among them, and empties leaves on its way; its commit intervals fall
// inside it. After each, both indexes verify whole with one key per row left; a range deleted
// and rolled back leaves the files byte for byte as they were.
class DeepTreeDeleteTest : public ::testing::Test {
 protected:
  static constexpr int kRowCount = 1500;
  static constexpr int kGroups = 13;
  using Files = QueryDatabase::Files;

  void SetUp() override {
    Rows rows;
    for (int id = 0; id < kRowCount; ++id) {
      model_[id] = id % kGroups;
      rows.push_back({std::to_string(id), NameOf(id), std::to_string(id % kGroups)});
    }
    db_.CreateTable("deep",
                    {{"Id", classlib::ftInteger}, {"Name", classlib::ftString, 120},
                     {"Grp", classlib::ftInteger}},
                    {{"", {1, 2}, true}, {"ByGrp", {3}}}, rows);
  }
  static std::string NameOf(int id) { return std::string(100, 'n') + std::to_string(id); }
  Files TableFiles() const { return db_.TableFiles("deep"); }
  void ExpectTableHoldsModel() {
    Rows expected;
    for (const auto& [id, grp] : model_) {
      expected.push_back({std::to_string(id), NameOf(id), std::to_string(grp)});
    }
    EXPECT_EQ(db_.Select("SELECT Id, Name, Grp FROM deep ORDER BY Id, Name"), expected);
    TDataCursor cursor(db_.directory);
    cursor.Open("deep", false);
    ExpectBothTreesHold(cursor, static_cast<std::int32_t>(model_.size()));
    cursor.Close();
  }
  QueryDatabase db_;
  std::map<int, int> model_;  // Id -> Grp
};

TEST_F(DeepTreeDeleteTest, RangesLeaveEveryIndexSound) {
  const struct {
    const char* where;
    int low;
    int high;
  } cases[] = {
      {"Id >= 200 AND Id <= 899 COMMIT INTERVAL 7", 200, 899},
      {"Id < 150", -1000, 149},
      {"Id >= 1400 COMMIT INTERVAL 50", 1400, 100000},
      {"Id >= 950 AND Id <= 952", 950, 952},
      {"Id > 900 AND Id < 1300 COMMIT INTERVAL 1", 901, 1299},
      {"Id >= -5", -5, 100000},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.where);
    const auto expected = static_cast<std::int32_t>(std::erase_if(model_, [&](const auto& entry) {
      return entry.first >= row.low && entry.first <= row.high;
    }));
    EXPECT_EQ(db_.Change(std::string("DELETE FROM deep WHERE ") + row.where), expected);
    ExpectTableHoldsModel();
  }
}

TEST_F(DeepTreeDeleteTest, ARangeDeletedAndRolledBackLeavesTheFilesAsTheyWere) {
  const Files before = TableFiles();
  db_.directory.StartTransaction(false);
  EXPECT_EQ(db_.Change("DELETE FROM deep WHERE Id >= 100 AND Id <= 1200"), 1101);
  db_.statement.reset();
  db_.directory.RollbackTransaction(false);
  EXPECT_TRUE(TableFiles() == before);
  ExpectTableHoldsModel();
}

// A secondary index whose rows take their groups by turns (wide group texts, so that the tree
// has inner levels): consecutive rows of a range lie in different leaves of it, each removal
// going down a different way from the one before. After each range the table, both trees and
// the secondary index's order (groups, then records in the order they were added) are the
// model's.
class TurnTakingGroupsDeleteTest : public ::testing::Test {
 protected:
  static constexpr int kRowCount = 2000;
  static constexpr int kGroups = 50;

  void SetUp() override {
    Rows rows;
    for (int id = 0; id < kRowCount; ++id) {
      model_[id] = id % kGroups;
      rows.push_back({std::to_string(id), GroupOf(id % kGroups)});
    }
    db_.CreateTable("turns", {{"Id", classlib::ftInteger}, {"Grp", classlib::ftString, 150}},
                    {{"", {1}, true}, {"ByGrp", {2}}}, rows);
  }
  // Texts that part at their first letters, so that no page shares much of its keys.
  static std::string GroupOf(int group) {
    std::string text;
    for (int at = 0; text.size() < 140; ++at) {
      text += static_cast<char>('a' + (group * 7 + at) % 26);
    }
    return text + std::to_string(group);
  }
  void ExpectTableHoldsModel() {
    Rows by_id;
    std::vector<std::pair<std::string, int>> by_group;
    for (const auto& [id, group] : model_) {
      by_id.push_back({std::to_string(id), GroupOf(group)});
      by_group.emplace_back(GroupOf(group), id);
    }
    EXPECT_EQ(db_.Select("SELECT Id, Grp FROM turns ORDER BY Id"), by_id);
    std::ranges::sort(by_group);
    TDataCursor cursor(db_.directory);
    cursor.Open("turns", false);
    ExpectBothTreesHold(cursor, static_cast<std::int32_t>(model_.size()));
    // Records were added in the order of their ids: a group's keys follow that order.
    Rows expected;
    for (const auto& [group, id] : by_group) expected.push_back({std::to_string(id), group});
    EXPECT_EQ(ReadRows(cursor, 2), expected);
    cursor.Close();
  }
  QueryDatabase db_;
  std::map<int, int> model_;  // Id -> group
};

TEST_F(TurnTakingGroupsDeleteTest, RangesLeaveTheSecondaryTreeSoundAndInOrder) {
  const struct {
    const char* where;
    int low;
    int high;
  } cases[] = {
      {"Id >= 300 AND Id <= 1299 COMMIT INTERVAL 37", 300, 1299},
      {"Id = 1500", 1500, 1500},
      {"Id > 1300 AND Id < 1301", 0, -1},
      {"Id < 120", -1000, 119},
      {"Id >= 1700 COMMIT INTERVAL 1", 1700, 100000},
      {"Id >= 1290 AND Id <= 1450", 1290, 1450},
      {"Id >= -5", -5, 100000},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.where);
    const auto expected = static_cast<std::int32_t>(std::erase_if(model_, [&](const auto& entry) {
      return entry.first >= row.low && entry.first <= row.high;
    }));
    EXPECT_EQ(db_.Change(std::string("DELETE FROM turns WHERE ") + row.where), expected);
    ExpectTableHoldsModel();
  }
}

// --- Statements run while the walk goes on ----------------------------------------------------

// Runs one statement of its own, once, from the trigger hook at the first trigger call of the
// kind (3 after an update, 5 after a delete).
struct TOneStatementTrigger {
  std::int32_t kind = 0;
  std::string sql;
  bool done = false;
};

void RunOneStatement(void* user_data, std::int32_t kind, TDataSession&, std::uint8_t*,
                     const std::uint8_t*, std::int32_t, TDataCursor*, TDataDirectory* directory) {
  auto& trigger = *static_cast<TOneStatementTrigger*>(user_data);
  if (kind != trigger.kind || trigger.done || directory == nullptr) return;
  trigger.done = true;
  TQueryStatement statement(*directory);
  statement.Prepare(trigger.sql);
  TDataCursor* result = nullptr;
  statement.Execute(result);
}

// What the other statement does while the walk goes on: add a row or delete rows, ahead of the
// walk or behind it. A trigger runs it once the first row (x = 2) is changed, a progress
// callback before any row is.
struct MidWalkCase {
  const char* name;
  const char* sql;  // "T" stands for the table
  int added;        // the x of an added row (y 0), or 0
  std::function<bool(int x)> deleted;
  bool after_first_row_only;  // it deletes the first row: only once that is changed
};

const MidWalkCase kMidWalkCases[] = {
    {"a row added ahead", "INSERT INTO T (x, y) VALUES (301, 0)", 301, [](int) { return false; },
     false},
    {"a row added behind", "INSERT INTO T (x, y) VALUES (1, 0)", 1, [](int) { return false; },
     false},
    {"rows deleted ahead", "DELETE FROM T WHERE x >= 300 AND x <= 310", 0,
     [](int x) { return x >= 300 && x <= 310; }, false},
    {"the range's last row deleted", "DELETE FROM T WHERE x = 600", 0,
     [](int x) { return x == 600; }, false},
    {"the row behind deleted", "DELETE FROM T WHERE x = 2", 0, [](int x) { return x == 2; },
     true},
};

class MidWalkChangeTest : public ::testing::Test {
 protected:
  // x = 2, 4, ..., 600 with y = 0; the statement's range holds them all.
  void CreateTable(const std::string& table) {
    Rows rows;
    for (int x = 2; x <= 600; x += 2) rows.push_back({std::to_string(x), "0"});
    db_.CreateTable(table, {{"x", classlib::ftInteger}, {"y", classlib::ftInteger}},
                    {{"", {1}, true}}, rows);
  }
  static std::string ForTable(std::string sql, const std::string& table) {
    sql.replace(sql.find(" T ") + 1, 1, table);
    return sql;
  }
  static std::string ChangeOf(const std::string& table, bool remove) {
    const std::string where = " WHERE x >= 1 AND x <= 1000";
    return remove ? "DELETE FROM " + table + where : "UPDATE " + table + " SET y = y + 1" + where;
  }
  // The table once the change walked the rows it held at its start: those the other statement
  // left are changed (y 1) or gone, an added row stays as it came.
  void ExpectChanged(const std::string& table, const MidWalkCase& row, bool removed) {
    Rows expected;
    for (int x = 1; x <= 600; ++x) {
      if (x == row.added) {
        expected.push_back({std::to_string(x), "0"});
      } else if (x % 2 == 0 && !row.deleted(x) && !removed) {
        expected.push_back({std::to_string(x), "1"});
      }
    }
    EXPECT_EQ(db_.Select("SELECT x, y FROM " + table + " ORDER BY x"), expected);
  }
  // Rows the change met: those of its range less those deleted before the walk reached them.
  static int RowsMet(const MidWalkCase& row, bool first_row_changed) {
    int met = 0;
    for (int x = 2; x <= 600; x += 2) met += (x == 2 && first_row_changed) || !row.deleted(x);
    return met;
  }
  QueryDatabase db_;
};

// Under either lock protocol the walk by key changes each row of its range once, and a row
// another session holds locked stops the statement with the record lock error, leaving every
// row as the statement found it.
TEST_F(MidWalkChangeTest, EitherLockProtocolChangesEachRowOnceAndAHeldRowStopsTheWalk) {
  db_.session.SetLockRetryCount(1);
  db_.session.SetLockWaitTime(1);
  TDataDirectory other(*db_.engine.CreateSession(), db_.dir.str() + "/", "db");
  const MidWalkCase kNothing = {"", "", 0, [](int) { return false; }, false};
  for (const TLockProtocol protocol : {lpPessimistic, lpOptimistic}) {
    SCOPED_TRACE(protocol == lpPessimistic ? "pessimistic" : "optimistic");
    db_.session.SetLockProtocol(protocol);
    const std::string table = protocol == lpPessimistic ? "locks1" : "locks2";
    CreateTable(table);
    EXPECT_EQ(db_.Change(ChangeOf(table, false)), RowsMet(kNothing, false));
    ExpectChanged(table, kNothing, false);
    // Slot 100 holds x = 200, in the middle of the range.
    TDataTable theirs(other, table);
    theirs.Open(false, true);
    theirs.LockRecord(100);
    try {
      db_.Change("UPDATE " + table + " SET y = y + 5 WHERE x >= 1 AND x <= 1000");
      ADD_FAILURE() << "the held row did not stop the statement";
    } catch (const ELEDRAEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), LEDRA_RECLOCKFAILED);
    }
    db_.statement.reset();
    theirs.UnlockRecord(100);
    ExpectChanged(table, kNothing, false);
  }
}

TEST_F(MidWalkChangeTest, ATriggersStatementDuringTheWalkChangesNoRowTheRangeDidNotHold) {
  int run = 0;
  for (const bool remove : {false, true}) {
    for (const MidWalkCase& row : kMidWalkCases) {
      SCOPED_TRACE(std::string(remove ? "delete: " : "update: ") + row.name);
      const std::string table = "trig" + std::to_string(++run);
      CreateTable(table);
      TOneStatementTrigger trigger{remove ? 5 : 3, ForTable(row.sql, table)};
      db_.engine.SetTriggerHook(&trigger, &RunOneStatement);
      EXPECT_EQ(db_.Change(ChangeOf(table, remove)), RowsMet(row, true));
      db_.engine.SetTriggerHook(nullptr, nullptr);
      EXPECT_TRUE(trigger.done);
      ExpectChanged(table, row, remove);
      db_.statement.reset();
    }
  }
}

TEST_F(MidWalkChangeTest, AProgressCallbacksStatementChangesNoRowTheRangeDidNotHold) {
  int run = 0;
  for (const bool remove : {false, true}) {
    for (const MidWalkCase& row : kMidWalkCases) {
      if (row.after_first_row_only) continue;
      SCOPED_TRACE(std::string(remove ? "delete: " : "update: ") + row.name);
      const std::string table = "prog" + std::to_string(++run);
      CreateTable(table);
      const std::string sql = ForTable(row.sql, table);
      bool done = false;
      db_.statement = std::make_unique<TQueryStatement>(db_.directory);
      db_.statement->QueryProgress = [&](std::int32_t, bool&) {
        if (done) return;
        done = true;
        TQueryStatement statement(db_.directory);
        statement.Prepare(sql);
        TDataCursor* result = nullptr;
        statement.Execute(result);
      };
      db_.statement->Prepare(ChangeOf(table, remove));
      EXPECT_TRUE(db_.statement->Execute(db_.result));
      EXPECT_TRUE(done);
      EXPECT_EQ(db_.statement->RowsAffected, RowsMet(row, false));
      db_.statement.reset();
      ExpectChanged(table, row, remove);
    }
  }
}

}  // namespace
}  // namespace dbe::testing
