// The wavy line drawn under a misspelled word: its points, shared by every view that draws it.
#pragma once

#include <vector>

namespace classlib {

struct TWavePoint {
  int x = 0;
  int y = 0;
  bool operator==(const TWavePoint&) const = default;
};

// The wavy underline from x0 to x1 under text that ends at base_y: points 2 pixels apart,
// alternately 4 and 2 pixels above the base (the first one 4), at most 1,024 of them; the last
// point is moved to x1. None when x0 is not left of x1.
std::vector<TWavePoint> WavyLinePoints(int x0, int x1, int base_y);

}  // namespace classlib
