/*
 * Searches, cuts, repeats and replaces text for SQL functions, working on views of the source and
 * handing results to WriteValueText, except where it trims in place or returns a string.
 * StrReplaceAll sizes its result through StrReplacedLength, which counts with StrOccurrences, so
 * these must keep the same left-to-right, non-overlapping scan or the size check stops matching
 * the text built. StrRepeat and StrReplaceAll check the destination before building anything.
 */
#include "dbengine/core/values/sql_string_functions.h"

#include <algorithm>

#include "dbengine/core/base/engine_strings.h"
#include "dbengine/core/values/value_text.h"

namespace dbe {

namespace {

// The sign test must come before the cast: -1 as std::size_t is huge, and the minimum would then
// be the whole length instead of 0.
std::size_t CountOf(std::int32_t n, std::size_t length) {
  if (n <= 0) return 0;
  return std::min(static_cast<std::size_t>(n), length);
}

}  // namespace

void TrimChars(std::span<std::uint8_t> buffer, char c) {
  const std::string_view text = ValueText(buffer);
  const std::size_t first = text.find_first_not_of(c);
  if (first == std::string_view::npos) {
    // Text made only of c becomes empty. Text that is already empty is left alone, since the
    // buffer may then have no byte to write.
    if (!text.empty()) buffer[0] = 0;
    return;
  }
  const std::size_t last = text.find_last_not_of(c);
  // Trimming x from "xxabx" gives first 2, last 3 and length 2.
  const std::size_t length = last - first + 1;
  // Past this point length is below the old text size, so the new terminator lands inside the old
  // text.
  if (length == text.size()) return;
  std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(first),
            buffer.begin() + static_cast<std::ptrdiff_t>(last + 1), buffer.begin());
  buffer[length] = 0;
}

void StrLeftChars(std::string_view source, std::int32_t n, std::span<std::uint8_t> dest) {
  WriteValueText(source.substr(0, CountOf(n, source.size())), dest);
}

void StrRightChars(std::string_view source, std::int32_t n, std::span<std::uint8_t> dest) {
  WriteValueText(source.substr(source.size() - CountOf(n, source.size())), dest);
}

void StrRepeat(std::string_view source, std::int32_t n, std::span<std::uint8_t> dest) {
  const std::int32_t times = std::max<std::int32_t>(n, 1);
  // Equality fails too, because the terminator needs a byte: "ab" three times takes 7. Testing
  // first spares building a text that cannot be stored.
  if (source.size() * static_cast<std::size_t>(times) >= dest.size()) {
    throw std::out_of_range("value buffer too short for text");
  }
  WriteValueText(ReplicateStr(source, times), dest);
}

std::string ReplicateStr(std::string_view s, std::int32_t n) {
  std::string result;
  if (n <= 0) return result;
  result.reserve(s.size() * static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) result += s;
  return result;
}

std::int32_t StrPosition(std::string_view sub, std::string_view s) { return PosStr(sub, s); }

std::int32_t StrOccurrences(std::string_view sub, std::string_view s) {
  if (sub.empty()) return 0;
  std::int32_t count = 0;
  for (std::size_t at = s.find(sub); at != std::string_view::npos;
       at = s.find(sub, at + sub.size())) {
    ++count;
  }
  return count;
}

std::int64_t StrReplacedLength(std::string_view find, std::string_view replace,
                               std::string_view s) {
  const auto length = static_cast<std::int64_t>(s.size());
  if (find.empty() || find == replace) return length;
  // Two "-" in "a-b-c" replaced by "--" give 5 + 2 * (2 - 1) = 7. The sizes are signed because a
  // shorter replacement makes the difference negative.
  return length + std::int64_t{StrOccurrences(find, s)} *
                      (static_cast<std::int64_t>(replace.size()) -
                       static_cast<std::int64_t>(find.size()));
}

void StrReplaceAll(std::string_view find, std::string_view replace, std::string_view s,
                   std::span<std::uint8_t> dest) {
  if (find.empty() || find == replace) {
    WriteValueText(s, dest);
    return;
  }
  if (StrReplacedLength(find, replace, s) >= static_cast<std::int64_t>(dest.size())) {
    throw std::out_of_range("value buffer too short for text");
  }
  std::string result;
  std::size_t from = 0;
  for (std::size_t at = s.find(find); at != std::string_view::npos;
       at = s.find(find, from)) {
    result.append(s.substr(from, at - from));
    result.append(replace);
    // The search resumes in s behind the match and does not look at inserted text, so a
    // replacement that contains find cannot loop.
    from = at + find.size();
  }
  result.append(s.substr(from));
  WriteValueText(result, dest);
}

std::string RemoveLineBreaks(std::string_view s) {
  std::string result;
  result.reserve(s.size());
  for (char c : s) {
    if (c != '\r' && c != '\n') result += c;
  }
  return result;
}

std::string RemoveDoubledQuotes(char quote, std::string_view s) {
  const bool both = quote != '"' && quote != '\'';
  const auto is_target = [&](char c) {
    return both ? (c == '"' || c == '\'') : c == quote;
  };
  std::string result;
  result.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    result += s[i];
    // Skips the second quote of a pair, so the next one starts a new pair: five in a row leave
    // three.
    if (is_target(s[i]) && i + 1 < s.size() && s[i + 1] == s[i]) ++i;
  }
  return result;
}

}  // namespace dbe
