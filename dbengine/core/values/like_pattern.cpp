#include "dbengine/core/values/like_pattern.h"

#include "dbengine/core/base/wildcard.h"

namespace dbe {

namespace {

// The escape character as the pattern's last character, not itself escaped: it would take the
// end of the pattern literally, which no text character equals. "%" as the escape is the
// exception: a rest of exactly "%" matches before any escape is looked at.
bool EndsWithUnpairedEscape(std::string_view pattern, char escape) {
  if (escape == '\0' || escape == '%') return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != escape) continue;
    if (i + 1 == pattern.size()) return true;
    ++i;
  }
  return false;
}

}  // namespace

bool MatchLikePattern(std::uint32_t /*locale*/, std::string_view text, std::string_view pattern,
                      char escape) {
  // Every locale compares as locale 0 here (byte order, one byte per character), so a
  // case-sensitive byte match is the locale's comparison.
  if (EndsWithUnpairedEscape(pattern, escape)) return false;
  return MatchWildcard(text, pattern, /*sql_style=*/true, /*case_sensitive=*/true, escape);
}

bool MatchMappedLikePattern(std::uint32_t /*locale*/, std::string_view text,
                            const TByteMap& text_map, std::string_view pattern, char escape) {
  if (EndsWithUnpairedEscape(pattern, escape)) return false;
  return MatchWildcardMapped(text, text_map, pattern, /*sql_style=*/true, escape);
}

}  // namespace dbe
