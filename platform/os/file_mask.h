// The wildcard masks of file listings: '*' stands for any run of characters, '?' for one.
// Letters compare without regard to ASCII case, as the program's Windows-born masks expect.
#pragma once

#include <string_view>

namespace os {

// True when a file name (without its folder) matches the mask. "*.*" matches every name,
// also one without a dot.
bool MatchesFileMask(std::string_view name, std::string_view mask);

}  // namespace os
