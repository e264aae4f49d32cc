// The spare pool: a take gives the last spare given when it has room enough, else the closest
// fit, else nothing; a full pool frees the spare kept longest; a spare is given out once.
#include "dbengine/core/files/spare_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace dbe {
namespace spare_pool_test {

struct Spare {
  std::int32_t room = 0;
  int id = 0;
};

// Gives spares of the rooms in order, each with its position as its id.
void GiveAll(TSparePool<Spare>& pool, const std::vector<std::int32_t>& rooms) {
  for (std::size_t i = 0; i < rooms.size(); ++i) {
    pool.Give(rooms[i], std::make_unique<Spare>(Spare{rooms[i], static_cast<int>(i)}));
  }
}

std::vector<int> DrainIds(TSparePool<Spare>& pool) {
  std::vector<int> ids;
  while (std::unique_ptr<Spare> spare = pool.Take(0)) ids.push_back(spare->id);
  return ids;
}

TEST(SparePoolTest, TakesTheLastGivenOrTheClosestFitOrNothing) {
  struct Row {
    const char* name;
    std::vector<std::int32_t> rooms;  // given in this order
    std::int32_t needed;
    int taken_id;  // -1: nothing fits
  };
  const Row rows[] = {
      {"empty pool", {}, 1, -1},
      {"the only one fits exactly", {100}, 100, 0},
      {"the only one is short", {100}, 101, -1},
      {"the last given fits", {300, 100, 200}, 150, 2},
      {"the last given fits with room to spare", {100, 500}, 50, 1},
      {"the last given is short: closest fit", {400, 250, 300, 100}, 200, 1},
      {"the last given is short: exact fit", {400, 250, 500, 10}, 250, 1},
      {"all short", {10, 20, 30}, 31, -1},
      {"only the first fits", {90, 10, 30}, 80, 0},
      {"equal rooms: the newest", {64, 64, 64}, 64, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TSparePool<Spare> pool(16);
    GiveAll(pool, row.rooms);
    const std::unique_ptr<Spare> taken = pool.Take(row.needed);
    if (row.taken_id < 0) {
      EXPECT_EQ(taken, nullptr);
      EXPECT_EQ(pool.Size(), row.rooms.size());
      continue;
    }
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->id, row.taken_id);
    EXPECT_GE(taken->room, row.needed);
    // Every other spare stays, once each.
    std::vector<int> rest = DrainIds(pool);
    rest.push_back(taken->id);
    std::ranges::sort(rest);
    std::vector<int> all(row.rooms.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    EXPECT_EQ(rest, all);
  }
}

TEST(SparePoolTest, AFullPoolFreesTheSpareKeptLongest) {
  TSparePool<Spare> pool(4);
  GiveAll(pool, {50, 20, 80, 20, 60, 70});  // the first two go for the last two
  EXPECT_EQ(pool.Size(), 4u);
  pool.Give(10, nullptr);  // nothing to keep
  EXPECT_EQ(pool.Size(), 4u);
  EXPECT_EQ(pool.Take(81), nullptr);
  // The newest first while they fit.
  EXPECT_EQ(DrainIds(pool), (std::vector<int>{5, 4, 3, 2}));
  EXPECT_EQ(pool.Size(), 0u);

  GiveAll(pool, {30, 40});
  pool.Clear();
  EXPECT_EQ(pool.Size(), 0u);
  EXPECT_EQ(pool.Take(0), nullptr);

  TSparePool<Spare> none(0);  // keeps nothing
  GiveAll(none, {8});
  EXPECT_EQ(none.Size(), 0u);
}

}  // namespace spare_pool_test
}  // namespace dbe
