// Taking a stored command-line text apart into separate arguments by the Windows quoting rules,
// so that tool command lines written for the original platform keep their meaning and every
// argument reaches the program as one argv entry, never through a shell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace actions {

// Blanks and tabs separate arguments outside double quotes. 2n backslashes before a quote give
// n backslashes and the quote toggles quoting; 2n+1 give n backslashes and a literal quote;
// inside quotes "" is a literal quote; other backslashes are literal. A quoted empty text is an
// empty argument.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

}  // namespace actions
