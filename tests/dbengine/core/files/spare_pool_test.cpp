// The spare pool: a take gives the last spare given when it has room enough, else the closest
// fit among the latest given, else nothing; a full pool frees the spare kept longest; a spare is
// given out once; making room for a hand-over sets the bound to it and frees older spares.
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

TEST(SparePoolTest, AFitBeyondTheLatestGivenIsNotSearchedFor) {
  TSparePool<Spare> pool(1000);
  std::vector<std::int32_t> rooms(TSparePool<Spare>::kSearchDepth + 1, 10);
  rooms.front() = 50;  // the only one that fits, just beyond the search
  GiveAll(pool, rooms);
  EXPECT_EQ(pool.Take(40), nullptr);
  EXPECT_EQ(pool.Size(), rooms.size());
  rooms.front() = 10;
  rooms.back() = 5;
  rooms[1] = 50;  // the oldest the search reaches
  TSparePool<Spare> reached(1000);
  GiveAll(reached, rooms);
  const std::unique_ptr<Spare> taken = reached.Take(40);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->id, 1);
}

TEST(SparePoolTest, MakingRoomBoundsThePoolByTheHandOver) {
  struct Row {
    const char* name;
    std::size_t min_kept;
    std::size_t before;  // spares given before, ids 0 on
    std::size_t count;   // then room made for these, given after
    std::size_t kept_before;  // how many of the earlier ones stay: the newest
  };
  const Row rows[] = {
      {"a small hand-over keeps older spares up to the least bound", 4, 3, 1, 3},
      {"a small hand-over over a full pool", 4, 4, 2, 2},
      {"a large hand-over frees every older spare", 4, 10, 20, 0},
      {"a hand-over after a large one lowers the bound", 4, 20, 1, 3},
      {"a hand-over of nothing keeps the least bound", 4, 9, 0, 4},
      {"no least bound", 0, 5, 3, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TSparePool<Spare> pool(row.min_kept);
    pool.MakeRoomFor(row.before);
    GiveAll(pool, std::vector<std::int32_t>(row.before, 8));
    ASSERT_EQ(pool.Size(), row.before);
    pool.MakeRoomFor(row.count);
    EXPECT_EQ(pool.Size(), row.kept_before);
    for (std::size_t i = 0; i < row.count; ++i) {
      pool.Give(8, std::make_unique<Spare>(Spare{8, static_cast<int>(1000 + i)}));
    }
    EXPECT_EQ(pool.Size(), row.kept_before + row.count);
    // The hand-over's spares first, newest first; then the newest of the earlier ones.
    std::vector<int> expected;
    for (std::size_t i = row.count; i-- > 0;) expected.push_back(static_cast<int>(1000 + i));
    for (std::size_t i = 0; i < row.kept_before; ++i) {
      expected.push_back(static_cast<int>(row.before - 1 - i));
    }
    EXPECT_EQ(DrainIds(pool), expected);
  }
}

// A hand-over of nothing lowers a raised bound back to the least one even when the pool holds
// fewer spares than that: what comes after is bounded by the least bound again.
TEST(SparePoolTest, AHandOverOfNothingLowersARaisedBoundWhateverThePoolHolds) {
  struct Row {
    const char* name;
    std::size_t raised_to;  // room made first: the bound before the hand-over of nothing
    std::size_t given;      // spares given before it
    std::size_t kept;       // spares the pool holds after kMore more are given
  };
  constexpr std::size_t kLeast = 4;
  constexpr std::size_t kMore = 5;
  const Row rows[] = {
      {"the bound raised far, fewer spares than the least bound", 10, 2, kLeast},
      {"the bound raised far, as many spares as the least bound", 10, 4, kLeast},
      {"the bound raised a little, fewer spares than the least bound", 6, 2, kLeast},
      {"the bound raised a little, as many spares as the least bound", 6, 4, kLeast},
      {"the bound at its least, few spares", 0, 2, kLeast},
      {"the bound at its least, no spare", 0, 0, kLeast},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TSparePool<Spare> pool(kLeast);
    pool.MakeRoomFor(row.raised_to);
    GiveAll(pool, std::vector<std::int32_t>(row.given, 8));
    pool.MakeRoomFor(0);
    EXPECT_EQ(pool.Size(), row.given);
    for (std::size_t i = 0; i < kMore; ++i) {
      pool.Give(8, std::make_unique<Spare>(Spare{8, static_cast<int>(1000 + i)}));
    }
    EXPECT_EQ(pool.Size(), row.kept);
    // The newest kept, newest first.
    std::vector<int> expected;
    for (std::size_t i = kMore; i-- > kMore - row.kept;) {
      expected.push_back(static_cast<int>(1000 + i));
    }
    EXPECT_EQ(DrainIds(pool), expected);
  }
}

}  // namespace spare_pool_test
}  // namespace dbe
