// The SQL LIKE match: "%" matches any run of characters, "_" exactly one, an escape character
// makes the next pattern character literal, and characters compare case-sensitively under the
// locale.
#pragma once

#include <cstdint>
#include <string_view>

#include "dbengine/core/base/byte_map.h"

namespace dbe {

// Linear-memory and O(text x pattern) time, whatever the pattern. escape '\0' means none.
// Kept rules of the engine's LIKE: a pattern whose rest is exactly "%" matches at once, but
// text that is used up matches only an empty rest or a lone "%" (so "a%%" matches "ab" but
// not "a"); a pattern that ends with an unpaired escape character matches nothing.
bool MatchLikePattern(std::uint32_t locale, std::string_view text, std::string_view pattern,
                      char escape);

// The match of the text as text_map maps it (a case mapping), the same result as
// MatchLikePattern over a mapped copy, which it does not make.
bool MatchMappedLikePattern(std::uint32_t locale, std::string_view text, const TByteMap& text_map,
                            std::string_view pattern, char escape);

}  // namespace dbe
