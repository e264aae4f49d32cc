// Text order under an operating-system locale, through the system's collation (ICU).
// Collators are opened on first use and kept for the process: they never change once open, and
// comparing through one is safe from any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace dbe {

// Whether the system collates under the locale (LocaleId with sort order, never 0).
bool HasLocaleCollation(std::uint32_t locale_id);

// -1, 0 or 1: Windows-1252 texts in the locale's order, accents and other marks on a letter
// ignored ("caf\xE9" equals "cafe"), letter case not ("Cafe" follows "cafe"). Requires:
// HasLocaleCollation.
int CollateText(std::uint32_t locale_id, std::string_view s1, std::string_view s2);

}  // namespace dbe
