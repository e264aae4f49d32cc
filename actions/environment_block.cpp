/*
 * Gathers characters into a current entry in one pass, with a flag telling whether the previous
 * character ended a line.
 */
#include "actions/environment_block.h"

namespace actions {

std::vector<std::string> BuildEnvironmentBlock(std::string_view lines) {
  std::vector<std::string> entries;
  std::string current;
  bool after_line_end = false;
  for (const char c : lines) {
    // For "A=1\r\nB=2" this skips the \n, which would otherwise find current empty and end the
    // block.
    if (c == '\n' && after_line_end) {
      after_line_end = false;
      continue;
    }
    if (c == '\r' || c == '\n') {
      if (current.empty()) return entries;
      entries.push_back(std::move(current));
      current.clear();
      after_line_end = true;
      continue;
    }
    after_line_end = false;
    current += c;
  }
  if (!current.empty()) entries.push_back(std::move(current));
  return entries;
}

}  // namespace actions
