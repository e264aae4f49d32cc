// The built-in interface texts, one table per language in the order of TSpellLanguageType, each
// text in its language's code page; nullptr where the language has no text. Generated at build
// time from the files in spell/texts/.
#pragma once

#include <array>

#include "spell/spell_texts.h"

namespace spell {

using SpellTextTable = std::array<const char*, kSpellLanguageStringCount>;

extern const std::array<SpellTextTable, kSpellLanguageCount> kSpellTextTables;

}  // namespace spell
