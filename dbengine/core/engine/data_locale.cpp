/*
 * Builds a locale's character order by sorting the byte values under the locale's own comparison,
 * and compares locales by name. The sorted table stays in the object behind a flag, so the locale
 * id must be set before the first GetSortTable call.
 */
#include "dbengine/core/engine/data_locale.h"

#include <algorithm>
#include <vector>

#include "dbengine/core/base/list_comparisons.h"
#include "dbengine/core/base/locale_text.h"

namespace dbe {

const TSortTable& TDataLocale::GetSortTable() {
  if (sort_table_built_) return sort_table_;
  for (int c = 0; c < 32; ++c) sort_table_[c] = static_cast<std::uint8_t>(c);
  // Characters 31..255 in locale order fill positions 31 onwards.
  std::vector<std::uint8_t> characters;
  // These are 225 characters, which fill positions 31 to 255 exactly.
  for (int c = 31; c < 256; ++c) characters.push_back(static_cast<std::uint8_t>(c));
  // The sort is stable so that characters the locale treats as equal stay in byte order.
  std::stable_sort(characters.begin(), characters.end(), [this](std::uint8_t a, std::uint8_t b) {
    return CompareSortChars(locale_id_, static_cast<char>(a), static_cast<char>(b)) < 0;
  });
  std::copy(characters.begin(), characters.end(), sort_table_.begin() + 31);
  sort_table_built_ = true;
  return sort_table_;
}

int CompareLocaleNames(const TDataLocale& locale1, const TDataLocale& locale2) {
  return CompareLocaleText(0, locale1.Name(), locale2.Name(), false, 0);
}

}  // namespace dbe
