// The ignore rules, asked the way the engine asks them: inline and pre-check through the word
// cutter's callbacks, the word question for words the dictionaries reject, the line question.
#include "spell/parser_ignore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "spell/ignore_chain.h"
#include "spell/parsing_engine.h"
#include "spell/string_parser.h"
#include "spell_test_support.h"

namespace spell {
namespace parser_ignore_test {

using List = std::vector<std::string>;

// The words the cutter gives with one rule in its inline and pre-check callbacks.
List WordsWith(TParserIgnore& rule, std::string text) {
  // The two callbacks set here are the rule's whole influence: IgnoreWord and IgnoreLine are not
  // asked, so a word can be in the list although the rule would reject it later. The lambdas hold
  // the rule by reference, which is fine because the engine ends with this function.
  TMainParsingEngine engine;
  engine.inline_ignore = [&rule](char c, TControlParser& parser, bool& skip) {
    skip = rule.InlineIgnore(c, parser);
  };
  engine.pre_check_ignore = [&rule](const std::string& word, TControlParser& parser, bool& skip) {
    skip = rule.PreCheckIgnore(word, parser);
  };
  TStringParser parser;
  parser.Initialize(text);
  return testing::CollectWords(engine, parser);
}

// The markup rows put a ">" inside a comment and inside a "<% %>" block, where it must not end the
// skipping: "one <!-- a > b --> two" gives no "b". A tag without its ">" is skipped to the end of
// the text.
TEST(HtmlIgnoreTest, SkipsTagsCommentsAndBlocks) {
  THTMLIgnore rule;
  struct Row {
    const char* text;
    List words;
  } rows[] = {
      {"<p class=\"intro\">Hello</p> world", {"Hello", "world"}},
      {"one <!-- a > b --> two", {"one", "two"}},
      {"x <% if a > b %> y", {"x", "y"}},
      {"x <? echo ?> y", {"x", "y"}},
      {"text <b unterminated tag", {"text"}},
      {"lone <", {"lone"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(WordsWith(rule, row.text), row.words);
  }
  // With a null parser the answer rests on the word alone, here on its leading "&".
  EXPECT_TRUE(rule.IgnoreWord("&nbsp", nullptr));
  EXPECT_FALSE(rule.IgnoreWord("nbsp", nullptr));
}

TEST(UrlIgnoreTest, SkipsAddressesUpToADelimiter) {
  TURLIgnore rule;
  struct Row {
    const char* text;
    List words;
  } rows[] = {
      {"see http://example.org/a_b?c=d, then", {"see", "then"}},
      {"mail ann.smith@example.org now", {"mail", "now"}},
      {"go www.example.org/path (here)", {"go", "here"}},
      {"a www.example.org b", {"a", "www.example.org", "b"}},
      {"the word http alone", {"the", "word", "http", "alone"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(WordsWith(rule, row.text), row.words);
  }
  EXPECT_TRUE(rule.IgnoreWord("WWW.example", nullptr));
  EXPECT_FALSE(rule.IgnoreWord("web", nullptr));
}

// "\xC9" is an upper-case letter outside ASCII, so the case test must follow the code page. An
// abbreviation is made of single letters parted by dots, with the last dot optional: "U.S.A" and
// "U.S.A." pass, while "etc." and "a.bc." fail because letters stand together.
TEST(WordIgnoreRulesTest, AnswerTheWordQuestion) {
  TUppercaseWordIgnore upper;
  TNumbersIgnore numbers;
  TAbbreviationsIgnore abbreviations;
  struct Row {
    TParserIgnore* rule;
    const char* word;
    bool ignored;
  } rows[] = {
      {&upper, "NASA", true},          {&upper, "NaSA", false},      {&upper, "\xC9T\xC9", true},
      {&numbers, "abc1", true},        {&numbers, "abc", false},     {&abbreviations, "e.g.", true},
      {&abbreviations, "U.S.A", true}, {&abbreviations, "U.S.A.", true},
      {&abbreviations, "etc.", false}, {&abbreviations, "abc", false},
      {&abbreviations, "a.bc.", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(row.rule->IgnoreWord(row.word, nullptr), row.ignored);
  }
}

TEST(QuotedLineIgnoreTest, IgnoresLinesBeginningWithAQuoteCharacter) {
  TQuotedLineIgnore rule(">");
  EXPECT_TRUE(rule.WantsLine());
  EXPECT_TRUE(rule.IgnoreLine("> quoted text"));
  EXPECT_FALSE(rule.IgnoreLine(" > not at the start"));
  EXPECT_FALSE(rule.IgnoreLine(""));
  std::string text = "> teh reply";
  TStringParser parser;
  parser.Initialize(text);
  // The word itself carries no quote character. The rule takes the line from the parser, so the
  // same word without a parser is not ignored.
  EXPECT_TRUE(rule.IgnoreWord("teh", &parser));
  EXPECT_FALSE(rule.IgnoreWord("teh", nullptr));
}

TEST(MatchParserTextTest, StandsOnTheLastMatchOrWhereItStarted) {
  std::string text = "<!-- x";
  TStringParser parser;
  parser.Initialize(text);
  // Position 2 stands on the "!", as positions count from 1 here. "!-x" matches two characters,
  // fails on the third and goes back to 2, while "!--" ends on its last dash, at 4.
  parser.SetPosition(2, 0, kMovePosition);
  int x = 0, y = 0;
  EXPECT_FALSE(MatchParserText("!-x", parser));
  parser.GetPosition(x, y);
  EXPECT_EQ(x, 2);
  EXPECT_TRUE(MatchParserText("!--", parser));
  parser.GetPosition(x, y);
  EXPECT_EQ(x, 4);
}

}  // namespace parser_ignore_test
}  // namespace spell

namespace spell {
namespace parser_ignore_test {

TEST(IgnoreChainTest, BuildsTheRulesOfTheOptionsAndAsksThemInOrder) {
  TIgnoreChain chain;
  chain.BuildFromOptions(OptionBit(soInternet) | OptionBit(soAbbreviations) | OptionBit(soQuoted) |
                             OptionBit(soLiveSpelling),
                         "|");
  // Four options give three rules, since soLiveSpelling brings none.
  EXPECT_EQ(chain.Count(), 3);
  EXPECT_TRUE(chain.PostCheckIgnore("www.example", nullptr));
  EXPECT_TRUE(chain.PostCheckIgnore("e.g.", nullptr));
  EXPECT_FALSE(chain.PostCheckIgnore("NASA", nullptr));  // no upper-case rule
  EXPECT_TRUE(chain.LineIgnore("| quoted"));
  EXPECT_FALSE(chain.LineIgnore("> not with these quote characters"));

  TMainParsingEngine engine;
  engine.inline_ignore = [&chain](char c, TControlParser& parser, bool& skip) {
    skip = chain.InlineIgnore(c, parser);
  };
  engine.pre_check_ignore = [&chain](const std::string& word, TControlParser& parser, bool& skip) {
    skip = chain.PreCheckIgnore(word, parser);
  };
  std::string text = "see http://x.org now <b>bold</b>";
  TStringParser parser;
  parser.Initialize(text);
  EXPECT_EQ(testing::CollectWords(engine, parser), (List{"see", "now", "b", "bold", "b"}));
  // The callbacks hold the chain by reference, so the rebuilt rules apply without setting them
  // again. Building replaces the earlier rules: the address now comes through as "http" and
  // "x.org", and the tag names disappear.
  chain.BuildFromOptions(OptionBit(soHTML), ">");
  // The first pass read the parser to the end of the text, so it has to start over.
  parser.Initialize(text);
  EXPECT_EQ(testing::CollectWords(engine, parser), (List{"see", "http", "x.org", "now", "bold"}));
  chain.ClearIgnoreRules();
  EXPECT_FALSE(chain.LineIgnore("> x"));
}

}  // namespace parser_ignore_test
}  // namespace spell
