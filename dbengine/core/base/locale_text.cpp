/*
 * Compares and case-maps single-byte text by one of two routes. A nonzero locale that the system
 * can collate goes to CollateText; otherwise the bytes are compared as unsigned values.
 * CompareLocaleText first cuts both texts at their terminator, and ignores case by passing both
 * through the upper-case table, the same one UpperCaseLocale applies. CompareIgnoreCase stands
 * apart: it uses neither locale nor tables.
 */
#include "dbengine/core/base/locale_text.h"

#include <algorithm>
#include <array>

#include "dbengine/core/base/locale_case_maps.h"
#include "dbengine/core/base/locale_collation.h"
#include "platform/os/code_page.h"

namespace dbe {
namespace {

// Without a zero byte find returns npos, which min turns into the full size.
std::string_view UpToTerminator(std::string_view text) {
  return text.substr(0, std::min(text.find('\0'), text.size()));
}

int Sign(int value) { return (value > 0) - (value < 0); }

// Bytes above 127 pass unchanged, so accented capitals and small letters stay different in names.
unsigned char FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

template <typename Map>
int CompareMapped(std::string_view s1, std::string_view s2, std::size_t limit, Map map) {
  // Each text ends in its terminator, which sorts below every other byte.
  for (std::size_t i = 0; i < limit; ++i) {
    // A position past the end reads as 0, so "ab" against "abc" gives 0 against 'c' at index 2,
    // hence -1.
    const unsigned char c1 = i < s1.size() ? map(static_cast<unsigned char>(s1[i])) : 0;
    const unsigned char c2 = i < s2.size() ? map(static_cast<unsigned char>(s2[i])) : 0;
    if (c1 != c2) return c1 < c2 ? -1 : 1;
    if (c1 == 0) return 0;
  }
  return 0;
}

// Accepts a null pointer and stops at the terminator, while the string overload maps the full
// length, beyond embedded zero bytes too.
void MapCaseOfText(const TByteMap& table, char* text) {
  for (; text != nullptr && *text != '\0'; ++text) {
    *text = static_cast<char>(table[static_cast<unsigned char>(*text)]);
  }
}

void MapCaseOfText(const TByteMap& table, std::string& text) {
  for (char& c : text) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
}

}  // namespace

// Filters fold whole memo values row after row: the maps are tables made once.
const TByteMap& LocaleUpperMap() {
  static const TByteMap table(os::Cp1252ToUpper);
  return table;
}

const TByteMap& LocaleLowerMap() {
  static const TByteMap table(os::Cp1252ToLower);
  return table;
}

int CompareLocaleText(std::uint32_t locale, std::string_view s1, std::string_view s2,
                      bool ignore_case, std::int32_t n) {
  s1 = UpToTerminator(s1);
  s2 = UpToTerminator(s2);
  if (locale != 0 && HasLocaleCollation(locale)) {
    // CollateText takes no length, so the texts are cut beforehand; a byte is a character in this
    // code page.
    if (n > 0) {
      s1 = s1.substr(0, static_cast<std::size_t>(n));
      s2 = s2.substr(0, static_cast<std::size_t>(n));
    }
    if (!ignore_case) return CollateText(locale, s1, s2);
    std::string upper1(s1), upper2(s2);
    MapCaseOfText(LocaleUpperMap(), upper1);
    MapCaseOfText(LocaleUpperMap(), upper2);
    return CollateText(locale, upper1, upper2);
  }
  // The extra position takes in the terminator of s1, so a longer s2 that begins with s1 still
  // sorts after it.
  const std::size_t limit = n > 0 ? static_cast<std::size_t>(n) : s1.size() + 1;
  if (ignore_case) {
    return CompareMapped(s1, s2, limit,
                         [&upper = LocaleUpperMap()](unsigned char c) { return upper[c]; });
  }
  return CompareMapped(s1, s2, limit, [](unsigned char c) { return c; });
}

int CompareLocaleChar(std::uint32_t locale, char c1, char c2) {
  if (locale != 0 && HasLocaleCollation(locale)) {
    return CollateText(locale, std::string_view(&c1, 1), std::string_view(&c2, 1));
  }
  // The unsigned casts keep bytes such as 0xE9 above the ASCII letters; a signed char would make
  // them negative.
  return Sign(static_cast<unsigned char>(c1) - static_cast<unsigned char>(c2));
}

int CompareLocaleCharsMB(std::uint32_t locale, const char* p1, const char* p2) {
  return CompareLocaleChar(locale, *p1, *p2);
}

void NextChar(bool, const char*& p) { ++p; }

void UpperCaseLocale(std::uint32_t, char* text) { MapCaseOfText(LocaleUpperMap(), text); }

void LowerCaseLocale(std::uint32_t, char* text) { MapCaseOfText(LocaleLowerMap(), text); }

void UpperCaseLocale(std::uint32_t, std::string& text) { MapCaseOfText(LocaleUpperMap(), text); }

void LowerCaseLocale(std::uint32_t, std::string& text) { MapCaseOfText(LocaleLowerMap(), text); }

// Zero bytes are compared like other bytes here and do not end the name.
int CompareIgnoreCase(std::string_view s1, std::string_view s2) {
  const std::size_t common = std::min(s1.size(), s2.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char c1 = FoldAscii(static_cast<unsigned char>(s1[i]));
    const unsigned char c2 = FoldAscii(static_cast<unsigned char>(s2[i]));
    if (c1 != c2) return c1 < c2 ? -1 : 1;
  }
  // The lengths decide once the common part is equal: "ab" against "abc" gives 0 - 1 = -1.
  // Comparing the sizes avoids the wrap-around of an unsigned subtraction.
  return Sign(static_cast<int>(s1.size() > s2.size()) - static_cast<int>(s1.size() < s2.size()));
}

bool IsInstalledLocale(std::uint32_t locale) { return HasLocaleCollation(locale); }

}  // namespace dbe
