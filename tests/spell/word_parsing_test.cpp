// Cutting words out of a string parser: sentence ends, abbreviations, apostrophes, elisions,
// the language's letters, selection checks and replacements.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "spell/parsing_engine.h"
#include "spell/string_parser.h"
#include "spell_test_support.h"

namespace spell {
namespace word_parsing_test {

// The parser works on the string it is given and writes replacements into it, so text is a copy
// that belongs to this call and outlives the parser.
std::vector<std::string> Words(TMainParsingEngine& engine, std::string text) {
  TStringParser parser;
  parser.Initialize(text);
  engine.PrepareCheck(&parser, scmWholeText);
  return testing::CollectWords(engine, parser);
}

using List = std::vector<std::string>;

// A full stop at the end stays with a word that has another one inside ("e.g.", "U.S.A.") and is
// dropped otherwise ("end."). An apostrophe counts between letters, not around a word. An
// ampersand starts a new word and belongs to it.
TEST(NextWordTest, CutsWordsAsTheRulesSay) {
  struct Row {
    const char* text;
    List words;
  } rows[] = {
      {"", {}},
      {" ... !!! ,,, ", {}},
      {"The end. Next one", {"The", "end", "Next", "one"}},
      {"see e.g. this", {"see", "e.g.", "this"}},
      {"the U.S.A. today", {"the", "U.S.A.", "today"}},
      {"a.b.c", {"a.b.c"}},
      {"AT&T", {"AT", "&T"}},
      {"don't 'quoted' \"word\"", {"don't", "quoted", "word"}},
      {"rock'n'roll", {"rock'n'roll"}},
      {"end.", {"end"}},
      {"x1 2y", {"x1", "2y"}},
      {"na\xEFve caf\xE9", {"na\xEFve", "caf\xE9"}},
      {"\x92tis", {"tis"}},
      // Letters the code page lacks are carried as 0x81 and four digits: one word, whole.
      {"\x81" "00Q1mega \x81" "00T0\x81" "00TS!", {"\x81" "00Q1mega", "\x81" "00T0\x81" "00TS"}},
  };
  // One engine serves all the rows, so anything left over from one text would show in the next.
  TMainParsingEngine engine;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Words(engine, row.text), row.words);
  }
}

TEST(NextWordTest, FrenchElisionsFollowTheLanguage) {
  TMainParsingEngine engine;
  engine.SetLanguage(0x040C);
  EXPECT_TRUE(engine.FrenchElisions());
  // Only the elided article is cut off. The other two words hold an apostrophe as well but stay
  // whole.
  EXPECT_EQ(Words(engine, "l'homme aujourd'hui entr'acte"),
            (List{"l", "homme", "aujourd'hui", "entr'acte"}));
  engine.SetLanguage(0x0C0C);  // French of Canada: any country
  // Leaving French must switch the elisions off again.
  engine.SetLanguage(0x0409);
  EXPECT_EQ(Words(engine, "l'homme"), List{"l'homme"});
}

// The byte 0xA3 is the pound sign in Windows-1252 and a Polish letter in Windows-1250. 1045 is
// Polish.
TEST(NextWordTest, CentralEuropeanLanguagesMakeA3ALetter) {
  TMainParsingEngine engine;
  EXPECT_FALSE(engine.IsWordChar(0xA3));
  engine.SetLanguage(1045);
  EXPECT_TRUE(engine.IsWordChar(0xA3));
  // Setting the same language twice must not add the letter a second time, hence the count of 1.
  engine.SetLanguage(1045);
  EXPECT_EQ(std::count(engine.CharSet().begin(), engine.CharSet().end(), '\xA3'), 1);
  EXPECT_EQ(Words(engine, "\xA3\xF3" "dz"), List{"\xA3\xF3" "dz"});
  engine.SetLanguage(0x0409);
  EXPECT_FALSE(engine.IsWordChar(0xA3));
}

TEST(NextWordTest, ASelectionCheckDropsAWordCutByItsEnd) {
  std::string text = "one two three";
  for (const bool allowed : {false, true}) {
    SCOPED_TRACE(allowed);
    TMainParsingEngine engine;
    engine.incomplete_last_word_allowed = allowed;
    TStringParser parser;
    parser.Initialize(text);
    parser.SetPosition(1, 0, kMovePosition);
    // Position 1 is inside "one"; moving back to the word's start lets NextWord return it whole.
    engine.MoveToWordStart(parser, 1, 0);
    parser.SetPosition(6, 0, kSetEndLimit);  // ends inside "two"
    EXPECT_EQ(engine.NextWord(parser), "one");
    // "two" starts at 4 and the limit 6 is exclusive, which leaves "tw". Without the flag the cut
    // word is dropped, and the empty string says that the check is over.
    EXPECT_EQ(engine.NextWord(parser), allowed ? "tw" : "");
  }
}

TEST(NextWordTest, AReplacementMovesTheEndLimitByItsGrowth) {
  std::string text = "teh cat sat";
  TMainParsingEngine engine;
  TStringParser parser;
  parser.Initialize(text);
  parser.SetPosition(8, 0, kSetEndLimit);  // up to "cat"
  const std::string first = engine.NextWord(parser);
  ASSERT_EQ(first, "teh");
  parser.SelectWord(static_cast<int>(first.size()));
  parser.ReplaceWord("thee");
  // The text grew by one, so the limit goes from 8 to 9, where "sat" now starts. "cat" is still
  // inside and "sat" still outside.
  EXPECT_EQ(text, "thee cat sat");
  EXPECT_EQ(engine.NextWord(parser), "cat");
  EXPECT_EQ(engine.NextWord(parser), "");

  // A limit beyond the text (the smart check's "to the very end") does not move.
  parser.Initialize(text);
  // Adding the growth to INT_MAX would overflow, so this limit has to stay as it is.
  parser.SetPosition(INT_MAX, 0, kSetEndLimit);
  ASSERT_EQ(engine.NextWord(parser), "thee");
  parser.SelectWord(4);
  parser.ReplaceWord("theee");
  EXPECT_EQ(engine.NextWord(parser), "cat");
  EXPECT_EQ(engine.NextWord(parser), "sat");
}

TEST(NextWordTest, MoveToWordStartEndsBeforeTheWord) {
  std::string text = "alpha beta";
  TMainParsingEngine engine;
  TStringParser parser;
  parser.Initialize(text);
  engine.MoveToWordStart(parser, 9, 0);  // inside "beta"
  int x = 0, y = 0;
  parser.GetPosition(x, y);
  EXPECT_EQ(x, 6);  // the blank before it
  // The whole word comes back, although the move began inside it.
  EXPECT_EQ(engine.NextWord(parser), "beta");
}

}  // namespace word_parsing_test
}  // namespace spell
