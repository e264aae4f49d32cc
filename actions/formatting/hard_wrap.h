// The pipeline's hard wrap: every line longer than the width is cut into lines of at most that
// width (at word bounds when asked), optionally justified and with the rest indented.
#pragma once

#include <cstdint>
#include <string>

namespace formatting {

struct HardWrap {
  std::int64_t width = 76;
  bool justify = false;
  bool indent = false;
  bool word_bounds = true;
};

// One pass over the text with a line buffer that never grows past the width plus one line cut,
// so the work is linear in the text for a given width. A width below 1 counts as 1.
std::string HardWrapText(const std::string& text, const HardWrap& wrap);

}  // namespace formatting
