// The per-line stripping of the formatting pipeline: fixed counts off either end, everything
// before or after a marker, lists of leading and trailing items, and excess white space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace formatting {

// A step that is off has its count 0, its marker empty or its list empty.
struct LineStripping {
  std::int64_t trim_left = 0;
  std::int64_t trim_right = 0;
  std::string keep_from;     // strip everything before its first occurrence
  std::string keep_through;  // strip everything after its first occurrence
  std::vector<std::string> leading_items;
  std::vector<std::string> trailing_items;
  bool trim_whitespace = false;
};

// The items of a comma-separated list: an empty item before a comma stands for a comma itself;
// an empty rest after a final comma is no item.
std::vector<std::string> ParseStripItems(const std::string& list);

// The line with the steps applied in order. Linear in the line for a fixed item list.
std::string StripLine(const std::string& line, const LineStripping& strip);

}  // namespace formatting
