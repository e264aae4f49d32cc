// The banners at the start of the dictionary files: five CR LF lines (the fifth empty) whose
// first line names the format and its version. Every byte is compared when a file is read.
// The minor version digit ends the first line; in a main dictionary it sits at offset 38.
#pragma once

#include <string_view>

namespace spell {

inline constexpr std::string_view kMainBanner41 =
    "  Orto Dictionary Compiler, Version 4.1\r\n"
    "(c) Quillvane Project, 1995-2008\r\n"
    "https://www.quillvane.net/lexicon\r\n"
    "dictionary.team@quillvane.net\r\n"
    "\r\n";

inline constexpr std::string_view kMainBanner40 =
    "  Orto Dictionary Compiler, Version 4.0\r\n"
    "(c) Quillvane Project, 1995-2000\r\n"
    "http://www.quillvane.net/\r\n"
    "dic@quillvane.net\r\n"
    "\r\n";

inline constexpr std::string_view kUserBanner41 =
    "  Orto User Dictionary, Version 4.1\r\n"
    "(c) Quillvane Project, 1995-2008\r\n"
    "https://www.quillvane.net/lexicon\r\n"
    "dictionary.team@quillvane.net\r\n"
    "\r\n";

inline constexpr std::string_view kUserBanner40 =
    "  Orto User Dictionary, Version 4.0\r\n"
    "(c) Quillvane Project, 1995-2000\r\n"
    "http://www.quillvane.net/\r\n"
    "dic@quillvane.net\r\n"
    "\r\n";

// Where a main dictionary's banner keeps its minor version digit.
inline constexpr std::size_t kMainBannerMinorVersionOffset = 38;

static_assert(kMainBanner41.size() == 143 && kMainBanner40.size() == 123);
static_assert(kUserBanner41.size() == 139 && kUserBanner40.size() == 119);
static_assert(kMainBanner41[kMainBannerMinorVersionOffset] == '1');
static_assert(kMainBanner40[kMainBannerMinorVersionOffset] == '0');

}  // namespace spell
