/*
 * Checks how the parser cuts expression text into typed tokens, and how positions, marked text and
 * error messages follow from them. A test loads text with SetExpression, which also takes the line
 * and column where that text begins, and then steps with NextToken, whose first call makes the
 * first token current. Tokens and ScanError wrap this loop: one collects until the end token, the
 * other expects the scan to fail on the way. Error code and names set on parser_ stay in force
 * across later SetExpression calls in the same test.
 */
#include <string>
#include <vector>

#include "parser_fixture.h"

namespace dbe::testing {
namespace {

class ScannerTest : public ParserTest {
 protected:
  // Each token as "type:text" up to the end of the text.
  std::vector<std::string> Tokens(std::string_view text) {
    parser_.SetExpression(text, 1, 1);
    std::vector<std::string> tokens;
    while (parser_.NextToken() != kTokenEnd) {
      tokens.push_back(std::to_string(parser_.TokenType()) + ":" + parser_.CurrentTokenText());
    }
    return tokens;
  }

  ParseFailure ScanError(std::string_view text) {
    parser_.SetExpression(text, 1, 1);
    try {
      while (parser_.NextToken() != kTokenEnd) {
      }
    } catch (const ELEDRAEngineError& error) {
      return Failure(error);
    }
    // FAIL would return without a value, which only a void function can do, so the failure is
    // added and an empty result returned.
    ADD_FAILURE() << "no error for: " << text;
    return {};
  }
};

// A single-character token has the character's own code as its type, read as unsigned: + is 43 and
// \xFF is 255, not -1. So <> arrives as two tokens, 60 and 62. A number that starts with a digit
// takes in further dots, as 1.2.3 does, while .5.6 splits at its second dot.
TEST_F(ScannerTest, SplitsTextIntoTypedTokens) {
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"a -- note", {"1:a"}},
      {"a /* x */ + 1", {"1:a", "43:+", "6:1"}},
      {"'It''s'", {"3:'It''s'"}},
      {"[a b] \"a b\"", {"2:[a b]", "4:\"a b\""}},
      {"#65 #", {"5:#65", "5:#"}},
      {"3000000000 3", {"6:3000000000", "6:3"}},
      {"3.0 .5 1e5 1.2.3 1e-5 1E+5", {"7:3.0", "7:.5", "7:1e5", "7:1.2.3", "7:1e-5", "7:1E+5"}},
      {"12+3", {"6:12", "43:+", "6:3"}},
      {".5.6", {"7:.5", "7:.6"}},
      {"a<>b", {"1:a", "60:<", "62:>", "1:b"}},
      {"a$b!c@d _x \xC9t\xE9", {"1:a$b!c@d", "1:_x", "1:\xC9t\xE9"}},
      {"x.y * ?", {"1:x", "46:.", "1:y", "42:*", "63:?"}},
      {"a != 1", {"1:a", "33:!", "61:=", "6:1"}},
      {"\xFF|", {"255:\xFF", "124:|"}},
      {"a\0b", {"1:a"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Tokens(row.text), row.tokens);
  }
}

// In a string only the doubled single quote is undone, so ""hi"" keeps its double quotes; a quoted
// name undoes both kinds, turning x""y''z into x"y'z.
TEST_F(ScannerTest, TokenStringRemovesDelimitersAndUndoublesQuotes) {
  struct Case {
    const char* text;
    int type;
    const char* value;
  } cases[] = {
      {"'It''s'", kTokenString, "It's"},
      {"'say \"\"hi\"\"'", kTokenString, "say \"\"hi\"\""},
      {"[a b]", kTokenBracketName, "a b"},
      {"[it''s]", kTokenBracketName, "it's"},
      {"\"a b\"", kTokenQuotedName, "a b"},
      {"\"x\"\"y''z\"", kTokenQuotedName, "x\"y'z"},
      {"''", kTokenString, ""},
      {"Name", kTokenIdentifier, "Name"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    parser_.SetExpression(row.text, 1, 1);
    EXPECT_EQ(parser_.NextToken(), row.type);
    EXPECT_EQ(parser_.TokenString(), row.value);
  }
}

// Brackets or double quotes let a reserved word serve as a name: [SELECT] is an identifier token
// but not the keyword. The match ignores case and needs the whole word, so selec fails.
TEST_F(ScannerTest, KeywordsArePlainIdentifiersOnly) {
  parser_.SetExpression("SeLeCt [SELECT] \"select\"", 1, 1);
  parser_.NextToken();
  EXPECT_TRUE(parser_.IsKeyword("select"));
  EXPECT_FALSE(parser_.IsKeyword("selec"));
  parser_.NextToken();
  EXPECT_FALSE(parser_.IsKeyword("select"));
  EXPECT_TRUE(parser_.IsIdentifierToken());
  parser_.NextToken();
  EXPECT_FALSE(parser_.IsKeyword("select"));
  EXPECT_TRUE(parser_.IsIdentifierToken());
}

TEST_F(ScannerTest, CountsLinesFromTheStartingPosition) {
  parser_.SetExpression("ab\r\ncd\ref\ngh /* x\n y */ ij\n  -- c\nkl", 3, 10);
  struct Expected {
    const char* text;
    std::int32_t line;
    std::int32_t column;
  } expected[] = {{"ab", 3, 10}, {"cd", 4, 1}, {"ef", 5, 1}, {"gh", 6, 1},
                  {"ij", 7, 7},  {"kl", 9, 1}};
  for (const Expected& row : expected) {
    SCOPED_TRACE(row.text);
    parser_.NextToken();
    EXPECT_EQ(parser_.CurrentTokenText(), row.text);
    EXPECT_EQ(parser_.LineNo(), row.line);
    EXPECT_EQ(parser_.TokenColumn(), row.column);
  }
}

TEST_F(ScannerTest, MarksGiveNodesTheirTextAndPosition) {
  parser_.SetExpression("x +\n  abc  def", 2, 5);
  parser_.NextToken();
  parser_.NextToken();
  parser_.NextToken();
  // The marks are set while abc is current, and the marked text runs through the token current
  // when it is read, so one NextToken adds def. NewToken copies the marked text and position, so
  // the mark must come first.
  parser_.MarkStart();
  parser_.MarkStatementStart();
  parser_.MarkItemStart();
  parser_.NextToken();
  EXPECT_EQ(parser_.MarkedText(), "abc  def");
  EXPECT_EQ(parser_.MarkLine(), 3);
  EXPECT_EQ(parser_.MarkColumn(), 3);
  const auto node = parser_.NewToken();
  EXPECT_EQ(node->Text, "abc  def");
  EXPECT_EQ(node->Line, 3);
  EXPECT_EQ(node->Column, 3);
  parser_.NextToken();
  EXPECT_EQ(parser_.StatementText(), "abc  def");
}

TEST_F(ScannerTest, ItemTextDropsLineBreaks) {
  parser_.SetExpression("a +\r\n b, c", 1, 1);
  parser_.NextToken();
  parser_.MarkItemStart();
  while (!parser_.TokenIs(',')) parser_.NextToken();
  // The current comma is left out, and the \r\n is removed while the blank after it stays.
  EXPECT_EQ(parser_.ItemText(), "a + b");
}

TEST_F(ScannerTest, SkipAndExpectReadPastTheToken) {
  parser_.SetExpression("( x", 1, 1);
  parser_.NextToken();
  EXPECT_FALSE(parser_.SkipChar(')'));
  EXPECT_TRUE(parser_.SkipChar('('));
  EXPECT_EQ(parser_.CurrentTokenText(), "x");
  parser_.ExpectKeyword("X");
  EXPECT_THROW(parser_.ExpectAndSkip(')'), ELEDRAEngineError);
}

TEST_F(ScannerTest, ErrorsCarryMessageLineAndColumn) {
  struct Case {
    const char* text;
    const char* message;
    std::int32_t line;
    std::int32_t column;
  } cases[] = {
      {"'abc", "Expected ' but instead found 'ab in filter expression", 1, 1},
      {"x = 'ab\ncd'", "Expected ' but instead found 'a in filter expression", 1, 5},
      {"\"abc", "Expected \" but instead found \"ab in filter expression", 1, 1},
      {"a [bc", "Expected ] but instead found [b in filter expression", 1, 3},
      {"a /* x", "Expected / but instead found a /* x in filter expression", 1, 3},
      {"/* x\n y", "Expected / but instead found /* x\n y in filter expression", 1, 1},
      {"a\n b /*\n", "Expected / but instead found b /*\n in filter expression", 2, 4},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    const ParseFailure failure = ScanError(row.text);
    EXPECT_EQ(failure.code, LEDRA_INVALIDFILTER);
    EXPECT_EQ(failure.message, row.message);
    EXPECT_EQ(failure.line, row.line);
    EXPECT_EQ(failure.column, row.column);
  }
}

TEST_F(ScannerTest, ExpectedCharSaysMissingAtTheEnd) {
  parser_.SetExpression("a", 1, 1);
  parser_.NextToken();
  parser_.NextToken();
  try {
    parser_.ExpectChar(')');
    FAIL();
  } catch (const ELEDRAEngineError& error) {
    // At the end there is no token to name, so the message says Missing, and the column is the one
    // just past the text.
    EXPECT_EQ(error.ErrorMessage(), "Missing ) in filter expression");
    EXPECT_EQ(error.ErrorLine(), 1);
    EXPECT_EQ(error.ErrorColumn(), 2);
  }
  parser_.SetExpression("a b", 1, 1);
  parser_.NextToken();
  parser_.NextToken();
  try {
    parser_.ExpectChar(')');
    FAIL();
  } catch (const ELEDRAEngineError& error) {
    EXPECT_EQ(error.ErrorMessage(), "Expected ) but instead found b in filter expression");
    EXPECT_EQ(error.ErrorColumn(), 3);
  }
}

TEST_F(ScannerTest, ErrorIsFramedByTheOwnersCodeAndNames) {
  parser_.DatabaseName = "Clips DB";
  const ParseFailure filter = ScanError("'abc");
  EXPECT_EQ(filter.what,
            "LEDRA Engine Error # 10051 Filter error for the table 'Clips' - Expected ' but "
            "instead found 'ab in filter expression at line 1, column 1");
  // The error code goes with the leading phrase and SourceName ends the sentence. DatabaseName is
  // set throughout, yet appears in neither message.
  parser_.ErrorCode = LEDRA_SQLPARSE;
  parser_.TableName.clear();
  parser_.SourceName = "SQL statement";
  const ParseFailure sql = ScanError("SELECT\n  'abc");
  EXPECT_EQ(sql.what,
            "LEDRA Engine Error # 11949 SQL parsing error - Expected ' but instead found 'ab in "
            "SQL statement at line 2, column 3");
}

TEST_F(ScannerTest, ClearForgetsTheText) {
  parser_.SetExpression("abc", 1, 1);
  parser_.NextToken();
  parser_.Clear();
  EXPECT_EQ(parser_.TextSize(), 0);
  EXPECT_EQ(parser_.ExpressionText(), "");
  EXPECT_EQ(parser_.NextToken(), kTokenEnd);
}

}  // namespace
}  // namespace dbe::testing
