/*
 * Feeds the text byte by byte into a line buffer and has Kvb_TakeWrappedLine cut it once the
 * column passes the width. The cut part goes to the output and the rest begins the next line. A
 * line feed flushes the buffer uncut.
 */
#include "actions/formatting/hard_wrap.h"

#include <algorithm>
#include <limits>

#include "util/kv_word_wrap.h"

namespace formatting {

std::string HardWrapText(const std::string& text, const HardWrap& wrap) {
  const int width = static_cast<int>(
      std::clamp<std::int64_t>(wrap.width, 1, std::numeric_limits<int>::max() / 2));
  std::string output;
  output.reserve(text.size() + text.size() / 32);
  std::string buffer;
  std::int64_t column = 0;
  bool skip_blanks = false;
  for (const char c : text) {
    if (skip_blanks && (c == ' ' || c == '\t')) continue;
    skip_blanks = false;
    if (c == '\t') {
      // Tabs turn into blanks up to the next multiple of four: at column 5 three are added.
      const std::int64_t blanks = 4 - column % 4;
      buffer.append(static_cast<std::size_t>(blanks), ' ');
      column += blanks;
    } else if (c == '\n') {
      buffer += c;
      output += buffer;
      buffer.clear();
      column = 0;
      continue;
    } else if (c == '\r') {
      buffer += c;
      continue;
    } else {
      buffer += c;
      ++column;
    }
    if (column > width) {
      output += Kvb_TakeWrappedLine(buffer, width, wrap.justify, false, wrap.word_bounds);
      output += "\r\n";
      if (wrap.indent) buffer.insert(0, 1, ' ');
      column = static_cast<std::int64_t>(buffer.size());
      // Further blanks in the input are swallowed, so a run of them does not pile up in the new
      // line.
      if (wrap.word_bounds && !buffer.empty() && (buffer.back() == ' ' || buffer.back() == '\t')) {
        skip_blanks = true;
      }
    }
  }
  output += buffer;
  return output;
}

}  // namespace formatting
