// The pipeline's line-break trimming: dropping extra blank lines and joining the lines of a
// paragraph (or of the whole text) with blanks.
#pragma once

#include <string>

namespace formatting {

struct LineBreakTrim {
  bool trim_blank_lines = true;
  bool remove_linebreaks = false;
  bool even_between_paragraphs = false;
  bool no_spaces_between = false;
};

// The text's lines walked once with a pending paragraph break; linear in the text.
std::string TrimLinebreaks(const std::string& text, const LineBreakTrim& trim);

}  // namespace formatting
