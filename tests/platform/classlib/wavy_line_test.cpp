// The wavy underline's points.
#include <gtest/gtest.h>

#include <vector>

#include "platform/classlib/wavy_line.h"

namespace classlib {
namespace {

TEST(WavyLineTest, PointsTwoPixelsApartAlternatingUnderTheText) {
  struct Row {
    const char* name;
    int x0, x1, base_y;
    std::vector<TWavePoint> points;
  } rows[] = {
      {"even width", 10, 18, 30, {{10, 26}, {12, 28}, {14, 26}, {18, 28}}},
      {"odd width", 0, 5, 20, {{0, 16}, {2, 18}, {5, 16}}},
      {"one step", 3, 4, 10, {{4, 6}}},
      {"empty", 7, 7, 10, {}},
      {"reversed", 9, 2, 10, {}},
  };
  // The points lie 4 and 2 above base_y in turn. Their number is half the width rounded up, and
  // the last one is moved to x1: from 10 to 18 gives 10, 12, 14 and then 18, not 16.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(WavyLinePoints(row.x0, row.x1, row.base_y), row.points);
  }
  const std::vector<TWavePoint> long_line = WavyLinePoints(0, 5000, 10);
  // Steps of two would need 2500 points. The count is capped at 1024, but the line must still end
  // at x1.
  ASSERT_EQ(long_line.size(), 1024u);
  EXPECT_EQ(long_line.back().x, 5000);
}

}  // namespace
}  // namespace classlib
