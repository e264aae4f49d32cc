#include "kv_word_wrap.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "kv_justify.h"

namespace {

// Justification never puts more blanks than this into one gap.
constexpr int kMaxBlanksPerGap = 15;

bool IsWhiteSpace(char c) { return c == ' ' || c == '\n' || c == '\t'; }

bool IsBreakPunctuation(char c) { return std::string_view(",.;!-/\\").find(c) != std::string_view::npos; }

// The position of the line's last character: the last white space that ends a word within the
// first `width` characters, else the last break punctuation there, else the width's last.
std::size_t FindBreak(const std::string& text, std::size_t width) {
  for (std::size_t n = width - 1; n >= 1; --n) {
    if (IsWhiteSpace(text[n]) && !IsWhiteSpace(text[n - 1])) return n;
  }
  for (std::size_t n = width - 1; n >= 1; --n) {
    if (IsBreakPunctuation(text[n])) return n;
  }
  return width - 1;
}

}  // namespace

std::string Kvb_TakeWrappedLine(std::string& text, int width, bool justify,
                                bool continuationBlank, bool wordWrap) {
  const std::size_t w = static_cast<std::size_t>(std::max(width, 1));
  std::string line;
  if (text.size() <= w) {
    line.swap(text);
    return line;
  }
  if (!wordWrap) {
    line = text.substr(0, w);
    text.erase(0, w);
    return line;
  }

  std::size_t n = FindBreak(text, w);
  std::size_t rest_start = n + 1;
  while (rest_start < text.size() && text[rest_start] == ' ') ++rest_start;
  // A blank at the break leaves the line; a line feed or tab there stays on it.
  while (text[n] == ' ' && n > 1) --n;

  line = text.substr(0, n + 1);
  text.erase(0, rest_start);
  if (!text.empty() && continuationBlank) text.insert(0, 1, ' ');
  if (justify) {
    // One blank more than the width minus the line's length: the line ends at width + 1.
    Kvb_JustifyLine(line, static_cast<int>(w - n), kMaxBlanksPerGap);
  }
  return line;
}
