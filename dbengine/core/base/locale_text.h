// Comparison and case mapping of Windows-1252 text under a locale.
// Locale 0 ("ANSI Standard") is byte order. Any other locale compares by the system's collation
// for it, which ignores accents and other marks on letters: texts that differ only in those are
// equal (as keys of a unique index too). A locale the system does not have compares as locale
// 0. Case mapping is the code page's own under every locale. Texts are read as null-terminated:
// comparison stops at the first zero byte. The code page has no double-byte characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dbe {

// -1, 0 or 1. The locale's order over the whole texts, or over at most n bytes of each when
// n > 0; ignoring case compares the texts upper-cased with UpperCaseLocale.
int CompareLocaleText(std::uint32_t locale, std::string_view s1, std::string_view s2,
                      bool ignore_case, std::int32_t n);

// The same for two single characters, case-sensitive.
int CompareLocaleChar(std::uint32_t locale, char c1, char c2);

// Compares the characters at two positions of null-terminated texts.
int CompareLocaleCharsMB(std::uint32_t locale, const char* p1, const char* p2);

// Advances p by one character.
void NextChar(bool use_locale, const char*& p);

// Case mapping in place (null-terminated / whole string).
void UpperCaseLocale(std::uint32_t locale, char* text);
void LowerCaseLocale(std::uint32_t locale, char* text);
void UpperCaseLocale(std::uint32_t locale, std::string& text);
void LowerCaseLocale(std::uint32_t locale, std::string& text);

// -1, 0 or 1 for names (files, tables, fields, indexes, directories): byte order with ASCII
// letters folded, so no locale decides whether two names are the same.
int CompareIgnoreCase(std::string_view s1, std::string_view s2);

constexpr std::uint32_t MakeLCID(std::uint16_t language, std::uint16_t sort) {
  return (std::uint32_t{sort} << 16) | language;
}
constexpr std::uint16_t MakeLangID(std::uint16_t primary, std::uint16_t sub) {
  return static_cast<std::uint16_t>((sub << 10) | primary);
}
constexpr std::uint16_t PrimaryLangID(std::uint16_t language) { return language & 0x3FF; }
constexpr std::uint16_t SubLangID(std::uint16_t language) { return language >> 10; }

// Whether the operating system has the locale installed: its collation serves the id (sort
// order included). 0 is the engine's own ordering, not an operating-system locale.
bool IsInstalledLocale(std::uint32_t locale);

}  // namespace dbe
