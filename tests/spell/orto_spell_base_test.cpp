// The engine component's dictionary set (folders, first folder wins, maintenance) and word
// checking against the American dictionary plus custom dictionaries: acceptance, automatic
// replacement and a checked text.
#include "spell/orto_spell_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "tools/dictionary_compiler/adm_writer.h"
#include "spell/string_parser.h"
#include "spell_test_support.h"
#include "support/temp_dir.h"

namespace spell {
namespace orto_spell_base_test {

using testing_support::TempDir;

// Writes a custom dictionary with the given added words.
void WriteCustom(const std::string& path, const std::vector<std::string>& words) {
  // Uses a dictionary object of its own, apart from the engine under test, so the engine meets the
  // words only as a file on disk.
  TCustomDictionary dictionary;
  dictionary.SetFilename(path);
  dictionary.SetLoaded(true);  // a new file is written even when empty
  for (const std::string& word : words) dictionary.AddIgnore(word);
  // Writes the file now, so that it is there for the engine when this function returns.
  dictionary.Flush();
}

class OrtoSpellBaseTest : public ::testing::Test {
 protected:
  // An engine that keeps its configuration in memory only and looks in folders "first" and
  // "second" of the temporary folder, in that order.
  void Configure(std::vector<std::string> main = {}) {
    // The configuration never reaches a file, and the ID "Ann" gives the active dictionary its
    // name, Ann.adu. Without an argument no main dictionary is set, so the words come from custom
    // dictionaries alone.
    spell_.SetConfigStorage(csNone);
    spell_.SetConfigID("Ann");
    spell_.SetConfigDefaultMain(std::move(main));
    spell_.SetConfigDictionaryDir({First(), dir_ / "second"});
  }
  std::string First() const { return dir_ / "first"; }
  std::string Second() const { return dir_ / "second"; }

