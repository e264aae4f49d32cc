// The pipeline's "Add to Lines" step: a prefix and a suffix for each line, with numbering
// macros ("%d%", "%0d%", "%sd%", "%-d%", "%c%", "%C%") that count the lines.
#pragma once

#include <cstdint>
#include <string>

namespace formatting {

// Replaces every occurrence of each macro, in the order above, by line index + 1 (padded to the
// digits of total) or by the letter of the index.
std::string ExpandLineNumberMacros(const std::string& text, std::int64_t total, std::int64_t index);

struct LineAdditions {
  std::string prefix;  // as typed: macros and \n \t escapes still in it
  std::string suffix;
  bool also_empty_lines = false;
};

// The line with its prefix and suffix. The counts are of all lines and of the non-empty lines;
// the indexes the line's zero-based places among them.
std::string AddToLine(const std::string& line, const LineAdditions& add, std::int64_t total_lines,
                      std::int64_t non_empty_lines, std::int64_t index, std::int64_t non_empty_index);

}  // namespace formatting
