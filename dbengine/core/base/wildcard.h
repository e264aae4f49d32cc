// Wildcard matching of names against masks: "*" (or "%" in SQL style) for any run of
// characters, "_" in SQL style for any one character, and an optional escape character that
// makes the next pattern character literal.
#pragma once

#include <string_view>

#include "dbengine/core/base/byte_map.h"

namespace dbe {

// Runs in O(text x pattern) time whatever the pattern. Without case sensitivity ASCII letters
// are folded (masks match names). escape '\0' means none.
// Two quirks are kept: an empty text matches only an empty pattern or a lone wildcard, so
// "ab**" does not match "ab" although "ab*" does.
bool MatchWildcard(std::string_view text, std::string_view pattern, bool sql_style = false,
                   bool case_sensitive = false, char escape = '\0');

// The case-sensitive match of the text as text_map maps it, without a mapped copy: the same
// result as MatchWildcard over the mapped bytes. Pattern bytes are taken as they are.
bool MatchWildcardMapped(std::string_view text, const TByteMap& text_map, std::string_view pattern,
                         bool sql_style, char escape);

}  // namespace dbe