  TempDir dir_;
  // Declared after dir_ and so destroyed before it: the folder still exists while the engine shuts
  // down.
  TOrtoSpellBase spell_;
};

// Compares whole names, with case.
bool Holds(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Both folders hold an Autocorrect.adu with different words, so the word that is found tells which
// file was opened.
TEST_F(OrtoSpellBaseTest, TheFirstFolderProvidesAName) {
  os::CreateDirectories(First());
  os::CreateDirectories(Second());
  WriteCustom(First() + "/Autocorrect.adu", {"alpha"});
  WriteCustom(Second() + "/Autocorrect.adu", {"beta"});
  WriteCustom(Second() + "/Extra.adu", {"gamma"});
  Configure();
  const std::vector<std::string> available = spell_.GetConfigAvailableCustom();
  EXPECT_EQ(std::count(available.begin(), available.end(), "Autocorrect.adu"), 1);
  EXPECT_TRUE(Holds(available, "Extra.adu"));
  EXPECT_EQ(available.front(), "Ann.adu");  // the active one, though not written yet

  spell_.OpenDictionaries();
  // Extra.adu is available but not in use and so is not opened. The active dictionary is reached
  // through ActiveCustomDictionary() and is not counted here.
  ASSERT_EQ(spell_.CustomDictionaries().size(), 1u);
  EXPECT_EQ(spell_.CustomDictionaries()[0]->FileName(), First() + "/Autocorrect.adu");
  EXPECT_TRUE(spell_.WordExists("alpha"));
  // The file in the second folder is hidden as a whole; its words are not merged with those of the
  // first.
  EXPECT_FALSE(spell_.WordExists("beta"));
  // The active dictionary lies in the first folder until it is written.
  ASSERT_NE(spell_.ActiveCustomDictionary(), nullptr);
  EXPECT_EQ(spell_.ActiveCustomDictionary()->FileName(), First() + "/Ann.adu");
}

// Follows one added word through the cycle: held in memory while dictionaries are kept active,
// written and unloaded once they are not, and loaded again by the next lookup.
TEST_F(OrtoSpellBaseTest, ReleasingWritesChangesAndLookupsLoadAgain) {
  Configure();
  spell_.OpenDictionaries();
  ASSERT_NE(spell_.ActiveCustomDictionary(), nullptr);
  spell_.ActiveCustomDictionary()->AddIgnore("zeta");
  spell_.SetKeepDictionariesActive(true);
  spell_.ReleaseDictionaries();
  EXPECT_FALSE(os::IsFile(First() + "/Ann.adu"));  // kept active: nothing written yet
  spell_.SetKeepDictionariesActive(false);         // releases at once
  EXPECT_FALSE(spell_.ActiveCustomDictionary()->Loaded());
  // A separate object reads the file, so "zeta" can only have come from the disk and not from the
  // engine's memory.
  TCustomDictionary written;
  written.SetFilename(First() + "/Ann.adu");
  EXPECT_TRUE(written.IsIgnored("zeta"));
  EXPECT_TRUE(spell_.WordExists("zeta"));
}

// Opening a custom dictionary that does not exist yields a usable object placed in the first
// folder, and both configured folders are created. A missing main dictionary gives null.
TEST_F(OrtoSpellBaseTest, OpeningByNameCreatesTheMissingFolders) {
  Configure();
  spell_.SetConfigDictionaryDir({dir_ / "a/b", dir_ / "c/d"});
  const auto dictionary = spell_.OpenCustomDictionary("Mine.adu");
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(dictionary->FileName(), dir_ / "a/b/Mine.adu");
  EXPECT_TRUE(os::IsDirectory(dir_ / "a/b"));
  EXPECT_TRUE(os::IsDirectory(dir_ / "c/d"));
  EXPECT_EQ(spell_.OpenMainDictionary("Missing.adm"), nullptr);
}

TEST_F(OrtoSpellBaseTest, NewUseAndRenameOfCustomDictionaries) {
  Configure();
  // Folder and extension are both dropped: "sub/Work.txt" becomes Work.adu in the first dictionary
  // folder, and the name joins the list in use.
  spell_.NewCustomDictionary("sub/Work.txt");
  EXPECT_TRUE(os::IsFile(First() + "/Work.adu"));
  EXPECT_TRUE(Holds(spell_.Config().GetCustomDictionaries(), "Work.adu"));

  WriteCustom(First() + "/Taken.adu", {});
  EXPECT_FALSE(spell_.RenameCustomDictionary("Work.adu", "Taken"));  // never replaces a file
  // A name without a file behind it is refused too. Neither refusal may touch Work.adu, as the
  // next line checks.
  EXPECT_FALSE(spell_.RenameCustomDictionary("Absent.adu", "Other"));
  EXPECT_TRUE(os::IsFile(First() + "/Work.adu"));

  // Makes the dictionary active before the rename, so the rename has to carry the active name
  // along with the file and the list entry.
  spell_.Config().SetActiveCustom("Work.adu");
  // The folder in the new name is ignored and the extension added: "elsewhere/Job" ends as Job.adu
  // beside the old file.
  ASSERT_TRUE(spell_.RenameCustomDictionary("Work.adu", "elsewhere/Job"));
  EXPECT_FALSE(os::IsFile(First() + "/Work.adu"));
  EXPECT_TRUE(os::IsFile(First() + "/Job.adu"));
  const std::vector<std::string> list = spell_.Config().GetCustomDictionaries();
  EXPECT_FALSE(Holds(list, "Work.adu"));
  EXPECT_EQ(list.back(), "Job.adu");
  EXPECT_EQ(spell_.Config().GetActiveCustom(), "Job.adu");

  // Out of use: the first remaining one becomes active.
  spell_.SetCustomDictionaryUsed("Job.adu", false);
  EXPECT_FALSE(Holds(spell_.Config().GetCustomDictionaries(), "Job.adu"));
  EXPECT_EQ(spell_.Config().GetActiveCustom(), spell_.Config().GetCustomDictionaries().front());
  spell_.SetCustomDictionaryUsed("Taken.adu", true);
  EXPECT_TRUE(Holds(spell_.Config().GetCustomDictionaries(), "Taken.adu"));
}

// Accepted words count as use. One.adm answers for "alpha" only, while Two.adm answers for "beta",
// "gamma" and "beta's", so optimizing moves Two.adm to the front and the main language changes
// with it.
TEST_F(OrtoSpellBaseTest, TheMostUsedMainDictionaryMovesFirst) {
  os::CreateDirectories(First());
  adm_build::AdmOptions french;
  french.language = 0x040C;
  testing::WriteFileBytes(First() + "/One.adm", adm_build::BuildAdm({"alpha"}, french));
  testing::WriteFileBytes(First() + "/Two.adm", adm_build::BuildAdm({"beta", "gamma"}, {}));
  // Missing.adm has no file; opening skips it and keeps the other two in the given order.
  Configure({"One.adm", "Two.adm", "Missing.adm"});
  spell_.OpenDictionaries();
  ASSERT_EQ(spell_.MainDictionaries().size(), 2u);
  EXPECT_EQ(spell_.GetMainLanguage(), 0x040Cu);
  // The possessive ending is accepted only with an English dictionary that holds the stem; "alpha"
  // is in the French one alone.
  EXPECT_FALSE(spell_.IsPossessiveWord("alpha's"));  // no English dictionary holds it
  EXPECT_TRUE(spell_.WordAcceptable("alpha"));
  EXPECT_TRUE(spell_.WordAcceptable("beta"));
  EXPECT_TRUE(spell_.WordAcceptable("gamma"));
  EXPECT_TRUE(spell_.WordAcceptable("beta's"));  // an English dictionary is open
  spell_.OptimizeDictionaries();
  EXPECT_EQ(spell_.MainDictionaries()[0]->FileName(), First() + "/Two.adm");
  EXPECT_EQ(spell_.GetMainLanguage(), 0x0409u);
}

TEST_F(OrtoSpellBaseTest, OptionsBuildTheIgnoreRules) {
  Configure();
  spell_.Config().EnsureLoaded();  // loading applies the default options
  EXPECT_TRUE(spell_.LiveSpelling());
  // Replaces the whole set and does not add to it, so soLiveSpelling is now off, as the last check
  // confirms. ApplyOptions then rebuilds the rules from the new set.
  spell_.Config().SetOptions(OptionBit(soNumbers) | OptionBit(soQuoted));
  spell_.ApplyOptions(false);
  EXPECT_TRUE(spell_.WordAcceptable("abc123"));
  EXPECT_TRUE(spell_.LineIgnore("> quoted"));
  // Only the default quote character ">" marks a quoted line so far.
  EXPECT_FALSE(spell_.LineIgnore("| quoted"));
  // New quote characters apply at once, though the option set did not change.
  spell_.SetQuoteChars("|");
  EXPECT_TRUE(spell_.LineIgnore("| quoted"));
  EXPECT_FALSE(spell_.LiveSpelling());
}

#if defined(QVN_AMERICAN_ADM)

// Adds a real main dictionary to the fixture. The tests using it are built only when the build
// defines QVN_AMERICAN_ADM.
class WordCheckingTest : public OrtoSpellBaseTest {
 protected:
  void SetUp() override {
    os::CreateDirectories(First());
    TCustomDictionary custom;
    // Written under a name the engine opens by default, and before OpenDictionaries, so its added,
    // excluded and replaced words are in force for each test.
    custom.SetFilename(First() + "/Autocorrect.adu");
    custom.AddIgnore("Quillvane");
    custom.AddExclude("color");
    custom.AddAutoCorrect("adn", "and");
    custom.Flush();
    Configure({QVN_AMERICAN_ADM});
    spell_.OpenDictionaries();
    // Without the American dictionary the word tables below would fail row after row for the wrong
    // reason.
    ASSERT_EQ(spell_.MainDictionaries().size(), 1u);
  }
};

// The table covers case ("hELLO" fails), possessives with the plain apostrophe and with byte 0x92,
// the typographic one of Windows-1252, and numbers. "inf" and "0x1p3" fail although the C
// library's strtod would read them as numbers. "color" fails only because the custom dictionary
// excludes it.
TEST_F(WordCheckingTest, Acceptance) {
  struct Row {
    const char* word;
    bool acceptable;
  } rows[] = {
      {"hello", true},  {"Hello", true},     {"HELLO", true},    {"hELLO", false},
      {"dog's", true},  {"Dog's", true},     {"dog\x92s", true}, {"it's's", false},
      {"dogg's", false}, {"3.14", true},     {"1e5", true},      {"12", true},
      {"x", true},      {"3rd", false},      {"inf", false},     {"0x1p3", false},
      {"teh", false},   {"Quillvane", true}, {"color", false},   {"colour", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(spell_.WordAcceptable(row.word), row.acceptable);
  }
  // With exclusions off, the main dictionary's own entry for "color" counts again.
  spell_.SetUseExcludeWords(false);
  EXPECT_TRUE(spell_.WordAcceptable("color"));
}

// Replacements come from two sources: stored pairs such as "adn", and a repair of two leading
// capitals, "THe" to "The". Words all in capitals are left alone, and "QXzzy" gets no replacement
// although it has the same pattern of capitals.
TEST_F(WordCheckingTest, AutomaticReplacement) {
  struct Row {
    const char* word;
    const char* replacement;  // nullptr: none
  } rows[] = {{"adn", "and"}, {"THe", "The"}, {"TH", nullptr}, {"THE", nullptr},
              {"HEllo", "Hello"}, {"QXzzy", nullptr}, {"teh", nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    std::string replacement;
    const bool found = spell_.FindReplacement(row.word, replacement);
    EXPECT_EQ(found, row.replacement != nullptr);
    if (row.replacement) {
      EXPECT_EQ(replacement, row.replacement);
    }
  }
  // Change All keeps its pair in the internal dictionary for every later check.
  spell_.InternalDictionary().AddAutoCorrect("teh", "the");
  std::string replacement;
  EXPECT_FALSE(spell_.CheckWord(nullptr, "teh", replacement));
  EXPECT_EQ(replacement, "the");
  // The string still holds "the" from the call before, so this also checks that an accepted word
  // clears it.
  EXPECT_TRUE(spell_.CheckWord(nullptr, "house", replacement));
  EXPECT_EQ(replacement, "");
}

// Joins the parser and the word check. The custom word "Quillvane", the possessive "clipboard's",
// the numbers 3 and 2.5 and the capitals of "HELLO" must all pass, which leaves three misspelt
// words in text order.
TEST_F(WordCheckingTest, ATextFlagsExactlyItsMisspeltWords) {
  std::string text =
      "Quillvane keeps the clipboard's history.\nIt recieves texts, and teh user "
      "picks 3 of them in 2.5 seconds; HELLO again, wrold!";
  TStringParser parser;
  parser.Initialize(text);
  // Sets the engine up for the whole text before the words are collected from the same parser.
  spell_.ParsingEngine().PrepareCheck(&parser, scmWholeText);
  std::vector<std::string> flagged;
  for (const std::string& word : testing::CollectWords(spell_.ParsingEngine(), parser)) {
    if (!spell_.WordAcceptable(word)) flagged.push_back(word);
  }
  EXPECT_EQ(flagged, (std::vector<std::string>{"recieves", "teh", "wrold"}));
}

#endif

}  // namespace orto_spell_base_test
}  // namespace spell
