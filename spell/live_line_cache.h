// The checked state of one line of a watched text: the text as last checked, the misspelled
// words in it as column ranges, and whether it must be checked again.
#pragma once

#include <string>
#include <vector>

namespace spell {

struct TSpellingError {
  int first_column = 0;  // within the line, 0-based
  int end_column = 0;    // the column after the word's last character
  bool operator==(const TSpellingError&) const = default;
};

struct TLineCache {
  std::string text;
  std::vector<TSpellingError> errors;
  bool dirty = true;
};

struct TWavePoint {
  int x = 0;
  int y = 0;
  bool operator==(const TWavePoint&) const = default;
};

// The wavy underline from x0 to x1 under a line whose text ends at base_y: points 2 pixels
// apart, alternately 4 and 2 pixels above the base (the first one 4), at most 1,024 of them;
// the last point is moved to x1. None when x0 is not left of x1.
std::vector<TWavePoint> WavyLinePoints(int x0, int x1, int base_y);

}  // namespace spell
