/*
 * Cuts one piece off a text at a separator outside double quotes, from the front or from the back.
 * The public functions choose the match test and hand it to shared finders and cutters, which trim
 * both pieces and leave the remainder in the caller's text. A non-empty text without a separator
 * is given out whole and emptied, still with true, so a loop sees the last piece before an empty
 * text returns false.
 */
#include "util/kv_split.h"

#include <string_view>

#include "util/kv_text.h"
#include "util/path_delimiter.h"

namespace {

constexpr std::size_t kNone = std::string::npos;

std::string Trimmed(std::string_view piece) {
  std::string text(piece);
  KV_Trim(text);
  return text;
}

// The first position outside quotes where matches(position) holds, scanning positions
// 0..last_start. A quote is tested first, so a separator that is a quote never matches.
template <typename Match>
std::size_t FindFirstUnquoted(std::string_view text, std::size_t last_start, Match matches) {
  // Each quote flips the state, so an unclosed one hides the separators after it. In a|"b|c" the
  // match is at 1, and the bar between b and c is passed over.
  bool quoted = false;
  for (std::size_t i = 0; i <= last_start && i < text.size(); ++i) {
    if (text[i] == '"') {
      quoted = !quoted;
    } else if (!quoted && matches(i)) {
      return i;
    }
  }
  return kNone;
}

// Scans from the end, so quotes are paired from the right and an unclosed one hides the separators
// before it.
template <typename Match>
std::size_t FindLastUnquoted(std::string_view text, Match matches) {
  bool quoted = false;
  // Tests before decrementing, so position 0 is visited and the unsigned counter ends the loop
  // without being used after it wraps.
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == '"') {
      quoted = !quoted;
    } else if (!quoted && matches(text[i])) {
      return i;
    }
  }
  return kNone;
}

// Shared tail of the forward splits: the separator occupies [at, at + length).
bool SplitForward(std::string& text, std::string& head, std::size_t at, std::size_t length) {
  if (at == kNone) {
    head = Trimmed(text);
    text.clear();
    return true;
  }
  // Both pieces are copied out before text is assigned, since the views read text's own buffer.
  std::string before = Trimmed(std::string_view(text).substr(0, at));
  std::string after = Trimmed(std::string_view(text).substr(at + length));
  head = std::move(before);
  text = std::move(after);
  return true;
}

template <typename Match>
bool SplitBackward(std::string& text, std::string& tail, Match matches) {
  if (text.empty()) {
    tail.clear();
    return false;
  }
  const std::size_t at = FindLastUnquoted(text, matches);
  if (at == kNone) {
    tail = Trimmed(text);
    text.clear();
    return true;
  }
  std::string after = Trimmed(std::string_view(text).substr(at + 1));
  std::string before = Trimmed(std::string_view(text).substr(0, at));
  tail = std::move(after);
  text = std::move(before);
  return true;
}

}  // namespace

bool KV_SplitAtChar(std::string& text, std::string& head, char separator) {
  if (text.empty()) {
    head.clear();
    return false;
  }
  // size() - 1 relies on the empty text having returned above.
  const std::size_t at = FindFirstUnquoted(text, text.size() - 1,
                                           [&](std::size_t i) { return text[i] == separator; });
  return SplitForward(text, head, at, 1);
}

bool KV_SplitAtLastChar(std::string& text, std::string& tail, char separator) {
  return SplitBackward(text, tail, [separator](char c) { return c == separator; });
}

bool KV_SplitAtString(std::string& text, std::string& head, const std::string& separator) {
  if (text.empty()) {
    head.clear();
    return false;
  }
  std::size_t at = kNone;
  // A separator longer than the text would make the subtraction below wrap. An empty one would
  // match at once and never shorten the text, so it counts as not found.
  if (!separator.empty() && separator.size() <= text.size()) {
    const std::string_view view(text);
    at = FindFirstUnquoted(view, text.size() - separator.size(), [&](std::size_t i) {
      return view.compare(i, separator.size(), separator) == 0;
    });
  }
  return SplitForward(text, head, at, separator.size());
}

namespace util {

bool SplitAtLastDelimiter(std::string& text, std::string& tail) {
  return SplitBackward(text, tail, IsPathDelimiter);
}

}  // namespace util
