// Windows-style wildcard matching of one file name, as folder listings by pattern do it:
// '*' matches any run of characters, '?' any one character, letters match in either case, and
// a pattern ending in ".*" also matches a name without that dot, so "*.*" matches every name.
#pragma once

#include <string_view>

namespace os {

// Worst case time is length of name x length of pattern; never exponential.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

}  // namespace os
