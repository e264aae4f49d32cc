// The pipeline's line sort and prune: ordering the lines (ascending, descending, reversed or
// shuffled) and removing duplicate lines, in O(n log n) for a sort and O(n) otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace formatting {

enum class LineOrder { kNone = 0, kAscending = 1, kDescending = 2, kReverse = 3, kRandom = 4 };

struct LineSort {
  LineOrder order = LineOrder::kNone;
  bool case_insensitive = false;
  bool remove_duplicates = false;
};

// A random whole number from low to high inclusive (KV_RandomInRange by default).
using RandomInRange = std::function<std::int32_t(std::int32_t low, std::int32_t high)>;

// The lines in the new order, each followed by CR LF. After a sort each line drops the lines
// right after it that equal it; otherwise every later repeat of a line goes. Lines are equal
// when byte-identical or, without letter case, equal once lower-cased in the code page.
std::string SortAndPruneLines(const std::string& text, const LineSort& sort,
                              const RandomInRange& random = {});

}  // namespace formatting
