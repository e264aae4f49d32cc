// The phonetic map's codes and distance limit, and the phonetic walk of a main dictionary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spell/main_dictionary.h"
#include "spell/phonetics_map.h"
#include "spell_test_support.h"
#include "support/temp_dir.h"
#include "tools/dictionary_compiler/adm_writer.h"

namespace spell {
namespace {

constexpr std::int32_t kEnglishUs = 0x0409;

TEST(PhoneticsMapTest, GivesTheEnglishCodes) {
  TPhoneticsMap map;
  map.SetLanguage(kEnglishUs);
  struct Row {
    const char* word;
    const char* code;
  } rows[] = {
      {"phone", "phn"}, {"Phone", "phn"}, {"fone", "fn"},   {"knight", "knkt"},
      {"ballet", "blt"}, {"happy", "hpy"}, {"x", "x"},      {"", ""},
      {"edg", "etk"},    {"thorough", "thrk"}, {"church", "chrx"}, {"bath", "b0"},
      {"abcdefghijklmn", "abktfkj"},  // the code stops once six characters are added
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(map.PhoneticCode(row.word), row.code);
  }
}

TEST(PhoneticsMapTest, OtherLanguagesAndAddedRules) {
  TPhoneticsMap map;
  map.SetLanguage(0x040C);  // French
  EXPECT_EQ(map.PhoneticCode("pont"), "pmd");
  map.SetLanguage(0x0419);  // Russian, code page 1251: "молоко" -> "м" "ола" "г" "а"
  EXPECT_EQ(map.PhoneticCode("\xEC\xEE\xEB\xEE\xEA\xEE"), "\xEC\xEE\xEB\xE0\xE3\xE0");
  map.SetLanguage(0x0407);  // German: the general set
  EXPECT_EQ(map.PhoneticCode("wasser"), "wk");
  map.AddRule("w", "v", 1);
  map.SetLanguage(0x0407);  // the same language keeps the added rule
  EXPECT_EQ(map.PhoneticCode("awa"), "av");
  map.SetStartDepth(0);
  EXPECT_EQ(map.StartDepth(), 1);
  map.SetStartDepth(2);
  EXPECT_EQ(map.PhoneticCode("awwa"), "awv");
}

TEST(PhoneticsMapTest, DistanceLimitFollowsLengthAndMaximum) {
  TPhoneticsMap map;
  EXPECT_TRUE(map.WithinDistance("abcde", 2));
  EXPECT_FALSE(map.WithinDistance("abcde", 3));
  EXPECT_TRUE(map.WithinDistance("abcdefgh", 4));
  EXPECT_FALSE(map.WithinDistance("abcdefghijklmnop", 5));
  map.SetDistanceDivisor(0);  // a configuration error, taken as 1
  EXPECT_EQ(map.DistanceDivisor(), 1);
  EXPECT_TRUE(map.WithinDistance("abc", 3));
}

class PhoneticWalkTest : public ::testing::Test {
 protected:
  void Open(const std::vector<std::string>& words) {
    const std::string path = dir_ / "walk.adm";
    testing::WriteFileBytes(path, adm_build::BuildAdm(words, {}));
    dictionary_.Open(path);
    map_.SetLanguage(kEnglishUs);
  }
  std::vector<std::string> Suggest(const std::string& word, std::vector<std::string> list = {}) {
    dictionary_.PhoneticSuggestions(word, map_, list);
    return list;
  }
  testing_support::TempDir dir_;
  TMainDictionary dictionary_;
  TPhoneticsMap map_;
};

TEST_F(PhoneticWalkTest, FindsSoundAlikesWithTheSameFirstLetter) {
  Open({"phone", "phoney", "phonetic", "fine", "photo", "telephone", "Phoenix", "fone"});
  // "phm": "phone" (phn) and "photo" (pht) are close; "phoney" (phny) is not, and "fine"
  // begins with another letter.
  EXPECT_EQ(Suggest("phome"), (std::vector<std::string>{"phone", "photo"}));
  EXPECT_EQ(Suggest("p"), std::vector<std::string>{});  // too short
  EXPECT_EQ(Suggest("aaaa"), std::vector<std::string>{});  // a one-letter code
}

TEST_F(PhoneticWalkTest, WalksALowerCaseWordAgainCapitalised) {
  Open({"Paris", "parish"});
  EXPECT_EQ(Suggest("pariss"), (std::vector<std::string>{"parish", "Paris"}));
  EXPECT_EQ(Suggest("Pariss"), (std::vector<std::string>{"Paris"}));
}

TEST_F(PhoneticWalkTest, RespectsTheCapAndTheListsWords) {
  Open({"phone", "photo"});
  std::vector<std::string> full(2501, "filler");
  EXPECT_EQ(Suggest("phome", full).size(), 2501u);
  std::vector<std::string> nearly_full(2500, "filler");
  EXPECT_EQ(Suggest("phome", nearly_full).size(), 2501u);  // one more, then no further
  std::vector<std::string> held = {"PHONE"};
  EXPECT_EQ(Suggest("phome", held), (std::vector<std::string>{"PHONE", "photo"}));
}

TEST_F(PhoneticWalkTest, APrefixEndingInContinuationBytesIsShortened) {
  // "e" after "z" carries the continuation bytes "br": the prefix "ze" shrinks to "z".
  Open({"zebra", "zebras", "zulu"});
  map_.SetStartDepth(2);
  EXPECT_EQ(Suggest("zebro"), (std::vector<std::string>{"zebra", "zebras"}));
  map_.SetStartDepth(5);
  EXPECT_EQ(Suggest("zebro"), std::vector<std::string>{});  // the whole word is the prefix
}

}  // namespace
}  // namespace spell
