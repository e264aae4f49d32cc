// Conversion of the spelling units' 8-bit text (Windows-1252, the system's ANSI code page) to
// and from a dictionary's encoding: code page 0 is the ANSI text itself, 65001 is UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace spell {

inline constexpr int kAnsiCodePage = 0;
inline constexpr int kUtf8CodePage = 65001;

// The text in the code page, at most max_bytes bytes. ANSI text is cut at max_bytes; a
// converted text that would not fit gives an empty result, as does an unknown code page.
std::string TextToCodePage(int code_page, std::string_view text, std::size_t max_bytes);

// The text (up to its first NUL) from the code page into ANSI; characters ANSI cannot hold
// become '?'. An unknown code page gives an empty result.
std::string TextFromCodePage(int code_page, std::string_view text);

}  // namespace spell
