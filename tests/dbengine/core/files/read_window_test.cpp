/*
 * Checks a window that maps runs of consecutive numbers to positions in one area. Lookups leave
 * the window unchanged, while taking an image marks its number as no longer held but keeps its
 * position. Setting the window again or dropping it discards the earlier runs and marks.
 */
#include "dbengine/core/files/read_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace dbe {
namespace {

// The run covers count numbers from first on, at consecutive positions from at: {20, 4, 5} puts 20
// at 5 and 23 at 5 + 3 = 8, and 24 is outside it.
struct TRunPlaced {
  std::int32_t first;
  std::int32_t count;
  std::int32_t at;
};

TEST(ReadWindowTest, PositionsFollowTheRunsWhereverTheyLie) {
  const struct {
    const char* name;
    std::vector<TRunPlaced> runs;
    std::vector<std::pair<std::int32_t, std::int32_t>> positions;  // number, position (-1: none)
  } cases[] = {
      {"none", {}, {{1, -1}, {5, -1}}},
      {"one run", {{10, 3, 0}}, {{9, -1}, {10, 0}, {12, 2}, {13, -1}}},
      {"runs out of order, a gap between them",
       {{50, 2, 0}, {20, 4, 5}},
       {{50, 0}, {51, 1}, {52, -1}, {20, 5}, {23, 8}, {24, -1}, {19, -1}}},
      {"an empty or invalid run is no run", {{7, 0, 0}, {0, 3, 0}, {8, 2, -1}}, {{7, -1}, {8, -1}}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TReadWindow window;
    for (const TRunPlaced& run : row.runs) window.Add(run.first, run.count, run.at);
    for (const auto& [number, position] : row.positions) {
      EXPECT_EQ(window.Position(number), position) << number;
      EXPECT_EQ(window.Holds(number), position >= 0) << number;
    }
  }
}

TEST(ReadWindowTest, EachImageIsHandedOutOnceUntilTheWindowIsSetAgain) {
  TReadWindow window;
  // Numbers 4 and 5 get positions 0 and 1, and the added run puts 30 right behind them at 2.
  window.Set(4, 2);
  window.Add(30, 1, 2);
  EXPECT_EQ(window.Take(5), 1);
  EXPECT_EQ(window.Take(5), -1);
  EXPECT_FALSE(window.Holds(5));
  EXPECT_EQ(window.Position(5), 1);  // still in the area, handed out
  EXPECT_EQ(window.Take(30), 2);
  EXPECT_TRUE(window.Holds(4));
  window.Set(5, 1);  // the area holds other bytes now
  EXPECT_EQ(window.Position(4), -1);
  EXPECT_EQ(window.Position(30), -1);
  EXPECT_EQ(window.Take(5), 0);
  window.Drop();
  EXPECT_TRUE(window.Empty());
  EXPECT_FALSE(window.Holds(5));
}

}  // namespace
}  // namespace dbe
