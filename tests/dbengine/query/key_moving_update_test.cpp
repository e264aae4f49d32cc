// An UPDATE walked by its bounds on the primary index that moves every row's keys in two wide
// secondary indexes (trees of several levels): to the neighbouring value (within a leaf and into
// the next), across inner pages, before every key and after the last, many into one place. After
// each statement every index verifies whole and holds exactly the model's keys in order, with
// caches of many buffers and of one. A statement rolled back, and one refused part-way by a
// duplicate in a unique index, leave the files byte for byte as they were.
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "query_fixture.h"

namespace dbe::testing {
namespace {

constexpr int kMovingRows = 1500;
constexpr int kMovingGroups = 13;

using Files = QueryDatabase::Files;

struct MoveCase {
  const char* set_where;  // after "UPDATE moves SET "
  int low;
  int high;
  int (*grp)(int old_grp);
};

// The table: Id, Name (wide), Grp; the primary index on Id, ByGrpName on (Grp, Name) and the
// unique ByNameGrp on (Name, Grp); with the model of its rows.
class MovingTable {
 public:
  explicit MovingTable(bool one_buffer_caches) {
    if (one_buffer_caches) {
      db_.engine.MaxDataBufferCount = 1;
      db_.engine.MaxIndexBufferCount = 1;
    }
    Rows rows;
    for (int id = 0; id < kMovingRows; ++id) {
      model_[id] = id % kMovingGroups;
      rows.push_back({std::to_string(id), NameOf(id), std::to_string(id % kMovingGroups)});
    }
    db_.CreateTable("moves",
                    {{"Id", classlib::ftInteger}, {"Name", classlib::ftString, 120},
                     {"Grp", classlib::ftInteger}},
                    {{"", {1}, true}, {"ByGrpName", {3, 2}}, {"ByNameGrp", {2, 3}, true}}, rows);
  }
  // Runs the case's statement; its rows affected. The model follows it.
  std::int32_t Update(const MoveCase& row) {
    return db_.Change(std::string("UPDATE moves SET ") + row.set_where);
  }
  // The case applied to the model; the rows it moves.
  std::int32_t Moved(const MoveCase& row) {
    std::int32_t moved = 0;
    for (auto& [id, grp] : model_) {
      if (id < row.low || id > row.high) continue;
      grp = row.grp(grp);
      ++moved;
    }
    return moved;
  }
  static std::string NameOf(int id) { return std::string(100, 'n') + std::to_string(id); }
  Files TableFiles() const { return db_.TableFiles("moves"); }
  // The model's Ids in the order of the index (0: Id, 1: Grp then Name, 2: Name then Grp).
  std::vector<std::string> ModelOrder(std::int32_t index) const {
    std::vector<std::tuple<int, std::string, int>> keys;
    for (const auto& [id, grp] : model_) {
      if (index == 1) keys.emplace_back(grp, NameOf(id), id);
      if (index == 2) keys.emplace_back(0, NameOf(id), id);  // names are unique
      if (index == 0) keys.emplace_back(id, std::string(), id);
    }
    std::ranges::sort(keys);
    std::vector<std::string> ids;
    for (const auto& key : keys) ids.push_back(std::to_string(std::get<2>(key)));
    return ids;
  }
  void ExpectTableHoldsModel() {
    Rows expected;
    for (const auto& [id, grp] : model_) {
      expected.push_back({std::to_string(id), NameOf(id), std::to_string(grp)});
    }
    EXPECT_EQ(db_.Select("SELECT Id, Name, Grp FROM moves ORDER BY Id"), expected);
    ExpectIndexesHold(db_.directory, "moves", 3, static_cast<std::int32_t>(model_.size()),
                      [this](std::int32_t index) { return ModelOrder(index); });
  }
  QueryDatabase db_;
  std::map<int, int> model_;  // Id -> Grp
};

const bool kCacheCases[] = {false, true};

std::string CacheName(bool one_buffer_caches) {
  return one_buffer_caches ? "caches of one buffer" : "caches of many buffers";
}


const MoveCase kMoveCases[] = {
    {"Grp = Grp + 1 WHERE Id >= 0 AND Id <= 399", 0, 399, [](int g) { return g + 1; }},
    {"Grp = Grp + 5 WHERE Id >= 400 AND Id <= 799 COMMIT INTERVAL 7", 400, 799,
     [](int g) { return g + 5; }},
    {"Grp = Grp - 100 WHERE Id >= 800 AND Id <= 849", 800, 849, [](int g) { return g - 100; }},
    {"Grp = Grp + 1000 WHERE Id >= 1400", 1400, kMovingRows, [](int g) { return g + 1000; }},
    {"Grp = 6 WHERE Id >= 850 AND Id <= 1199 COMMIT INTERVAL 50", 850, 1199,
     [](int) { return 6; }},
    {"Grp = Grp - 1 WHERE Id >= -5", -5, kMovingRows, [](int g) { return g - 1; }},
};

TEST(KeyMovingUpdateTest, EachMoveLeavesEveryIndexSoundAndInTheModelsOrder) {
  for (const bool one_buffer_caches : kCacheCases) {
    SCOPED_TRACE(CacheName(one_buffer_caches));
    MovingTable table(one_buffer_caches);
    for (const MoveCase& row : kMoveCases) {
      SCOPED_TRACE(row.set_where);
      EXPECT_EQ(table.Update(row), table.Moved(row));
      table.ExpectTableHoldsModel();
    }
  }
}

TEST(KeyMovingUpdateTest, MovesRolledBackLeaveTheFilesAsTheyWere) {
  for (const bool one_buffer_caches : kCacheCases) {
    SCOPED_TRACE(CacheName(one_buffer_caches));
    MovingTable table(one_buffer_caches);
    const Files before = table.TableFiles();
    table.db_.directory.StartTransaction(false);
    // An interval commit would end the caller's transaction: those cases stay out.
    for (const MoveCase& row : kMoveCases) {
      if (std::string_view(row.set_where).find("COMMIT") == std::string_view::npos) {
        table.Update(row);
      }
    }
    table.db_.statement.reset();
    table.db_.directory.RollbackTransaction(false);
    EXPECT_TRUE(table.TableFiles() == before);
    table.ExpectTableHoldsModel();
  }
}

// The eleventh row's new keys would repeat the tenth's in the unique index: the statement is
// refused after ten rows have moved their keys, and takes them back.
TEST(KeyMovingUpdateTest, ADuplicatePartWayLeavesTheFilesAsTheyWere) {
  for (const bool one_buffer_caches : kCacheCases) {
    SCOPED_TRACE(CacheName(one_buffer_caches));
    MovingTable table(one_buffer_caches);
    table.db_.Change("UPDATE moves SET Grp = Grp + 1 WHERE Id >= 0 AND Id <= 99");
    for (auto& [id, grp] : table.model_) {
      if (id <= 99) ++grp;
    }
    const Files before = table.TableFiles();
    try {
      // The interval spans the statement (a cache of one buffer would make it one row).
      table.db_.Change(
          "UPDATE moves SET Grp = 0, Name = 'same' WHERE Id >= 10 AND Id <= 20 COMMIT INTERVAL "
          "100");
      ADD_FAILURE() << "no key violation";
    } catch (const ELEDRAEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), LEDRA_KEYVIOL);
      EXPECT_EQ(error.ErrorIndexName(), "ByNameGrp");
    }
    EXPECT_TRUE(table.TableFiles() == before);
    table.ExpectTableHoldsModel();
  }
}

}  // namespace
}  // namespace dbe::testing
