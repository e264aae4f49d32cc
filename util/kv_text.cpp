/*
 * Byte-wise text helpers. Both trims share one template that narrows a view from each end and
 * differ only in the predicate they hand it. Replacing and trimming blanks edit the caller's text
 * in place, while lower-casing and fitting to a width return a new one.
 */
#include "util/kv_text.h"

#include <algorithm>

namespace {

bool IsTrimmedChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Without the cast, bytes from 128 up would be negative where char is signed and would be trimmed
// as controls.
bool IsSpaceOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

template <typename Predicate>
std::string_view TrimIf(std::string_view text, Predicate drop) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && drop(text[begin])) ++begin;
  while (end > begin && drop(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

void KV_Trim(std::string& text) { text = std::string(TrimIf(text, IsTrimmedChar)); }

int KV_ReplaceAll(std::string& text, const std::string& search, const std::string& replacement,
                  bool skipEscaped) {
  if (search.empty()) return 0;
  const bool escapable = skipEscaped && search.front() == '\\';
  int count = 0;
  std::size_t from = 0;
  while (true) {
    const std::size_t found = text.find(search, from);
    if (found == std::string::npos) return count;
    if (escapable && found > 0 && text[found - 1] == '\\') {
      from = found + 1;
      continue;
    }
    text.replace(found, search.size(), replacement);
    // Stepping over the insertion also makes the loop end when the replacement contains the search
    // text, as in "a" to "aa".
    from = found + replacement.size();
    ++count;
  }
}

std::string KV_ToLower(const std::string& text) {
  std::string lowered = text;
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

std::int32_t KV_Min(std::int32_t a, std::int32_t b) { return std::min(a, b); }

namespace util {

std::string TrimSpaceAndControls(std::string_view text) {
  return std::string(TrimIf(text, IsSpaceOrControl));
}

bool ContainsAnyPart(const std::string& text, const std::vector<std::string>& parts) {
  for (const std::string& part : parts) {
    if (text.find(part) != std::string::npos) return true;
  }
  return false;
}

}  // namespace util

std::string Kvb_FitToWidth(std::string text, std::int32_t width, char fill) {
  // Tested before the minimum of 3 applies: "ab" at width 2 stays "ab", while "abcd" at width 2
  // becomes "a..".
  if (width >= 0 && text.size() == static_cast<std::size_t>(width)) return text;
  const auto fitted = static_cast<std::size_t>(std::max<std::int32_t>(width, 3));
  if (text.size() > fitted) {
    text.resize(fitted - 2);
    text += "..";
  } else {
    text.resize(fitted, fill);
  }
  return text;
}
