// The locales the system's collation serves, as Windows locale ids: which ids a table may carry
// and what the engine's locale list shows for them. Backed by ICU; callable from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dbe {

struct TSystemLocale {
  std::uint32_t LocaleId = 0;  // the language part only (no sort order)
  std::string Name;            // English, Windows-1252, e.g. "German (Germany)"
  std::string Abbreviation;    // three letters, e.g. "DEU"
};

// Every specific locale (a language of a country) that has a Windows locale id, one entry per
// id, in the system's order.
std::vector<TSystemLocale> EnumerateSystemLocales();

// The system's locale name for a Windows locale id, sort order included
// ("de_DE@collation=phonebook" for 0x10407); empty when the id names no locale the system
// knows, i.e. the name does not lead back to the same id.
std::string SystemLocaleName(std::uint32_t locale_id);

}  // namespace dbe
