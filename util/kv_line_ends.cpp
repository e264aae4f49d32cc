/*
 * Converts line ends in a single pass into a new string that then replaces the text, and counts
 * lines by their CR characters.
 */
#include "util/kv_line_ends.h"

#include <algorithm>

void Kvb_ConvertLineEndsToLf(std::string& text) {
  std::string converted;
  converted.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      converted += text[i];
    } else {
      converted += '\n';
      // Skips the LF of a CR LF pair so it gives one line end; "\r\r\n" gives two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  text = std::move(converted);
}

void Kvb_ConvertLineEndsToCrLf(std::string& text) {
  std::string converted;
  converted.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Looks back in the source, not in the output, so existing CR LF pairs stay unchanged.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) converted += '\r';
    converted += text[i];
  }
  text = std::move(converted);
}

int Kvb_CountLines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\r')) + 1;
}
