/*
 * Cuts, searches, splits, trims and quotes byte strings. Signed 32-bit lengths and positions are
 * checked before they become size_t, where a negative value would turn into a huge one. Most
 * functions return a new string, but SplitFirst consumes its argument, the two functions on char
 * pointers edit in place, and TrimmedBlanks returns a view into the caller's text.
 */
#include "dbengine/core/base/engine_strings.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace dbe {

std::string PadLeftStr(std::string_view text, std::int32_t length, char fill) {
  std::string result(text);
  if (length > 0 && result.size() < static_cast<std::size_t>(length)) {
    // Only the shortfall is inserted: "42" padded with '0' to length 5 gets three, giving "00042".
    result.insert(0, static_cast<std::size_t>(length) - result.size(), fill);
  }
  return result;
}

std::string HeadStr(std::string_view text, std::int32_t n) {
  if (n <= 0) return {};
  return std::string(text.substr(0, static_cast<std::size_t>(n)));
}

std::string TailStr(std::string_view text, std::int32_t n) {
  if (n <= 0) return {};
  // Without this case the subtraction below would wrap around for a text shorter than n.
  if (static_cast<std::size_t>(n) >= text.size()) return std::string(text);
  return std::string(text.substr(text.size() - static_cast<std::size_t>(n)));
}

std::string CopyStr(std::string_view text, std::int32_t start, std::int32_t count) {
  if (start < 1) start = 1;
  // A start past the end must return here, since substr throws when its position exceeds the size.
  // CopyStr("abcdef", 3, 2) passes and gives "cd".
  if (count <= 0 || static_cast<std::size_t>(start) > text.size()) return {};
  return std::string(
      text.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(count)));
}

std::int32_t PosStr(std::string_view sub, std::string_view text) {
  // find would report an empty sub at offset 0, which would read as position 1.
  if (sub.empty()) return 0;
  const std::size_t found = text.find(sub);
  return found == std::string_view::npos ? 0 : static_cast<std::int32_t>(found) + 1;
}

std::int32_t LastPosStr(std::string_view sub, std::string_view text) {
  if (sub.empty()) return 0;
  const std::size_t found = text.rfind(sub);
  return found == std::string_view::npos ? 0 : static_cast<std::int32_t>(found) + 1;
}

void SplitFirst(std::string& text, std::string_view delimiter, std::string& item) {
  // An empty delimiter counts as absent. It would otherwise match at offset 0 and remove nothing,
  // and the loop in SplitToStrings would never end.
  const std::size_t found = delimiter.empty() ? std::string::npos : text.find(delimiter);
  if (found == std::string::npos) {
    item = std::move(text);
    // A moved-from string has an unspecified value, and SplitToStrings stops only when the text is
    // empty.
    text.clear();
    return;
  }
  item = text.substr(0, found);
  text.erase(0, found + delimiter.size());
}

// Works on its own copy, since SplitFirst eats the text. "a,,b" gives "a", "" and "b", while "a,"
// gives just "a".
void SplitToStrings(std::string text, std::string_view delimiter, std::vector<std::string>& list) {
  list.clear();
  std::string item;
  while (!text.empty()) {
    SplitFirst(text, delimiter, item);
    list.push_back(item);
  }
}

TCharSet StrToCharSet(std::string_view text) {
  TCharSet set;
  // Where char is signed, a character from 128 up would otherwise become a huge index, and set
  // would throw.
  for (const char c : text) set.set(static_cast<unsigned char>(c));
  return set;
}

std::string CharSetToStr(const TCharSet& set) {
  std::string text;
  for (std::size_t c = 1; c < set.size(); ++c) {
    if (set.test(c)) text.push_back(static_cast<char>(c));
  }
  return text;
}

// The result points into the caller's buffer and is valid only as long as that is. The comparison
// is unsigned so that characters from 128 up do not count as blanks where char is signed.
std::string_view TrimmedBlanks(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return text.substr(first, last - first);
}

std::string TrimBlanks(std::string_view text) { return std::string(TrimmedBlanks(text)); }

std::string ReplacedChar(std::string_view text, char from, char to) {
  std::string result(text);
  std::replace(result.begin(), result.end(), from, to);
  return result;
}

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool HasValidFirstCharacter(std::string_view name) {
  if (name.empty()) return false;
  const auto c = static_cast<unsigned char>(name[0]);
  // The same characters as IsIdentifierStartChar accepts.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 128 && c <= 254);
}

void TrimTrailingChars(char* text, char c) {
  if (text == nullptr || c == '\0') return;
  std::size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == c) --length;
  text[length] = '\0';
}

void TrimLeadingChars(char* text, char c) {
  // The scan below stops at the terminator only because c differs from it, so a null c has to be
  // refused first.
  if (text == nullptr || c == '\0') return;
  std::size_t skip = 0;
  while (text[skip] == c) ++skip;
  // Source and target overlap, hence memmove; the extra byte carries the terminator along.
  if (skip > 0) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
}

bool BitIsSet(std::uint32_t set, std::int32_t bit) {
  // Shifting a 32-bit value by a negative amount or by 32 and more is undefined.
  if (bit < 0 || bit > 31) return false;
  return (set >> bit) & 1U;
}

void SetBit(std::uint32_t& set, std::int32_t bit, bool on) {
  if (bit < 0 || bit > 31) return;
  const std::uint32_t mask = std::uint32_t{1} << bit;
  set = on ? (set | mask) : (set & ~mask);
}

std::string QuotedSQLStr(std::string_view text) {
  std::string literal = "'";
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '\'') {
      literal += "''";
    } else if (code < 32) {
      // Closes the literal, adds the code and opens a new literal, so a text ending in a control
      // character ends in an empty one: "a" and a carriage return give 'a'+#13+''.
      literal += "'+#" + std::to_string(code) + "+'";
    } else {
      literal.push_back(c);
    }
  }
  literal.push_back('\'');
  return literal;
}

std::int32_t IncrementWrapped(std::int32_t n) {
  // Skips the overflow and also 0: a counter that starts at 0 or above never returns to 0.
  return n == std::numeric_limits<std::int32_t>::max() ? 1 : n + 1;
}

}  // namespace dbe
