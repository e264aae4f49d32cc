/*
 * Parses short texts and checks the trees, constants, names, data types and error messages that
 * come out. GrammarTest connects the fixture's parser to a StatementOwner, which answers the
 * parser's calls and records what it was handed, and to an integer whose address serves as the
 * outer query. The larger tests are tables: each row's text is parsed under a set of permission
 * flags, and the tree is compared as prefix text such as (+ a b). Failing texts go through
 * ParseError, which gives back the code, message and position to compare.
 */
#include <cstring>
#include <string>
#include <vector>

#include "dbengine/core/engine/custom_function_info.h"
#include "parser_fixture.h"

namespace dbe::testing {
namespace expression_grammar_test {

// The narrowest set the tests use by name: aggregates, stars, table qualifiers, parameters and
// nested selects are all refused under it, and ErrorMessages relies on that.
constexpr TParseFlags kFilter = kAllowPredicates;
// Leaves out parameters and nested selects. Tests that parse COUNT(*) or t.* need this set, since
// the other sets refuse a star.
constexpr TParseFlags kSelectItem =
    kAllowAggregates | kAllowStar | kAllowPredicates | kAllowQualifiedNames;
constexpr TParseFlags kWhere = kAllowPredicates | kAllowParameters | kAllowQualifiedNames;
// Differs from kWhere by one flag, so the same nested select is an error under kWhere and parses
// under this set.
constexpr TParseFlags kWhereWithSubQueries = kWhere | kAllowSubQueries;

// An owner with one custom function F of two arguments, which records parameters and parses a
// nested SELECT by reading up to its closing parenthesis.
class StatementOwner : public TExpressionParserOwner {
 public:
  // The argument count drives the parse: with two arguments F(1, 2) is accepted, while F(1) fails
  // at the closing parenthesis because a comma is still expected.
  StatementOwner() {
    function_.Name = "F";
    function_.ResultType = kDataTypeInteger;
    function_.Arguments.resize(2);
  }
  // Matches just the two spellings of the one-letter name and gives null for other names. The
  // pointer leads into this object, so it holds only as long as the owner lives.
  const TCustomFunctionInfo* FindFunctionName(std::string_view name) const override {
    return name == "F" || name == "f" ? &function_ : nullptr;
  }
  // Keeps the address of a node that the tree owns. The pointers dangle once the tree is freed, so
  // a test must hold the tree while it looks at them.
  void AddParameter(TExpToken& marker) override { parameters.push_back(&marker); }
  // Notes which query was current when the nested one was asked for. The result is used as an
  // identity only: tests compare the address and never read the integer behind it.
  void* CreateNestedQuery(void* parent_query) override {
    parent_seen = parent_query;
    return &nested_query;
  }
  // Saves the parser's query on entry, which shows whether the switch to the nested query came
  // before this call. The start is marked while SELECT is the current token, so the returned text
  // runs from there. The loop stops on the closing parenthesis without reading past it, and the
  // end check covers a select that is never closed. The first closing parenthesis ends the loop,
  // so nested texts here must not contain inner ones.
  std::string ParseNestedSelect(TExpressionParser& parser) override {
    query_while_nested = parser.Query;
    parser.MarkStatementStart();
    while (!parser.TokenIs(')') && !parser.TokenIs(kTokenEnd)) {
      // Gives the tests a way to raise an error in the middle of a nested select, while the
      // parser's query is still the nested one.
      if (parser.IsKeyword("FAIL")) parser.ErrorInvalid(false);
      parser.NextToken();
    }
    return parser.StatementText();
  }

  // Filled in the order the parser reports the markers, which for the tested text is the order
  // they are written in.
  std::vector<TExpToken*> parameters;
  int nested_query = 0;
  void* parent_seen = nullptr;
  void* query_while_nested = nullptr;

 private:
  TCustomFunctionInfo function_;
};

// Adds the owner and the outer query to the shared parser fixture. GoogleTest builds a new fixture
// for each test, so recorded parameters and queries do not carry over from one test to another.
class GrammarTest : public ParserTest {
 protected:
  GrammarTest() {
    parser_.Owner = &owner_;
    parser_.Query = &outer_query_;
  }

  // The tree lives until the end of the return statement, long enough for TreeText to build its
  // string. Tests that look at single nodes call Parse and keep the tree instead.
  std::string TreeOf(std::string_view text, TParseFlags flags = kFilter) {
    return TreeText(Parse(text, flags).get());
  }

