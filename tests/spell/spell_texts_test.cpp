// The numbered interface texts: English byte for byte, the number's low seven bits, which
// numbers each language has, and the code page each language's texts are stored in.
#include "spell/spell_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace spell {
namespace {

// The tests compare GetSpellLanguageString, the code page and the office-text flag of each
// language with tables of expected values. kLanguages is the shared table: the coverage test and
// the margin test both walk it, and Covers turns a row's coverage into a yes or no for one number.
// A number without a text shows itself as an empty string, so presence is judged by empty() alone.
// Letters outside ASCII are written as byte escapes, which keeps the expected bytes independent of
// this source's own encoding.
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
  // Both numbers are below 128, so keeping the low seven bits leaves them as they are: they are
  // looked up as themselves and have no text.
  EXPECT_EQ(GetSpellLanguageString(97, ltEnglish), "");
  EXPECT_EQ(GetSpellLanguageString(127, ltEnglish), "");
}

// Which numbers a language has: all, 0-72 with 95 and 96, 0-70, or all but 58 and 61.
enum class Coverage { kAll, kTo72And95, kTo70, kAllBut58And61 };

// Meant for numbers from 0 up to kSpellLanguageStringCount - 1, because kAll says yes to whatever
// it is given. kTo72And95 has a gap in the middle: 72 is covered, 73 to 94 are not, 95 and 96 are
// again.
bool Covers(Coverage coverage, int number) {
  switch (coverage) {
    case Coverage::kAll: return true;
    case Coverage::kTo72And95: return number <= 72 || number == 95 || number == 96;
    case Coverage::kTo70: return number <= 70;
    case Coverage::kAllBut58And61: return number != 58 && number != 61;
  }
  // Reached only with a value outside the enumerators; each named case returns from the switch.
  return false;
}

// What one language is expected to have. In the table below office_texts is true just for the rows
// with kAll or kAllBut58And61; a language that stops at 70 or 72 has it false.
struct LanguageRow {
  TSpellLanguageType language;
  int code_page;
  Coverage coverage;
  bool office_texts;
};

constexpr LanguageRow kLanguages[] = {
    {ltEnglish, 1252, Coverage::kAll, true},
    {ltSwedish, 1252, Coverage::kTo72And95, false},
    {ltBrPort, 1252, Coverage::kTo72And95, false},
    {ltAfrikaans, 1252, Coverage::kTo72And95, false},
    {ltGerman, 1252, Coverage::kAll, true},
    {ltSpanish, 1252, Coverage::kAll, true},
    {ltRussian, 1251, Coverage::kAll, true},
    {ltCzech, 1250, Coverage::kTo72And95, false},
    {ltDutch, 1252, Coverage::kTo72And95, false},
    {ltDanish, 1252, Coverage::kTo72And95, false},
    {ltPolish, 1250, Coverage::kTo72And95, false},
    {ltNorwegianBok, 1252, Coverage::kAll, true},
    {ltFrench, 1252, Coverage::kAll, true},
    {ltItalian, 1252, Coverage::kTo72And95, false},
    {ltEstonian, 1257, Coverage::kTo72And95, false},
    {ltHebrew, 1255, Coverage::kAll, true},
    {ltCatalan, 1252, Coverage::kTo70, false},
    {ltHungarian, 1250, Coverage::kAllBut58And61, true},
};

TEST(SpellTextsTest, EachLanguageHasExactlyItsNumbers) {
  // Adding a language breaks the build until the table gets a row for it. Only the counts are
  // compared, so each language must stand in the table exactly once.
  static_assert(std::size(kLanguages) == kSpellLanguageCount);
  for (const LanguageRow& row : kLanguages) {
    SCOPED_TRACE(row.language);
    EXPECT_EQ(SpellLanguageCodePage(row.language), row.code_page);
    EXPECT_EQ(HasOfficeDialogTexts(row.language), row.office_texts);
    for (int number = 0; number < kSpellLanguageStringCount; ++number) {
      // Comparing the two truth values catches both directions: a text missing where the coverage
      // promises one, and a text present where it promises none.
      EXPECT_EQ(GetSpellLanguageString(number, row.language).empty(),
                !Covers(row.coverage, number))
          << number;
    }
    // 97 is empty for every language, even those with full coverage. Covers is not asked here,
    // since kAll would answer yes.
    EXPECT_EQ(GetSpellLanguageString(97, row.language), "");
  }
}

