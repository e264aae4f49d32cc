/*
 * Steps rightward from x0, choosing each height by the parity of the points placed.
 */
#include "platform/classlib/wavy_line.h"

namespace classlib {

std::vector<TWavePoint> WavyLinePoints(int x0, int x1, int base_y) {
  constexpr int kMaxPoints = 1024;
  std::vector<TWavePoint> points;
  for (int x = x0; x < x1 && static_cast<int>(points.size()) < kMaxPoints; x += 2) {
    points.push_back({x, points.size() % 2 == 0 ? base_y - 4 : base_y - 2});
  }
  // From 0 to 5 the x values 0, 2, 4 become 0, 2, 5.
  if (!points.empty()) points.back().x = x1;
  return points;
}

}  // namespace classlib
