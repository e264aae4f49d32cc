/*
 * Rebuilds the text line by line, deciding what goes between the output so far and the next line.
 * Dropped blank lines leave a single pending break, so several in a row count once. Leading ones
 * leave none.
 */
#include "actions/formatting/line_break_trim.h"

#include "actions/formatting/format_lines.h"

namespace formatting {

std::string TrimLinebreaks(const std::string& text, const LineBreakTrim& trim) {
  std::string output;
  bool pending_break = false;
  for (const std::string& line : SplitFormatLines(text)) {
    if (line.empty() && trim.trim_blank_lines) {
      if (!output.empty() && !trim.even_between_paragraphs) pending_break = true;
      continue;
    }
    // For the lines a, blank, b this gives "a\r\nb" when joining and "a\r\n\r\nb" when not.
    if (pending_break) {
      output += "\r\n";
      pending_break = false;
    }
    if (output.empty()) {
      output = line;
      continue;
    }
    if (trim.remove_linebreaks && (!line.empty() || trim.even_between_paragraphs)) {
      // Bytes of 128 and up are no control characters, so they get their blank too.
      const bool after_control = static_cast<unsigned char>(output.back()) <= 13;
      // A line break just written needs no blank after it.
      if (!after_control && !trim.no_spaces_between) output += ' ';
      output += line;
      continue;
    }
    output += "\r\n";
    output += line;
    if (line.empty() && !trim.trim_blank_lines) output += "\r\n";
  }
  return output;
}

}  // namespace formatting
