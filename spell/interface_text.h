// The interface texts are stored in their language's code page; the program's text is
// Windows-1252 with escapes for what that code page lacks. This turns the one into the other.
#pragma once

#include <string>
#include <string_view>

namespace spell {

// The 8-bit text of a Windows code page as the program's text: 1252 stays as it is; other code
// pages are read through iconv, and a character 1252 lacks is carried as its escape. A byte
// the code page leaves undefined becomes '?'.
std::string InterfaceTextToAnsi(int code_page, std::string_view text);

}  // namespace spell
