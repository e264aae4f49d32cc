// The delimited-text tokenizer: token types and values, blanks, quotes, the end of the text, and
// the three error forms with their line and column, also past the first chunk of a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbengine/core/transfer/import_parser.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/engine_instance.h"

namespace dbe {
namespace import_parser_test {

// A token as the tests compare it. Type 1 is a bare value, 3 a single-quoted and 4 a double-quoted
// one; delimiters and line ends have their own character code as type, such as 44 for a comma, 13
// and 10.
struct TToken {
  int type;
  std::string value;
  bool operator==(const TToken&) const = default;
};

class ImportParserTest : public ::testing::Test {
 protected:
  ImportParserTest() {
    parser_.ErrorCode = LEDRA_IMPORTERROR;
    parser_.TableName = "Clips";
    parser_.SourceName = "import data";
  }

  // Every token up to the end of the text; values only for value tokens.
  std::vector<TToken> Tokens(const std::string& text) {
    parser_.SetSource(text);
    std::vector<TToken> tokens;
    while (parser_.NextToken() != kImportEnd) {
      const int type = parser_.TokenType();
      const bool value = type == kImportValue || type == kImportSingleQuoted ||
                         type == kImportDoubleQuoted;
      tokens.push_back({type, value ? parser_.GetTokenString() : ""});
    }
    return tokens;
  }

  // Declared before the parser, so the engine instance is constructed first and destroyed last.
  TEngineInstance engine_;
  TImportParser parser_{nullptr};
};

TEST_F(ImportParserTest, SplitsALineIntoTypedTokens) {
  struct {
    const char* name;
    std::string text;
    std::vector<TToken> expected;
  } const cases[] = {
      {"single quotes", "'ab', 'c''d' ,x y\r\n",
       {{3, "ab"}, {44, ""}, {3, "c'd"}, {44, ""}, {1, "x y"}, {13, ""}, {10, ""}}},
      {"double quotes", "\"ab\", \"c\"\"d\" ,x y\r\n",
       {{4, "ab"}, {44, ""}, {4, "c\"d"}, {44, ""}, {1, "x y"}, {13, ""}, {10, ""}}},
      {"empty value between delimiters", "a,,b", {{1, "a"}, {44, ""}, {44, ""}, {1, "b"}}},
      {"blanks before skipped, after kept", "   a  ,b", {{1, "a  "}, {44, ""}, {1, "b"}}},
      {"a tab is not a blank", "\ta", {{1, "\ta"}}},
      {"quotes of both kinds undoubled in a bare value", "x''y\"\"z", {{1, "x'y\"z"}}},
      {"other quote kept inside quotes", "'a\"\"b'", {{3, "a\"\"b"}}},
      {"text ends at a zero byte", std::string("a\0,b", 4), {{1, "a"}}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Blanks are dropped before a value and around a quoted one, but kept after a bare one: "   a
    // ,b" gives "a  " and "b". Only the enclosing quote is undoubled inside quotes, while a bare
    // value undoubles both kinds.
    EXPECT_EQ(Tokens(row.text), row.expected);
  }
}

TEST_F(ImportParserTest, TheEndOfTheTextRepeatsWithoutMoving) {
  parser_.SetSource("a");
  EXPECT_EQ(parser_.NextToken(), kImportValue);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(parser_.NextToken(), kImportEnd);
    // The position stays at 1, the length of the text, however often the end is asked for.
    EXPECT_EQ(parser_.ScanPos(), 1u);
  }
}

TEST_F(ImportParserTest, DelimiterIsTheOwnersCharacter) {
  parser_.Delimiter = ';';
  // With ';' as the delimiter (code 59) the comma becomes an ordinary character of the value
  // "a,b".
  EXPECT_EQ(Tokens("a,b;c"), (std::vector<TToken>{{1, "a,b"}, {59, ""}, {1, "c"}}));
}

// Raises by the action and returns the engine error it raised.
template <typename Action>
ELEDRAEngineError ErrorOf(Action&& action) {
  try {
    action();
  } catch (const ELEDRAEngineError& error) {
    return error;
  }
  // ADD_FAILURE records the failure but does not leave the function, and there is no error to
  // return, so the throw ends the test.
  ADD_FAILURE() << "no engine error";
  throw std::logic_error("no engine error");
}

TEST_F(ImportParserTest, ErrorsNameTheLineAndColumnOfTheCurrentToken) {
  struct {
    const char* name;
    std::string text;
    // For 'q' the failing token is not counted, because the scan that meets it raises the error;
    // for 'e' and 'i' the last token taken is the one reported.
    int tokens_before;  // taken before the error is raised
    char form;          // 'q': the scan itself, 'e': ErrorExpected('\n'), 'i': ErrorInvalid
    std::string message;
    std::int32_t line;
    std::int32_t column;
  } const cases[] = {
      {"unterminated quote", "x\r\n 'abc\r\n", 3, 'q',
       "Expected ' but instead found 'ab in import data", 2, 2},
      {"unterminated at the end", "\"", 0, 'q', "Expected \" but instead found  in import data",
       1, 1},
      {"missing at a line end", "a\r\r", 3, 'e', "Missing \n in import data", 1, 3},
      {"expected before a value", "a\rb", 3, 'e', "Expected \n but instead found b in import data",
       1, 3},
      {"invalid keeps both blanks", "x, abc", 3, 'i',
       "Invalid expression abc found  in import data", 1, 4},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    parser_.SetSource(row.text);
    const ELEDRAEngineError error = ErrorOf([&] {
      for (int i = 0; i < row.tokens_before; ++i) {
        parser_.NextToken();
        // The parser does not count lines by itself; its owner must call NextLine after each line
        // feed, or later errors would name the wrong line.
        if (parser_.TokenIs(kImportLineFeed)) parser_.NextLine();
      }
      if (row.form == 'q') parser_.NextToken();
      // The wording depends on the current token: a second carriage return gives "Missing", while
      // a value gives "Expected" and is quoted in the message.
      if (row.form == 'e') parser_.ErrorExpected('\n');
      if (row.form == 'i') parser_.ErrorInvalid();
    });
    EXPECT_EQ(error.ErrorCode(), LEDRA_IMPORTERROR);
    EXPECT_EQ(error.ErrorMessage(), row.message);
    EXPECT_EQ(error.ErrorTableName(), "Clips");
    EXPECT_EQ(error.ErrorLine(), row.line);
    EXPECT_EQ(error.ErrorColumn(), row.column);
  }
}

TEST_F(ImportParserTest, OwnerMessagesAndARunningLineCount) {
  parser_.SetSource("a\r\nb,c", 69999);
  // Takes "a", the carriage return and the line feed. NextLine then moves the count from 69999 to
  // 70000, and two more tokens reach the comma, the second character of "b,c".
  for (int i = 0; i < 3; ++i) parser_.NextToken();
  parser_.NextLine();
  parser_.NextToken();
  parser_.NextToken();
  const ELEDRAEngineError error = ErrorOf([&] { parser_.Error("Invalid number of fields"); });
  EXPECT_EQ(error.ErrorMessage(), "Invalid number of fields in import data");
  EXPECT_EQ(error.ErrorLine(), 70000);
  EXPECT_EQ(error.ErrorColumn(), 2);
}

}  // namespace import_parser_test
}  // namespace dbe