  StatementOwner owner_;
  int outer_query_ = 0;
};

// From loosest to tightest the rows show OR, AND, NOT, the predicates, then + - ||, then * / MOD,
// then the signs. Operators of one level group to the left, so a - b - c is (- (- a b) c). NOT
// takes in a whole comparison: NOT a = 1 negates the result and not a. In a BETWEEN, the first AND
// belongs to the range and the next one joins conditions.
TEST_F(GrammarTest, OperatorPrecedenceAndAssociativity) {
  // The expected text also pins some rewrites: || comes out as +, the spellings "< >" and "><"
  // both come out as <>, and IS NULL becomes = against a NULL constant, with <> for IS NOT NULL.
  struct Case {
    const char* text;
    const char* tree;
  } cases[] = {
      {"a OR b OR c", "(OR (OR a b) c)"},
      {"a AND b AND c", "(AND (AND a b) c)"},
      {"a OR b AND c", "(OR a (AND b c))"},
      {"a AND b OR c", "(OR (AND a b) c)"},
      {"NOT a OR b", "(OR (NOT a) b)"},
      {"NOT a AND b", "(AND (NOT a) b)"},
      {"NOT a = 1", "(NOT (= a 1))"},
      {"NOT NOT", "(NOT NOT)"},
      {"a = 1 OR b <> 2 AND c > 3", "(OR (= a 1) (AND (<> b 2) (> c 3)))"},
      {"a < b", "(< a b)"},
      {"a > b", "(> a b)"},
      {"a >= b", "(>= a b)"},
      {"a <= b", "(<= a b)"},
      {"a <> b", "(<> a b)"},
      {"a < > b", "(<> a b)"},
      {"a >< b", "(<> a b)"},
      {"a = 1 + 2 * 3", "(= a (+ 1 (* 2 3)))"},
      {"a + b = c - d", "(= (+ a b) (- c d))"},
      {"a - b - c", "(- (- a b) c)"},
      {"a + b - c", "(- (+ a b) c)"},
      {"a || b || c", "(+ (+ a b) c)"},
      {"a / b * c", "(* (/ a b) c)"},
      {"a * b / c", "(/ (* a b) c)"},
      {"a MOD b * c", "(* (MOD a b) c)"},
      {"a * b MOD c", "(MOD (* a b) c)"},
      {"a + b * c - d / e", "(- (+ a (* b c)) (/ d e))"},
      {"a * b + c MOD d", "(+ (* a b) (MOD c d))"},
      {"-2 * 3", "(* (neg 2) 3)"},
      {"a + -b", "(+ a (neg b))"},
      {"+a * -b", "(* (pos a) (neg b))"},
      {"(a + b) * c", "(* (+ a b) c)"},
      {"(a OR b) AND c", "(AND (OR a b) c)"},
      {"a + b BETWEEN 1 AND 2 AND c", "(AND (BETWEEN#33 (+ a b) 1 2) c)"},
      {"a NOT BETWEEN b AND c OR d", "(OR (NOT BETWEEN#34 a b c) d)"},
      {"a LIKE 'x%' OR b NOT LIKE 'y' ESCAPE '\\'",
       "(OR (LIKE#28 a 'x%') (NOT LIKE#35 b 'y' '\\'))"},
      {"a IN (1, 2 + 3) AND b NOT IN (4)", "(AND (IN#29 a 1 (+ 2 3)) (NOT IN#36 b 4))"},
      {"a IS NULL OR b IS NOT NULL", "(OR (= a NULL) (<> b NULL))"},
      {"NOT a IS NULL", "(NOT (= a NULL))"},
      {"a || 'x' = b", "(= (+ a 'x') b)"},
  };
  // EXPECT lets the loop go on after a mismatch, so one run reports every failing row, and the
  // trace names the text of each.
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(TreeOf(row.text), row.tree);
  }
}

// An operator node takes the position of its operator, not of its left operand. On the second line
// two spaces come before "< >", which puts it at column 3, and AnD starts at column 9. Text keeps
// the spelling of the source, including letter case and the space inside "< >".
TEST_F(GrammarTest, NodesKeepTheTextAndPositionOfTheirFirstToken) {
  const auto tree = Parse("a\n  < > 1 AnD -x IS NOT NULL");
  ASSERT_EQ(tree->Code, kCodeAnd);
  EXPECT_EQ(tree->Text, "AnD");
  EXPECT_EQ(tree->Line, 2);
  EXPECT_EQ(tree->Column, 9);
  EXPECT_EQ(tree->DataType, kDataTypeBoolean);
  const TExpToken& compare = *tree->Left;
  EXPECT_EQ(compare.Text, "< >");
  EXPECT_EQ(compare.Column, 3);
  const TExpToken& is_null = *tree->Right;
  EXPECT_EQ(is_null.Text, "IS NOT NULL");
  // The NULL operand was made by the parser from IS NOT NULL, so it has no source text of its own;
  // the operator node holds all three words.
  EXPECT_EQ(is_null.Right->Text, "");
  EXPECT_EQ(is_null.Left->Text, "-x");
  EXPECT_EQ(is_null.Left->Kind, kKindUnary);
  EXPECT_EQ(tree->OwnerQuery, &outer_query_);
}

// The parser stops at the first token it cannot use and leaves it current, without an error. After
// a = b that is the second equals sign, and in a != 1 it is the exclamation mark, so only a is
// parsed. A caller that wants the whole text consumed has to check for the end itself.
TEST_F(GrammarTest, PredicatesDoNotChain) {
  const auto tree = Parse("a = b = c");
  EXPECT_EQ(TreeText(tree.get()), "(= a b)");
  EXPECT_TRUE(parser_.TokenIs('='));
  const auto rest = Parse("a != 1");
  EXPECT_EQ(TreeText(rest.get()), "a");
  EXPECT_TRUE(parser_.TokenIs('!'));
}

TEST_F(GrammarTest, Constants) {
  const auto string = Parse("Name = 'It''s'");
  const TExpToken& text = *string->Right;
  EXPECT_EQ(text.Kind, kKindConstant);
  EXPECT_EQ(text.DataType, kDataTypeString);
  // The doubled quote counts as one character, so the value has four characters, and the size adds
  // one for the closing zero byte.
  EXPECT_EQ(text.DataSize, 5);
  EXPECT_STREQ(reinterpret_cast<const char*>(text.Value.data()), "It's");
  EXPECT_EQ(text.IsNull, 0);

  // An empty string literal is a NULL constant, not a string of length zero.
  EXPECT_EQ(Parse("Name = ''")->Right->IsNull, 1);

  // A character constant becomes a string: code 65 gives "A", and size 2 is that one character
  // plus the zero byte.
  const auto character = Parse("X = #65");
  EXPECT_EQ(character->Right->DataType, kDataTypeString);
  EXPECT_EQ(character->Right->DataSize, 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(character->Right->Value.data()), "A");

  // The type follows from the value's range and spelling. 2147483647 is the largest signed 32-bit
  // number and stays an Integer; 3000000000 needs 64 bits; 99999999999999999999 exceeds even
  // those, whose limit is about 9.2e18, and becomes a Float. A decimal point or an exponent gives
  // a Float whatever the value, as in 3.0 and 1e5.
  struct Number {
    const char* text;
    TFieldDataType type;
    std::int32_t size;
  } numbers[] = {{"3", kDataTypeInteger, 4},       {"2147483647", kDataTypeInteger, 4},
                 {"3000000000", kDataTypeLargeInt, 8}, {"99999999999999999999", kDataTypeFloat, 8},
                 {"3.0", kDataTypeFloat, 8},       {".5", kDataTypeFloat, 8},
                 {"1e5", kDataTypeFloat, 8}};
  for (const Number& row : numbers) {
    SCOPED_TRACE(row.text);
    const auto node = Parse(row.text);
    EXPECT_EQ(node->Kind, kKindConstant);
    EXPECT_EQ(node->DataType, row.type);
    EXPECT_EQ(node->DataSize, row.size);
  }
  std::int64_t large = 0;
  // Value is a byte buffer, so the number is copied out and not read through a cast pointer. The
  // temporary tree lives until this statement ends, after the copy is done.
  std::memcpy(&large, Parse("3000000000")->Value.data(), 8);
  EXPECT_EQ(large, 3000000000LL);
  double half = 0;
  std::memcpy(&half, Parse(".5")->Value.data(), 8);
  // Exact comparison works because 0.5 has an exact binary form.
  EXPECT_EQ(half, 0.5);

  const auto yes = Parse("TRUE");
  EXPECT_EQ(yes->Kind, kKindConstant);
  EXPECT_EQ(yes->DataType, kDataTypeBoolean);
  // A boolean takes two bytes, and the first one tells TRUE from FALSE.
  EXPECT_EQ(yes->DataSize, 2);
  EXPECT_EQ(yes->Value[0], 1);
  EXPECT_EQ(Parse("false")->Value[0], 0);
  const auto null = Parse("NULL");
  EXPECT_EQ(null->IsNull, 1);
  // A bare NULL carries no type after parsing.
  EXPECT_EQ(null->DataType, kDataTypeUnknown);
}

// ColumnName and TableQualifier hold the cleaned names, while Text keeps the reference as written,
// with its brackets, quotes and spaces.
TEST_F(GrammarTest, ColumnReferences) {
  const auto bracketed = Parse("t.[a b]", kWhere);
  EXPECT_EQ(bracketed->Kind, kKindColumn);
  EXPECT_EQ(bracketed->ColumnName, "a b");
  EXPECT_EQ(bracketed->TableQualifier, "t");
  EXPECT_EQ(bracketed->Text, "t.[a b]");

  // A bracketed file path works as a qualifier: the directory and the extension are dropped,
  // leaving clips.
  const auto path = Parse("[C:\\data\\clips.dat].Title", kWhere);
  EXPECT_EQ(path->TableQualifier, "clips");
  EXPECT_EQ(path->ColumnName, "Title");

  // Spaces just inside the quotes are trimmed from the name but stay in Text.
  const auto quoted = Parse("\" Name \"");
  EXPECT_EQ(quoted->ColumnName, "Name");
  EXPECT_EQ(quoted->Text, "\" Name \"");

  const auto star = Parse("t.*", kSelectItem);
  EXPECT_EQ(star->ColumnName, "*");
  EXPECT_EQ(star->TableQualifier, "t");
  EXPECT_EQ(Parse("*", kSelectItem)->ColumnName, "*");
}

// Keyword and comma forms of a call give the same argument list, so LEFT(a FOR 2) and RIGHT(a, 3)
// have the same shape. The number after # tells variants apart: TRIM(BOTH ...) and ALLTRIM both
// show 44, TRIM(LEADING ...) shows 42. The unit of EXTRACT is carried by that number too and is
// not an argument.
TEST_F(GrammarTest, FunctionsAndTheirArgumentForms) {
  // ALLTRIM and RTRIM called with one argument get a space as their first one. It prints without
  // quotes, so the expected text has three spaces in a row: a separator, the argument and another
  // separator.
  struct Case {
    const char* text;
    const char* tree;
  } cases[] = {
      {"Lower(ClipText) LIKE '%abc%'", "(LIKE#28 (Lower#32 ClipText) '%abc%')"},
      {"UCASE(a)", "(UCASE#31 a)"},
      {"LEFT(a FOR 2) + RIGHT(a, 3)", "(+ (LEFT#46 a 2) (RIGHT#47 a 3))"},
      {"CONCAT(a WITH b)", "(CONCAT#49 a b)"},
      {"SUBSTRING(a FROM 2 FOR 3)", "(SUBSTRING#38 a 2 3)"},
      {"SUBSTRING(a, 2)", "(SUBSTRING#38 a 2)"},
      {"REPLACE('x' WITH 'y' IN a)", "(REPLACE#39 'x' 'y' a)"},
      {"POSITION('x' IN a)", "(POSITION#40 'x' a)"},
      {"OCCURS('x', a)", "(OCCURS#41 'x' a)"},
      {"TRIM(BOTH ' ' FROM Name)", "(TRIM#44 ' ' Name)"},
      {"TRIM(LEADING 'x', Name)", "(TRIM#42 'x' Name)"},
      {"ALLTRIM(Name)", "(ALLTRIM#44   Name)"},
      {"RTRIM(Name)", "(RTRIM#43   Name)"},
      {"EXTRACT(DAYOFYEAR FROM d)", "(EXTRACT#56 d)"},
      {"EXTRACT(MSECOND, d)", "(EXTRACT#60 d)"},
      {"MSECSFROMMSECS(x)", "(MSECSFROMMSECS#66 x)"},
      {"ROUND(x TO 2) + TRUNC(x)", "(+ (ROUND#71 x 2) (TRUNC#93 x))"},
      {"MOD(a, b)", "(MOD#72 a b)"},
      {"ATAN2(a, b) * LOG10(c)", "(* (ATAN2#76 a b) (LOG10#84 c))"},
      {"POWER(2 TO 3)", "(POWER#86 2 3)"},
      {"PI", "(PI#85)"},
      {"PI()", "(PI#85)"},
      {"RAND", "(RAND#88)"},
      {"RAND()", "(RAND#88)"},
      {"RAND(10)", "(RAND#88 10)"},
      {"RAND(RANGE 10)", "(RAND#88 10)"},
      {"IF(a = 1 THEN 'x' ELSE 'y')", "(IF#67 (= a 1) 'x' 'y')"},
      {"IFNULL(a, b, c)", "(IFNULL#69 a b c)"},
      {"NULLIF(a, b)", "(NULLIF#105 a b)"},
      {"COALESCE(a, b, c)", "(COALESCE#68 a b c)"},
      {"TEXTSEARCH('x' IN a)", "(TEXTSEARCH#94 'x' a)"},
      {"TEXTOCCURS('x', a)", "(TEXTOCCURS#95 'x' a)"},
      {"LASTAUTOINC('Clips')", "(LASTAUTOINC#96 'Clips')"},
      {"IDENT_CURRENT('Clips')", "(IDENT_CURRENT#97 'Clips')"},
      {"CURRENT_DATE + CURRENT_TIMESTAMP()", "(+ (CURRENT_DATE#99) (CURRENT_TIMESTAMP#101))"},
      {"CAST(x AS DECIMAL(10, 2))", "(CAST#50 x 10 2)"},
      {"CAST(x AS VARCHAR(20))", "(CAST#50 x 20)"},
      {"F(1, 2)", "(F#98 1 2)"},
      {"CASE x WHEN 1 THEN 'a' WHEN 2 THEN 'b' END",
       "(CASE#106 (CASE x#107 (= x 1) (= x 2)) (CASE x#108 'a' 'b' NULL))"},
      {"CASE WHEN a > 1 THEN 'a' ELSE 'b' END",
       "(CASE#106 (CASE WHEN#107 (> a 1)) (CASE WHEN#108 'a' 'b'))"},
  };
  // The CASE rows expect two lists under one node, 107 with the conditions and 108 with the
  // results. A selector is turned into comparisons, so CASE x WHEN 1 gives (= x 1), and a CASE
  // without ELSE gets a NULL as its last result.
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(TreeOf(row.text), row.tree);
  }
}

