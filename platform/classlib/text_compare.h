// Case-insensitive comparison of the program's 8-bit text by the code page's letters, as the
// class library's "Ansi" text functions compare names (sessions, databases, fields).
#pragma once

#include <string>
#include <string_view>

namespace classlib {

std::string AnsiUpperCase(std::string_view text);
// <0, 0 or >0 as a sorts before, equal to or after b, letter case ignored.
int AnsiCompareText(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);

}  // namespace classlib
