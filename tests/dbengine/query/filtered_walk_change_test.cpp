// UPDATE and DELETE walk the rows of a key range on the walked index, alone or beside a
// condition the index cannot answer: every row the condition holds for is changed once, no other
// row is touched, and the rows affected say so, for ranges closed at both ends, empty, reversed,
// reaching past the last key or lying wholly outside the keys. The cases run one after another on
// the same rows, each on what the ones before left. The table spans more than one commit
// interval, so the walk goes on over interval commits.
#include <functional>
#include <map>
#include <string>

#include "query_fixture.h"

namespace dbe::testing {
namespace {

constexpr int kWalkedRows = 1500;

struct WalkedRow {
  int grp = 0;
  std::string title;
};
using WalkedModel = std::map<int, WalkedRow>;

struct RangeCase {
  const char* name;
  const char* where;
  std::function<bool(int id, const WalkedRow& row)> holds;
};

const RangeCase kRangeCases[] = {
    {"closed at both ends", "Id >= 100 AND Id <= 1300",
     [](int id, const WalkedRow&) { return id >= 100 && id <= 1300; }},
    {"one key", "Id >= 700 AND Id <= 700", [](int id, const WalkedRow&) { return id == 700; }},
    {"empty between its bounds", "Id >= 800 AND Id < 800",
     [](int, const WalkedRow&) { return false; }},
    {"bounds reversed", "Id > 900 AND Id < 100", [](int, const WalkedRow&) { return false; }},
    {"reaching past the last key", "Id >= 1400 AND Id <= 5000",
     [](int id, const WalkedRow&) { return id >= 1400; }},
    {"wholly past the last key", "Id > 5000", [](int, const WalkedRow&) { return false; }},
    {"wholly below the first key", "Id <= 0", [](int, const WalkedRow&) { return false; }},
    {"open at the top", "Id >= 1000", [](int id, const WalkedRow&) { return id >= 1000; }},
    {"beside a condition on another column", "Id >= 200 AND Id <= 1200 AND Grp = 3",
     [](int id, const WalkedRow& row) { return id >= 200 && id <= 1200 && row.grp == 3; }},
    {"beside a text condition", "Id > 300 AND Title = 't7'",
     [](int id, const WalkedRow& row) { return id > 300 && row.title == "t7"; }},
};

class FilteredWalkChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Rows rows;
    for (int id = 1; id <= kWalkedRows; ++id) {
      model_[id] = {id % 10, "t" + std::to_string(id % 13)};
      rows.push_back({std::to_string(id), std::to_string(model_[id].grp), model_[id].title});
    }
    db_.CreateTable("walk",
                    {{"Id", classlib::ftInteger}, {"Grp", classlib::ftInteger},
                     {"Title", classlib::ftString, 20}},
                    {{"", {1}, true}, {"ByGrp", {2}}}, rows);
  }
  // The table's rows against the model's, in key order.
  void ExpectTableHoldsModel() {
    Rows expected;
    for (const auto& [id, row] : model_) {
      expected.push_back({std::to_string(id), std::to_string(row.grp), row.title});
    }
    EXPECT_EQ(db_.Select("SELECT Id, Grp, Title FROM walk ORDER BY Id"), expected);
  }
  QueryDatabase db_;
  WalkedModel model_;
};

TEST_F(FilteredWalkChangeTest, UpdateChangesEachRowOfTheRangeOnce) {
  for (const RangeCase& range : kRangeCases) {
    SCOPED_TRACE(range.name);
    int expected = 0;
    for (auto& [id, row] : model_) {
      if (!range.holds(id, row)) continue;
      row = {row.grp + 1, "changed"};
      ++expected;
    }
    EXPECT_EQ(db_.Change(std::string("UPDATE walk SET Title = 'changed', Grp = Grp + 1 WHERE ") +
                         range.where),
              expected);
    ExpectTableHoldsModel();
  }
}

TEST_F(FilteredWalkChangeTest, DeleteRemovesEachRowOfTheRangeOnce) {
  for (const RangeCase& range : kRangeCases) {
    SCOPED_TRACE(range.name);
    int expected = 0;
    for (auto it = model_.begin(); it != model_.end();) {
      if (range.holds(it->first, it->second)) {
        it = model_.erase(it);
        ++expected;
      } else {
        ++it;
      }
    }
    EXPECT_EQ(db_.Change(std::string("DELETE FROM walk WHERE ") + range.where), expected);
    ExpectTableHoldsModel();
  }
}

}  // namespace
}  // namespace dbe::testing