// Checks what is known straight after parsing, before any verifier runs. A size of 0, as for
// UPPER(a), means the parser set none, and ABS(a) has no type yet either. F takes its Integer from
// the ResultType that StatementOwner declares.
TEST_F(GrammarTest, FunctionResultTypes) {
  struct Case {
    const char* text;
    TFieldDataType type;
    std::int32_t size;
  } cases[] = {{"LENGTH(a)", kDataTypeInteger, 4},    {"UPPER(a)", kDataTypeString, 0},
               {"SQRT(a)", kDataTypeFloat, 8},        {"CEIL(a)", kDataTypeLargeInt, 8},
               {"SIGN(a)", kDataTypeInteger, 4},      {"TEXTSEARCH('x' IN a)", kDataTypeBoolean, 0},
               {"CURRENT_TIME", kDataTypeTime, 4},    {"CURRENT_GUID", kDataTypeString, 39},
               {"ABS(a)", kDataTypeUnknown, 0},       {"F(1, 2)", kDataTypeInteger, 4}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    const auto node = Parse(row.text);
    EXPECT_EQ(node->Kind, kKindFunction);
    EXPECT_EQ(node->DataType, row.type);
    EXPECT_EQ(node->DataSize, row.size);
  }
}

// A node has a single owner, so the comparisons cannot share one selector; each needs a separate
// copy with equal contents. The two addresses must differ while both print as (+ x 1).
TEST_F(GrammarTest, CaseGivesEachWhenItsOwnCopyOfTheSelector) {
  const auto tree = Parse("CASE x + 1 WHEN 1 THEN 'a' WHEN 2 THEN 'b' END");
  const TExpToken& when = *tree->GetArgument(0);
  // Stops the test on a wrong count, because the lines below index into the arguments.
  ASSERT_EQ(when.ArgumentCount(), 2);
  EXPECT_NE(when.GetArgument(0)->Left.get(), when.GetArgument(1)->Left.get());
  EXPECT_EQ(TreeText(when.GetArgument(1)->Left.get()), "(+ x 1)");
  const TExpToken& then = *tree->GetArgument(1);
  // Two results were written, and the third is the NULL that stands for the absent ELSE.
  ASSERT_EQ(then.ArgumentCount(), 3);
  EXPECT_EQ(then.GetArgument(2)->Text, "NULL");
  EXPECT_EQ(then.GetArgument(2)->IsNull, 1);
}

