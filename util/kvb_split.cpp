/*
 * Cuts one piece off a string in place and leaves the rest in that string. The three splitters
 * take the same course: refuse an empty text, look for the separator, then either hand over the
 * lone piece through TakeWhole or cut at the match. Unquoting works on a copy and leaves its
 * argument alone.
 */
#include "util/kvb_split.h"

#include <algorithm>
#include <string_view>

#include "util/kv_text.h"

namespace {

std::string Piece(std::string_view text, bool trim) {
  return trim ? util::TrimSpaceAndControls(text) : std::string(text);
}

// head/tail get the lone piece; text is emptied.
void TakeWhole(std::string& text, std::string& piece, bool trim) {
  piece = Piece(text, trim);
  text.clear();
}

}  // namespace

bool Kvb_SplitAtFirst(std::string& text, std::string& head, const std::string& separator,
                      bool trim) {
  if (text.empty()) {
    head.clear();
    return false;
  }
  // Searching for an empty string would match at 0 and never shorten the text, so it counts as not
  // found.
  const std::size_t at = separator.empty() ? std::string::npos : text.find(separator);
  if (at == std::string::npos) {
    TakeWhole(text, head, trim);
    return true;
  }
  // The view looks into text's own buffer, so both pieces are built before text is assigned.
  // "a=b=c" cut at "=" gives head "a" and text "b=c".
  const std::string_view view(text);
  std::string before = Piece(view.substr(0, at), trim);
  std::string after = Piece(view.substr(at + separator.size()), trim);
  head = std::move(before);
  text = std::move(after);
  return true;
}

bool Kvb_SplitAtLast(std::string& text, std::string& tail, const std::string& separator,
                     bool trim) {
  if (text.empty()) {
    tail.clear();
    return false;
  }
  const std::size_t at = separator.empty() ? std::string::npos : text.find_last_of(separator);
  if (at == std::string::npos) {
    TakeWhole(text, tail, trim);
    return true;
  }
  const std::string_view view(text);
  // The clamp matters when fewer characters follow the match than the separator is long; substr
  // past the end would throw.
  const std::size_t tail_start = std::min(at + separator.size(), view.size());
  std::string after = Piece(view.substr(tail_start), trim);
  std::string before = Piece(view.substr(0, at), trim);
  tail = std::move(after);
  text = std::move(before);
  return true;
}

bool Kvb_SplitAtLastUnquoted(std::string& text, std::string& tail, const std::string& separator,
                             bool trimWhenNone) {
  if (text.empty()) {
    tail.clear();
    return false;
  }
  std::size_t at = std::string::npos;
  if (!separator.empty()) {
    bool quoted = false;
    // Scanning backwards, each quote flips the state. In a,"b,c" the comma between the quotes is
    // passed over and the one at index 1 is taken.
    for (std::size_t i = text.size(); i-- > 0;) {
      if (text[i] == '"') {
        quoted = !quoted;
      } else if (!quoted && text[i] == separator.front()) {
        at = i;
        break;
      }
    }
  }
  if (at == std::string::npos) {
    TakeWhole(text, tail, trimWhenNone);
    return true;
  }
  const std::string_view view(text);
  std::string after = util::TrimSpaceAndControls(view.substr(at + 1));
  // A separator at the very front leaves text empty instead of keeping the separator.
  std::string before = at == 0 ? std::string() : util::TrimSpaceAndControls(view.substr(0, at + 1));
  tail = std::move(after);
  text = std::move(before);
  return true;
}

std::string Kvb_Unquote(const std::string& text) {
  std::string trimmed = util::TrimSpaceAndControls(text);
  // A bare pair of quotes stays as it is. Blanks just inside the quotes survive, since the inner
  // part is not trimmed again.
  if (trimmed.size() > 2 && trimmed.front() == '"' && trimmed.back() == '"') {
    const std::string_view inner = std::string_view(trimmed).substr(1, trimmed.size() - 2);
    if (inner.find('"') == std::string_view::npos) return std::string(inner);
  }
  return trimmed;
}
