#include "spell_texts.h"

#include <array>
#include <initializer_list>

#include "spell/spell_text_tables.h"

namespace spell {
namespace {

// A group of tables holds some languages (in two range tables, texts 0 to 34 and 35 to 96,
// both generated into one row per language). Every language is held by exactly one group, so
// the order of the groups decides no result; it is the order in which they are asked.
struct TableGroup {
  std::initializer_list<TSpellLanguageType> languages;
};

const std::array<TableGroup, 5> kTableGroups = {{
    {{ltHebrew}},
    {{ltEstonian}},
    {{ltCzech, ltPolish, ltHungarian}},
    {{ltRussian}},
    {{ltEnglish, ltSwedish, ltBrPort, ltAfrikaans, ltGerman, ltSpanish, ltDutch, ltDanish,
      ltNorwegianBok, ltFrench, ltItalian, ltCatalan}},
}};

// The group's answer: the text, or nothing when the group does not hold the language.
const char* GroupText(const TableGroup& group, int text, TSpellLanguageType language) {
  for (const TSpellLanguageType held : group.languages) {
    if (held == language) return kSpellTextTables[static_cast<std::size_t>(language)][text];
  }
  return nullptr;
}

constexpr std::array<int, kSpellLanguageCount> kCodePages = {1252, 1252, 1252, 1252, 1252, 1252, 1251, 1250, 1252, 1252, 1250, 1252, 1252, 1252, 1257, 1255, 1252, 1250};

}  // namespace

int SpellLanguageCodePage(TSpellLanguageType language) {
  const auto index = static_cast<std::size_t>(language);
  return index < kCodePages.size() ? kCodePages[index] : 1252;
}

std::string GetSpellLanguageString(int number, TSpellLanguageType language) {
  const int text = number & 0x7F;
  if (text >= kSpellLanguageStringCount) return {};
  if (static_cast<unsigned>(language) >= static_cast<unsigned>(kSpellLanguageCount)) return {};
  // An empty answer (no such language in the group, no such text, or a text stored empty)
  // lets the search go on; there is no fall-back to another language.
  for (const TableGroup& group : kTableGroups) {
    const char* found = GroupText(group, text, language);
    if (found != nullptr && found[0] != '\0') return found;
  }
  return {};
}

bool HasOfficeDialogTexts(TSpellLanguageType language) {
  return !GetSpellLanguageString(lsConfigLearnAboutMaking, language).empty();
}

}  // namespace spell