// An expected subtype of 7 means the type word left the preset value alone. The argument count is
// one more than the number of lengths given: CHAR(10) has 2 and NUMERIC(10, 2) has 3. In a CAST
// the first place holds the value being converted.
TEST_F(GrammarTest, DataTypes) {
  struct Case {
    const char* text;
    TFieldDataType type;
    TFieldSubType subtype;
    int arguments;
  } cases[] = {
      {"SMALLINT", kDataTypeSmallInt, 7, 0},      {"word", kDataTypeWord, 7, 0},
      {"INTEGER", kDataTypeInteger, 7, 0},        {"INT IDENTITY", kDataTypeInteger, 29, 0},
      {"LARGEINT", kDataTypeLargeInt, 7, 0},      {"AUTOINC", kDataTypeInteger, 29, 0},
      {"DECIMAL", kDataTypeBcd, 7, 0},            {"NUMERIC(10, 2)", kDataTypeBcd, 7, 3},
      {"FLOAT(5,1)", kDataTypeFloat, 7, 3},       {"MONEY", kDataTypeFloat, 21, 0},
      {"CHAR(10)", kDataTypeString, 31, 2},       {"CHARACTER(1)", kDataTypeString, 31, 2},
      {"VARCHAR(40)", kDataTypeString, 0, 2},     {"WIDECHAR(40)", kDataTypeString, 32, 2},
      {"GUID", kDataTypeString, 50, 0},           {"BYTES(8)", kDataTypeBytes, 7, 2},
      {"BINARY(8)", kDataTypeBytes, 7, 2},        {"VARBYTES(8)", kDataTypeVarBytes, 7, 2},
      {"VARBINARY(8)", kDataTypeVarBytes, 7, 2},  {"DATE", kDataTypeDate, 7, 0},
      {"TIME", kDataTypeTime, 7, 0},              {"TIMESTAMP", kDataTypeTimestamp, 7, 0},
      {"BOOLEAN", kDataTypeBoolean, 7, 0},        {"BOOL", kDataTypeBoolean, 7, 0},
      {"BIT", kDataTypeBoolean, 7, 0},            {"BLOB", kDataTypeBlob, 0, 0},
      {"LONGVARBINARY", kDataTypeBlob, 0, 0},     {"LONGVARCHAR", kDataTypeBlob, 22, 0},
      {"MEMO", kDataTypeBlob, 22, 0},             {"GRAPHIC", kDataTypeBlob, 26, 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    parser_.SetExpression(row.text, 1, 1);
    // ParseDataType works on the current token, so the first one has to be loaded after
    // SetExpression.
    parser_.NextToken();
    TExpToken node;
    node.SubType = 7;  // a subtype the word does not name stays
    EXPECT_TRUE(parser_.ParseDataType(node, kFilter, false));
    EXPECT_EQ(node.DataType, row.type);
    EXPECT_EQ(node.SubType, row.subtype);
    EXPECT_EQ(node.ArgumentCount(), row.arguments);
    // Shows that the whole type was consumed, including the second word of INT IDENTITY and any
    // lengths in parentheses.
    EXPECT_TRUE(parser_.TokenIs(kTokenEnd));
  }
  parser_.SetExpression("NOTATYPE", 1, 1);
  parser_.NextToken();
  TExpToken node;
  // An unknown word is reported by the return value and not by an error. The word stays current
  // and the node's type is untouched, so the caller can still decide what to do with it.
  EXPECT_FALSE(parser_.ParseDataType(node, kFilter, true));
  EXPECT_EQ(parser_.CurrentTokenText(), "NOTATYPE");
  EXPECT_EQ(node.DataType, kDataTypeUnknown);
}

// Covers the permitted side; SUM(x) under kFilter is a row of ErrorMessages. The name prints as it
// was typed, so runsum stays in lower case though it is matched as a keyword.
TEST_F(GrammarTest, AggregatesAndStarsNeedTheirFlags) {
  EXPECT_EQ(TreeOf("COUNT(*) + SUM(x)", kSelectItem), "(+ (COUNT#23 *) (SUM#21 x))");
  EXPECT_EQ(TreeOf("LIST(x, ';')", kSelectItem), "(LIST#109 x ';')");
  EXPECT_EQ(TreeOf("runsum(x) + stddev(x) + avg(x)", kSelectItem),
            "(+ (+ (runsum#22 x) (stddev#27 x)) (avg#26 x))");
  EXPECT_EQ(TreeOf("MIN(x) < MAX(x)", kSelectItem), "(< (MIN#24 x) (MAX#25 x))");
}

// An aggregate's name without its parenthesis names a column, even where aggregates are not
// allowed (a filter on a field named Count).
TEST_F(GrammarTest, AggregateNamesWithoutParenthesisAreColumns) {
  EXPECT_EQ(TreeOf("Count > 2"), "(> Count 2)");
  EXPECT_EQ(TreeOf("t.Sum = Max", kWhere), "(= t.Sum Max)");
  // The check for a parenthesis looks past comments and line breaks, so this is still a call.
  EXPECT_EQ(TreeOf("COUNT /* x */\n (*)", kSelectItem), "(COUNT#23 *)");
  // Decides name by name within one expression: Count has no parenthesis and is a column, while
  // List has one and is an aggregate.
  EXPECT_EQ(TreeOf("Count + List(x)", kSelectItem), "(+ Count (List#109 x))");
}

// The owner must be handed the very node that sits in the tree, not a copy, so that a change made
// through the recorded pointer reaches the tree. Until then a marker is a NULL constant.
TEST_F(GrammarTest, ParameterMarkersGoToTheStatement) {
  const auto tree = Parse("a = ? OR b = ?", kWhere);
  ASSERT_EQ(owner_.parameters.size(), 2u);
  EXPECT_EQ(owner_.parameters[0], tree->Left->Right.get());
  EXPECT_EQ(owner_.parameters[1]->IsNull, 1);
  EXPECT_EQ(owner_.parameters[1]->Kind, kKindConstant);
}

// Entering the select, the parser asks the owner for a nested query, passing the outer one as
// parent, and makes it current before the select is read. Afterwards the outer query is current
// again, so b, parsed after the closing parenthesis, belongs to it. The select itself becomes a
// column node that holds the statement's text and belongs to the nested query.
TEST_F(GrammarTest, NestedSelectSwitchesTheQueryAndRestoresIt) {
  const auto tree = Parse("a NOT IN (SELECT x FROM t) AND b", kWhereWithSubQueries);
  const TExpToken& in = *tree->Left;
  EXPECT_EQ(in.Code, kCodeNotInSelect);
  ASSERT_EQ(in.ArgumentCount(), 2);
  const TExpToken& column = *in.GetArgument(1);
  EXPECT_EQ(column.Kind, kKindColumn);
  EXPECT_EQ(column.Text, "SELECT x FROM t");
  EXPECT_EQ(column.OwnerQuery, &owner_.nested_query);
  EXPECT_EQ(owner_.parent_seen, &outer_query_);
  EXPECT_EQ(owner_.query_while_nested, &owner_.nested_query);
  EXPECT_EQ(parser_.Query, &outer_query_);
  EXPECT_EQ(tree->Right->OwnerQuery, &outer_query_);

  // The query must be restored when the nested parse throws as well, or the next expression given
  // to the same parser would be tied to the nested query.
  EXPECT_THROW(Parse("a IN (SELECT FAIL)", kWhereWithSubQueries), ELEDRAEngineError);
  EXPECT_EQ(parser_.Query, &outer_query_);
}

// Running out of text gives "Missing ...", while a wrong token gives "Expected ... but instead
// found ...". The position is that of the offending token, or one column past the end when the
// text runs out: "(a = 1" has six characters and reports column 7. The double space after "found"
// is part of the expected message. Rows with flags 0 show the predicates being refused when even
// kAllowPredicates is absent.
TEST_F(GrammarTest, ErrorMessages) {
  struct Case {
    const char* text;
    TParseFlags flags;
    const char* message;
    std::int32_t line;
    std::int32_t column;
  } cases[] = {
      {"", kFilter, "Missing expression in filter expression", 1, 1},
      {"X = #256", kFilter, "Expected character constant but instead found #256 in filter expression", 1, 5},
      {"X = #", kFilter, "Expected character constant but instead found # in filter expression", 1, 5},
      {"1.2.3", kFilter, "Expected numeric expression but instead found 1.2.3 in filter expression", 1, 1},
      {"12e", kFilter, "Expected numeric expression but instead found 12e in filter expression", 1, 1},
      {"SUM(x) > 1", kFilter, "Invalid expression SUM found  in filter expression", 1, 1},
      {"t.x = 1", kFilter, "Invalid expression . found  in filter expression", 1, 2},
      {"x IN (SELECT y FROM t)", kFilter, "Invalid expression SELECT found  in filter expression", 1, 7},
      {"x IN (SELECT y FROM t)", kWhere, "Invalid expression SELECT found  in filter expression", 1, 7},
      {"- -2", kFilter, "Expected expression but instead found - in filter expression", 1, 3},
      {"a | b", kFilter, "Expected | but instead found b in filter expression", 1, 5},
      {"UPPER Name", kFilter, "Expected ( but instead found Name in filter expression", 1, 7},
      {"F(1)", kFilter, "Expected , but instead found ) in filter expression", 1, 4},
      {"F", kFilter, "Missing ( in filter expression", 1, 2},
      {"CAST(x AS CHAR)", kFilter, "Expected ( but instead found ) in filter expression", 1, 15},
      {"CAST(x AS DECIMAL(10))", kFilter, "Expected , but instead found ) in filter expression", 1, 21},
      {"CAST(x AS NUMBER)", kFilter, "Expected SQL data type but instead found NUMBER in filter expression", 1, 11},
      {"CAST(x TO INT)", kFilter, "Expected AS or , but instead found TO in filter expression", 1, 8},
      {"* + 1", kSelectItem, "Invalid expression * + found  in filter expression", 1, 1},
      {"t.* = 1", kSelectItem, "Invalid expression t.* = found  in filter expression", 1, 1},
      {"*", kFilter, "Invalid expression * found  in filter expression", 1, 1},
      {"t.*", kWhere, "Invalid expression * found  in filter expression", 1, 3},
      {"t.'x'", kWhere, "Expected identifier but instead found 'x' in filter expression", 1, 3},
      {"a = ?", kFilter, "Invalid expression ? found  in filter expression", 1, 5},
      {"a LIKE 'x'", 0, "Invalid expression LIKE found  in filter expression", 1, 3},
      {"a BETWEEN 1 AND 2", 0, "Invalid expression BETWEEN found  in filter expression", 1, 3},
      {"a IN (1)", 0, "Invalid expression IN found  in filter expression", 1, 3},
      {"a NOT LIKE 'x'", 0, "Invalid expression NOT LIKE found  in filter expression", 1, 3},
      {"a NOT  BETWEEN 1 AND 2", 0, "Invalid expression NOT  BETWEEN found  in filter expression", 1, 3},
      {"a NOT IN (1)", 0, "Invalid expression NOT IN found  in filter expression", 1, 3},
      {"a IS NOT NULL", 0, "Invalid expression IS NOT NULL found  in filter expression", 1, 3},
      {"a IS NULL", 0, "Invalid expression IS NULL found  in filter expression", 1, 3},
      {"a NOT b", kFilter, "Expected expression but instead found b in filter expression", 1, 7},
      {"a IS b", kFilter, "Expected NULL or NOT but instead found b in filter expression", 1, 6},
      {"a IS NOT b", kFilter, "Expected NULL but instead found b in filter expression", 1, 10},
      {"a BETWEEN 1 OR 2", kFilter, "Expected AND but instead found OR in filter expression", 1, 13},
      {"a IN 1", kFilter, "Expected ( but instead found 1 in filter expression", 1, 6},
      {"a IN (1, 2", kFilter, "Missing ) in filter expression", 1, 11},
      {"(a = 1", kFilter, "Missing ) in filter expression", 1, 7},
      {"CASE x WHEN 1 'a' END", kFilter, "Expected THEN but instead found 'a' in filter expression", 1, 15},
      {"CASE x THEN 1 END", kFilter, "Expected WHEN but instead found THEN in filter expression", 1, 8},
      {"CASE WHEN a THEN 1", kFilter, "Missing END in filter expression", 1, 19},
      {"LEFT(a 2)", kFilter, "Expected FOR or , but instead found 2 in filter expression", 1, 8},
      {"CONCAT(a b)", kFilter, "Expected WITH or , but instead found b in filter expression", 1, 10},
      {"SUBSTRING(a 2)", kFilter, "Expected FROM or , but instead found 2 in filter expression", 1, 13},
      {"POS('x' a)", kFilter, "Expected IN or , but instead found a in filter expression", 1, 9},
      {"POWER(2 3)", kFilter, "Expected TO or , but instead found 3 in filter expression", 1, 9},
      {"IF(a 1 ELSE 2)", kFilter, "Expected THEN or , but instead found 1 in filter expression", 1, 6},
      {"IFNULL(a, 1 2)", kFilter, "Expected ELSE or , but instead found 2 in filter expression", 1, 13},
      {"NULLIF(a b)", kFilter, "Expected , but instead found b in filter expression", 1, 10},
      {"MOD(a b)", kFilter, "Expected , but instead found b in filter expression", 1, 7},
      {"TRIM(' ' FROM a)", kFilter, "Expected LEADING, TRAILING, or BOTH but instead found ' ' in filter expression", 1, 6},
      {"EXTRACT(CENTURY FROM d)", kFilter, "Expected YEAR, MONTH, WEEK, DAY, DAYOFWEEK, DAYOFYEAR, HOUR, MINUTE, SECOND, or MSECOND but instead found CENTURY in filter expression", 1, 9},
      {"a =\n  )", kFilter, "Expected expression but instead found ) in filter expression", 2, 3},
  };
  // The error code is the same for all rows, so it is not a column of the table.
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    const ParseFailure failure = ParseError(row.text, row.flags);
    EXPECT_EQ(failure.code, LEDRA_INVALIDFILTER);
    EXPECT_EQ(failure.message, row.message);
    EXPECT_EQ(failure.line, row.line);
    EXPECT_EQ(failure.column, row.column);
  }
}

