// The numbered interface texts: English byte for byte, the number's low seven bits, and the
// languages whose texts do not ship.
#include "spell/spell_texts.h"

#include <gtest/gtest.h>

namespace spell {
namespace {

TEST(SpellTextsTest, EnglishTextsStandAsGiven) {
  struct Row {
    int number;
    const char* text;
  } rows[] = {
      {lsLiveSpelling, "&Show spelling errors as you type"},
      {lsDlgOptionsLabel, " O&ptions: "},
      {lsEndSelectionMessage,
       "The selection has been checked.  Would you like to check the remainder of the document?"},
      {lsDlgChange, "C&hange"},
      {lsConfigSpellingErrorsEdit, "(spelling errorss)"},
      {lsConfigLearnAboutMaking, "Learn About Making or Editing Dictionaries"},
      {lsConfigSpellingOptions, "Spelling"},
      {128 + lsDlgAdd, "Add"},  // only the low seven bits count
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.number);
    EXPECT_EQ(GetSpellLanguageString(row.number, ltEnglish), row.text);
  }
  for (int number = 0; number < kSpellLanguageStringCount; ++number) {
    EXPECT_FALSE(GetSpellLanguageString(number, ltEnglish).empty()) << number;
  }
  EXPECT_EQ(GetSpellLanguageString(97, ltEnglish), "");
  EXPECT_EQ(GetSpellLanguageString(127, ltEnglish), "");
}

TEST(SpellTextsTest, OnlyEnglishShipsTexts) {
  for (int language = 0; language < kSpellLanguageCount; ++language) {
    SCOPED_TRACE(language);
    const auto type = static_cast<TSpellLanguageType>(language);
    EXPECT_EQ(HasOfficeDialogTexts(type), type == ltEnglish);
    EXPECT_EQ(GetSpellLanguageString(lsDlgCancel, type).empty(), type != ltEnglish);
  }
  EXPECT_EQ(SpellLanguageCodePage(ltRussian), 1251);
  EXPECT_EQ(SpellLanguageCodePage(ltHungarian), 1250);
}

}  // namespace
}  // namespace spell
