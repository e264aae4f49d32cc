/*
 * Translates between Windows locale ids and ICU locale names, and lists the locales that have such
 * an id. EnumerateSystemLocales walks ICU's locales and keeps one when SystemLocaleName turns its
 * id back into the same name. The display name and abbreviation are then built from the ICU name.
 * Failures of ICU calls show up as empty strings or skipped entries, not as errors.
 */
#include "dbengine/core/base/system_locales.h"

#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <set>
#include <string>

#include "dbengine/core/base/locale_text.h"
#include "platform/os/code_page.h"

namespace dbe {
namespace {

std::string EnglishDisplayName(const char* icu_name) {
  UChar name[256];
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t length = uloc_getDisplayName(icu_name, "en", name, 256, &status);
  if (U_FAILURE(status) || length <= 0) return {};
  // 256 UTF-16 units need at most 3 bytes each, 768 in all, so the converted name fits.
  char utf8[1024];
  std::int32_t utf8_length = 0;
  // ICU functions return at once when the status holds a failure, and a warning from the first
  // call should not carry over.
  status = U_ZERO_ERROR;
  u_strToUTF8(utf8, sizeof utf8, &utf8_length, name, length, &status);
  if (U_FAILURE(status)) return {};
  return os::Utf8ToCp1252(std::string_view(utf8, static_cast<std::size_t>(utf8_length)));
}

std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Windows names a country's first dialect by the three-letter language code and the others by
// the two-letter code and a letter of the country.
std::string Abbreviation(const char* icu_name, std::uint32_t locale_id) {
  char language[ULOC_LANG_CAPACITY] = {};
  char country[ULOC_COUNTRY_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  uloc_getLanguage(icu_name, language, sizeof language, &status);
  uloc_getCountry(icu_name, country, sizeof country, &status);
  // One test covers both calls, since the second does nothing after a failure of the first.
  if (U_FAILURE(status)) return {};
  const std::string three_letters = uloc_getISO3Language(icu_name);
  // The sublanguage sits above the low ten bits: 0x0407 gives 1 and "DEU", while 0x0C07 (de_AT)
  // gives 3 and takes the two-letter path to "DEA".
  if (SubLangID(static_cast<std::uint16_t>(locale_id)) == 1 && three_letters.size() == 3) {
    return UpperAscii(three_letters);
  }
  const std::string two_letters(language);
  if (two_letters.size() != 2 || country[0] == '\0') return UpperAscii(three_letters);
  return UpperAscii(two_letters + country[0]);
}

}  // namespace

std::vector<TSystemLocale> EnumerateSystemLocales() {
  std::vector<TSystemLocale> locales;
  // An id is entered after the other tests have passed, so a rejected locale does not use up the
  // id of the one it belongs to.
  std::set<std::uint32_t> seen;
  const std::int32_t count = uloc_countAvailable();
  for (std::int32_t i = 0; i < count; ++i) {
    const char* icu_name = uloc_getAvailable(i);
    char country[ULOC_COUNTRY_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_getCountry(icu_name, country, sizeof country, &status);
    if (U_FAILURE(status) || country[0] == '\0') continue;  // a language alone is no locale
    const std::uint32_t locale_id = uloc_getLCID(icu_name) & 0xFFFFu;
    // Several locales may borrow one id (English of any country may say 0x0409): the id
    // belongs to the locale it names.
    if (locale_id == 0 || SystemLocaleName(locale_id) != icu_name ||
        !seen.insert(locale_id).second) {
      continue;
    }
    locales.push_back({locale_id, EnglishDisplayName(icu_name), Abbreviation(icu_name, locale_id)});
  }
  return locales;
}

std::string SystemLocaleName(std::uint32_t locale_id) {
  if (locale_id == 0) return {};
  char name[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  uloc_getLocaleForLCID(locale_id, name, sizeof name, &status);
  // The warning does not count as a failure, but it means the buffer has no terminator and cannot
  // be read as a C string.
  if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || name[0] == '\0') return {};
  // ICU may answer an unknown country id with the language alone, whose own id then differs.
  if (uloc_getLCID(name) != locale_id) return {};
  return name;
}

}  // namespace dbe