TEST(SpellTextsTest, TextsKeepTheirMarginsAndOneAcceleratorWhereEnglishHasThem) {
  // Group-box captions use their leading and trailing blanks as margins.
  const int margined[] = {lsDlgOptionsLabel, lsDlgDictionariesLabel, lsDlgCustomDictionaries,
                          lsConfigGeneralOptions, lsConfigIgnoreOptions,
                          lsConfigLanguageSettings, lsConfigAdditionalDictionaries,
                          lsEditCustomDictionaryLabel};
  for (const LanguageRow& row : kLanguages) {
    for (int number = 0; number < kSpellLanguageStringCount; ++number) {
      SCOPED_TRACE(std::to_string(row.language) + "/" + std::to_string(number));
      const std::string text = GetSpellLanguageString(number, row.language);
      // Gaps must be passed over before the checks below: front() and back() need at least one
      // character, and a missing text has no accelerator even where the English one does.
      if (text.empty()) continue;
      // English decides for all languages: "C&hange" has a mark, so each translation of that
      // number needs exactly one; "Add" has none, so its translations may have none.
      const bool english_mark = GetSpellLanguageString(number, ltEnglish).find('&') != std::string::npos;
      const auto marks = std::count(text.begin(), text.end(), '&');
      EXPECT_EQ(marks, english_mark ? 1 : 0) << text;
      if (marks == 1) {
        const std::size_t at = text.find('&');
        // A mark at the very end would have no letter to underline. ASSERT leaves the test there,
        // so the next check looks only at a real character of the text.
        ASSERT_LT(at + 1, text.size());
        EXPECT_NE(text[at + 1], ' ');
      }
      const bool wants_margins =
          std::find(std::begin(margined), std::end(margined), number) != std::end(margined);
      // Margins mean a blank at both ends, as in " O&ptions: "; a blank at one end alone does not
      // count as margins.
      EXPECT_EQ(text.front() == ' ' && text.back() == ' ', wants_margins) << text;
    }
  }
}

TEST(SpellTextsTest, TextsAreStoredInTheirLanguagesCodePage) {
  struct Row {
    const char* name;
    TSpellLanguageType language;
    int number;
    std::string bytes;
  };
  // Some literals are split in two because a hex escape takes in every hex digit that follows.
  // Without the break after \xFC, the "c" of "cher" would be read as part of the number.
  const Row rows[] = {
      {"German umlaut in 1252", ltGerman, lsDictionaries, "W\xF6rterb\xFC" "cher"},
      {"Russian in 1251", ltRussian, lsSpelling, "\xCE\xF0\xF4\xEE\xE3\xF0\xE0\xF4\xE8\xFF"},
      {"Czech in 1250", ltCzech, lsSpelling, "Pravopis"},
      {"Polish in 1250", ltPolish, lsConfigLanguageOptions, "J\xEAzyk"},
      {"Hungarian in 1250", ltHungarian, lsDlgName, "N\xE9v"},
      {"Hebrew in 1255", ltHebrew, lsSpelling, "\xE0\xE9\xE5\xFA"},
      // Estonian uses only letters whose codes agree in 1257 and 1252.
      {"Estonian in 1257 and 1252", ltEstonian, lsSpelling, "\xD5igekiri"},
      {"Catalan middle dot in 1252", ltCatalan, lsDlgCancel, "Cancel\xB7la"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(GetSpellLanguageString(row.number, row.language), row.bytes);
  }
}

TEST(SpellTextsTest, EdgeCasesOfTheLookup) {
  struct Row {
    const char* name;
    TSpellLanguageType language;
    int number;
    bool empty;
  };
  // The rows stand on the borders of the coverages: 70 and 71 for Catalan, the two holes in
  // Hungarian, 95 after the Swedish gap. A number a language lacks stays empty even when English
  // has a text for it, as with 86.
  const Row rows[] = {
      {"Catalan has no 71", ltCatalan, lsConfigLanguageOptions, true},
      {"Catalan has no 96", ltCatalan, lsConfigSpellingOptions, true},
      {"Catalan has 70", ltCatalan, lsMnSpelling, false},
      {"Hungarian 58 is empty", ltHungarian, lsDlgExcludedWords, true},
      {"Hungarian 61 is empty", ltHungarian, lsEndMessage, true},
      {"Hungarian has 86", ltHungarian, lsConfigLearnAboutMaking, false},
      {"Swedish has 95", ltSwedish, lsDlgBrowseForMainButton, false},
      {"Swedish has no 86: no English fall-back", ltSwedish, lsConfigLearnAboutMaking, true},
      {"high bit ignored", ltGerman, 128 + lsDlgCancel, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(GetSpellLanguageString(row.number, row.language).empty(), row.empty);
  }
  EXPECT_EQ(GetSpellLanguageString(lsDlgCancel, ltGerman), "Abbrechen");
  // The two blanks between the sentences belong to the text, as they do in the English one.
  EXPECT_EQ(GetSpellLanguageString(lsEndSelectionMessage, ltGerman),
            "Die Markierung wurde gepr\xFC" "ft.  M\xF6" "chten Sie den Rest des Dokuments pr\xFC" "fen?");
}

}  // namespace
}  // namespace spell
