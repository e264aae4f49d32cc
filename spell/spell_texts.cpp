#include "spell_texts.h"

#include <array>

namespace spell {
namespace {

// Byte for byte, with their accelerator marks and the blanks that group boxes use as margins.
constexpr std::array<const char*, kSpellLanguageStringCount> kEnglishTexts = {
    "&Show spelling errors as you type",
    "Automatically correct spelling errors as you &type",
    "Ignore words in &UPPERCASE",
    "Ignore words containing &numbers",
    "Ignore markup languages (&HTML, XML, etc)",
    "Ignore &Internet addresses",
    "Ignore quoted lines",
    "Ignore abbreviations",
    "Suggest from main dictionaries only",
    "&Flag repeated words when checking spelling",
    "Automatically correct &DUal capitals",
    "Confirmation:",
    "Delete this custom dictionary?",
    "(Ignore All / Change All)",
    "Spelling",
    "Spelling Options",
    "Dictionaries",
    "Words added with Ignore All / Change All",
    "New Custom Dictionary",
    "Not Found:",
    "Repeated Word:",
    "&Replace With:",
    "&Suggestions:",
    "&Undo",
    "&Options...",
    "&Ignore All",
    "I&gnore",
    "&Change All",
    "C&hange",
    "Add",
    "Au&to-Correct",
    "&Help",
    "Cancel",
    "Reset Defaults",
    "I&gnore Once",
    "Undo &Edit",
    "&Add to Dictionary",
    " O&ptions: ",
    " D&ictionaries: ",
    "Name",
    "Filename",
    "&Custom Dictionary:",
    "&Dictionaries ...",
    "Locate Dictionaries...",
    "Select a folder containing dictionaries...",
    " Custom Dictionaries: ",
    "&Edit...",
    "Delete",
    "&New",
    "OK",
    "&Enter the new custom dictionary name:",
    "Adds",
    "Words added to your custom dictionary will be considered correct when checking spelling.",
    "Add this wo&rd:",
    "Auto-Corrections",
    "Adding an auto-correct to your custom dictionary allows one word to automatically replace another.",
    "Re&place:",
    "Wit&h:",
    "Exclusions",
    "Exclusions are forbidden words that will always be considered incorrectly spelled.",
    "E&xclude this word:",
    "The spelling check is complete.",
    "Words checked:",
    "The selection has been checked.  Would you like to check the remainder of the document?",
    "(no suggestions)",
    "I&gnore",
    "&Ignore All",
    "&Add",
    "&Change All",
    "A&uto Correct",
    "&Spelling ...",
    "Language",
    "Custom Dictionary",
    " General options ",
    " When checking spelling ignore: ",
    "Words in &UPPERCASE",
    "Words containing &numbers",
    "Markup languages (&HTML, XML, etc)",
    "&Internet addresses",
    "&Abbreviations",
    "Lines &beginning with any of the following:",
    "(spelling errorss)",
    " Language settings ",
    "Choose the &language dictionary to use when checking spelling:",
    " Additional dictionaries ",
    "Ch&oose any additional dictionaries to use when checking spelling:",
    "Learn About Making or Editing Dictionaries",
    "Download Additional Dictionaries",
    "language dictionary",
    "custom dictionary",
    "Microsoft Office custom dictionary",
    " Edit custom dictionary ",
    "Choose the &custom dictionary for Added words and Auto-Corrections:",
    "Ne&w...",
    "Modify the contents of this custom dictionary:",
    "Locat&e Dictionaries...",
    "Spelling",
};

constexpr std::array<int, kSpellLanguageCount> kCodePages = {1252, 1252, 1252, 1252, 1252, 1252, 1251, 1250, 1252, 1252, 1250, 1252, 1252, 1252, 1257, 1255, 1252, 1250};

}  // namespace

int SpellLanguageCodePage(TSpellLanguageType language) {
  const auto index = static_cast<std::size_t>(language);
  return index < kCodePages.size() ? kCodePages[index] : 1252;
}

std::string GetSpellLanguageString(int number, TSpellLanguageType language) {
  const int text = number & 0x7F;
  if (text >= kSpellLanguageStringCount || language != ltEnglish) return {};
  return kEnglishTexts[static_cast<std::size_t>(text)];
}

bool HasOfficeDialogTexts(TSpellLanguageType language) {
  return !GetSpellLanguageString(lsConfigLearnAboutMaking, language).empty();
}

}  // namespace spell