// Parentheses are refused beyond a fixed depth, so that hostile-looking input ends in an ordinary
// error and not in an exhausted stack. There is one parenthesis per column, so the first one over
// the limit sits at kMaxNestingDepth + 1.
TEST_F(GrammarTest, DeepNestingIsRefusedNotOverflowed) {
  const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
  const ParseFailure failure = ParseError(deep);
  EXPECT_EQ(failure.message, "Invalid expression ( found  in filter expression");
  EXPECT_EQ(failure.column, TExpressionParser::kMaxNestingDepth + 1);

  // Ordinary nesting has to stay under the limit. Parentheses add no nodes, so a hundred pairs
  // around 1 still print as 1.
  const std::string ok = std::string(100, '(') + "1" + std::string(100, ')');
  EXPECT_EQ(TreeOf(ok), "1");
}

// Each WHEN gets its own copy of the selector, so a CASE nested in a selector multiplies: ten
// levels of ten WHENs would make ten billion nodes from a few kilobytes of text; five make half
// a million.
TEST_F(GrammarTest, SelectorCopiesAreBounded) {
  std::string nested = "x";
  // Each round makes the previous text the selector of a CASE with ten WHENs. After five rounds
  // the text is only 746 characters long, but the innermost x would be copied 10 * 10 * 10 * 10 *
  // 10 = 100000 times.
  for (int level = 0; level < 5; ++level) {
    std::string outer = "CASE " + nested;
    for (int when = 0; when < 10; ++when) outer += " WHEN 1 THEN 2";
    nested = outer + " END";
  }
  const ParseFailure failure = ParseError(nested);
  EXPECT_EQ(failure.code, LEDRA_INVALIDFILTER);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // rest of the message is left open, as it depends on the token at which the limit is reached.
  EXPECT_EQ(failure.message.rfind("Invalid expression ", 0), 0u) << failure.message;

  // A plain CASE with many WHENs still parses.
  std::string wide = "CASE x + 1";
  // The bound must count copied nodes and not WHENs: a thousand copies of the small selector x + 1
  // remain acceptable.
  for (int when = 0; when < 1000; ++when) wide += " WHEN " + std::to_string(when) + " THEN 'a'";
  const auto tree = Parse(wide + " END");
  ASSERT_EQ(tree->ArgumentCount(), 2);
  EXPECT_EQ(tree->GetArgument(0)->ArgumentCount(), 1000);
}

// OR groups to the left, so the tree is a chain of left children 50000 levels deep. Parsing it
// must not run into the nesting limit that parentheses have.
TEST_F(GrammarTest, LongOperatorChainsParseAndFree) {
  std::string chain = "a";
  for (int i = 0; i < 50000; ++i) chain += " OR a";
  auto tree = Parse(chain);
  EXPECT_EQ(tree->Code, kCodeOr);
  // Frees the chain inside the test on purpose: destroying nested unique_ptr members one inside
  // the other would recurse once per level and could exhaust the stack.
  tree.reset();
}

}  // namespace expression_grammar_test
}  // namespace dbe::testing
