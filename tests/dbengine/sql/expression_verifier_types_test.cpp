// Result types, subtypes, sizes and scales that the verifier gives operators and every built-in
// function, and the column binding they rest on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dbengine/core/values/date_time_value_parse.h"
#include "sample_table.h"

namespace dbe::testing {
namespace expression_verifier_types_test {

// One table row: an expression's text and the four facts the verifier must leave on the root of
// its tree. Types and subtypes stand as bare engine codes, so a changed code value breaks the
// tables here.
struct TypeCase {
  const char* text;
  TFieldDataType type;
  TFieldSubType sub_type;
  // Strings count one byte beyond their length, so Name, declared with 20, gives 21. Byte fields
  // do not: Bin, declared with 16, gives 16.
  std::int32_t size;
  // Defaults to zero, so a row names a scale only where one is expected; a result that wrongly
  // gains a scale still fails.
  std::uint8_t scale = 0;
};

// Select items: aggregates and the star allowed, no boolean rewrite.
constexpr TParseFlags kSelectItem = kAllowAggregates | kAllowStar | kAllowPredicates |
                                    kAllowQualifiedNames;

class TypesTest : public SampleTableTest {
 protected:
  // The false turns the boolean rewrite off, so the root keeps the type of the item itself.
  // Verified also lets NULL operands through, which rows such as SUM(NULL) need.
  std::unique_ptr<TExpToken> Select(std::string_view text) {
    return Verified(text, false, kSelectItem);
  }

  // The row count comes from the array's own type, so a table can grow without a count to keep in
  // step. Only the root token is checked, not the operands below it.
  template <std::size_t N>
  void ExpectTypes(const TypeCase (&rows)[N]) {
    for (const TypeCase& row : rows) {
      // Names the expression in each failure. The checks are EXPECT, so one wrong row does not
      // hide those after it.
      SCOPED_TRACE(row.text);
      std::unique_ptr<TExpToken> tree = Select(row.text);
      EXPECT_EQ(tree->DataType, row.type);
      EXPECT_EQ(tree->SubType, row.sub_type);
      EXPECT_EQ(tree->DataSize, row.size);
      EXPECT_EQ(tree->Scale, row.scale);
    }
  }
};

// The sizes follow the declarations in SampleTableTest. Amount is declared with size 10 and scale
// 2, yet takes 34 bytes and keeps the scale. The last row shows that qualifier and column name
// match without regard to case.
const TypeCase kColumnCases[] = {
    {"Name", 1, 0, 21},       {"Fixed", 1, 31, 11},   {"WideColumn", 1, 32, 21},
    {"Notes", 3, 22, 513},    {"Picture", 3, 26, 513}, {"Data", 3, 0, 513},
    {"Bin", 9, 0, 16},        {"SmallIntColumn", 5, 0, 2}, {"W", 12, 0, 2},
    {"a", 6, 0, 4},           {"Id", 6, 29, 4},       {"Big", 18, 0, 8},
    {"Price", 7, 21, 8},      {"Ratio", 7, 0, 8},     {"Amount", 8, 0, 34, 2},
    {"D1", 2, 0, 4},          {"Tm", 10, 0, 4},       {"Stamp", 11, 0, 8},
    {"Active", 4, 0, 2},      {"clips.NAME", 1, 0, 21},
};

TEST_F(TypesTest, ColumnsTakeTheirFieldsTypes) {
  ExpectTypes(kColumnCases);
  std::unique_ptr<TExpToken> column = Select("clips.Price");
  // The verifier must store the position that the field list itself reports, since that number
  // ties the token to its field.
  EXPECT_EQ(column->FieldNo, fields_.FindField("Price"));
  EXPECT_EQ(column->TableQualifier, "") << "the cursor's binding clears the qualifier";
}

// Joined strings add their lengths and count the extra byte once: 'ab' + 'cde' is 2 + 3 + 1 = 6,
// and Name + Notes is 20 + 512 + 1 = 533, a memo in either order. Price hands its subtype 21 to
// the result from either side, while a / 2 leaves the integers for type 7. A date plus or minus a
// number stays a date, but D1 - D2 gives an integer.
const TypeCase kOperatorCases[] = {
    {"Price * 2", 7, 21, 8},
    {"2 - Price", 7, 21, 8},
    {"Price / Ratio", 7, 21, 8},
    {"Ratio * 2", 7, 0, 8},
    {"D1 - D2", 6, 0, 4},
    {"T1 - D1", 7, 0, 8},
    {"D1 + 1", 2, 0, 4},
    {"1 + D1", 2, 0, 4},
    {"D1 - Big", 2, 0, 4},
    {"Tm + 1", 10, 0, 4},
    {"Tm - Tm", 6, 0, 4},
    {"Stamp + 1", 11, 0, 8},
    {"Stamp - Tm", 7, 0, 8},
    {"'ab' + 'cde'", 1, 0, 6},
    {"'ab' || Name", 1, 0, 23},
    {"Name + Notes", 3, 22, 533},
    {"Notes + Name", 3, 22, 533},
    {"a + SmallIntColumn", 6, 0, 4},
    {"a + Big", 18, 0, 8},
    {"W * Big", 18, 0, 8},
    {"a / 2", 7, 0, 8},
    {"Amount / 2", 8, 0, 34, 2},
    {"Amount * Amount", 8, 0, 34, 2},
    {"Amount + Ratio", 7, 0, 8},
    {"a MOD 3", 6, 0, 4},
    {"Big MOD 3", 18, 0, 8},
    {"-Price", 7, 21, 8},
    {"+Amount", 8, 0, 34, 2},
    {"NOT c", 4, 0, 2},
    {"a > 1", 4, 0, 2},
    {"Name LIKE 'a%'", 4, 0, 2},
    {"Notes NOT LIKE '%a%' ESCAPE '\\'", 4, 0, 2},
    {"a BETWEEN 1 AND Big", 4, 0, 2},
    {"Name IN ('a', 'b')", 4, 0, 2},
    {"Name IS NULL", 4, 0, 2},
    {"c AND a > 1 OR NOT Active", 4, 0, 2},
};

TEST_F(TypesTest, OperatorsTakeTheirResultTypes) {
  ExpectTypes(kOperatorCases);
}

// Sizes can be worked out from the arguments: REPEAT('ab' FOR 3) is 2 * 3 + 1 = 7, and CONCAT(Name
// WITH 'xy') is 20 + 2 + 1 = 23. Conditionals take the larger branch, so 'x' against 'longer'
// gives 6 + 1 = 7. In the IFNULL row the size 11 comes from Fixed; the tested Name, with 21, does
// not count. SUM widens small integers to type 6 and integers to type 18. The last two rows find
// the same custom function in either case.
const TypeCase kFunctionCases[] = {
    // Aggregates.
    {"SUM(SmallIntColumn)", 6, 0, 4},
    {"SUM(W)", 6, 0, 4},
    {"SUM(IntegerColumn)", 18, 0, 8},
    {"RUNSUM(Id)", 18, 0, 8},
    {"SUM(Price)", 7, 21, 8},
    {"SUM(Amount)", 8, 0, 34, 2},
    {"SUM(NULL)", 7, 0, 8},
    {"COUNT(*)", 6, 0, 4},
    {"COUNT(Name)", 6, 0, 4},
    {"MIN(Id)", 6, 0, 4},
    {"MAX(Name)", 1, 0, 21},
    {"MAX(Stamp)", 11, 0, 8},
    {"MIN(NULL)", 7, 0, 8},
    {"AVG(IntegerColumn)", 18, 0, 8},
    {"AVG(D1)", 2, 0, 4},
    {"STDDEV(a)", 7, 0, 8},
    {"LIST(Name)", 3, 22, 0},
    {"LIST(Name, '; ')", 3, 22, 0},
    {"LIST(Name) + LIST(Name)", 3, 22, 1},
    // Strings.
    {"UPPER(Name)", 1, 0, 21},
    {"UCASE(Fixed)", 1, 31, 11},
    {"LOWER(Notes)", 3, 22, 513},
    {"SUBSTRING(Name FROM 2 FOR 3)", 1, 0, 21},
    {"SUBSTRING(Notes, 2)", 3, 22, 513},
    {"REPLACE('a' WITH 'bc' IN Name)", 1, 0, 21},
    {"POSITION('a' IN Name)", 6, 0, 4},
    {"POS('a', Notes)", 6, 0, 4},
    {"OCCURS('a' IN Name)", 6, 0, 4},
    {"LTRIM(Name)", 1, 0, 21},
    {"RTRIM(Fixed)", 1, 31, 11},
    {"ALLTRIM(Name)", 1, 0, 21},
    {"TRIM(BOTH ' ' FROM Notes)", 3, 22, 513},
    {"TRIM(LEADING '0' FROM Name)", 1, 0, 21},
    {"LENGTH(Name)", 6, 0, 4},
    {"LEFT(Name, 3)", 1, 0, 21},
    {"RIGHT(Name FOR 3)", 1, 0, 21},
    {"REPEAT('ab' FOR 3)", 1, 0, 7},
    {"REPEAT(Name FOR a)", 1, 0, 513},  // a count only evaluation knows: the unknown length
    {"REPEAT('ab' FOR 0)", 1, 0, 1},
    {"REPEAT('ab' FOR 600000)", 1, 0, 513},  // past the guard: the unknown length too
    {"REPEAT('ab' FOR 3000000000)", 1, 0, 513},
    {"CONCAT(Name WITH 'xy')", 1, 0, 23},
    {"CONCAT(Name, Notes)", 3, 22, 533},
    // Casts.
    {"CAST(a AS VARCHAR(10))", 1, 0, 11},
    {"CAST(a AS CHAR(5))", 1, 31, 6},
    {"CAST(NULL AS WIDECHAR(256))", 1, 32, 257},
    {"CAST(Name AS GUID)", 1, 50, 39},
    {"CAST(Name AS DATE)", 2, 0, 4},
    {"CAST(Stamp AS TIME)", 10, 0, 4},
    {"CAST(D1 AS TIMESTAMP)", 11, 0, 8},
    {"CAST(a AS BOOLEAN)", 4, 0, 2},
    {"CAST(a AS SMALLINT)", 5, 0, 2},
    {"CAST(a AS WORD)", 12, 0, 2},
    {"CAST(Big AS INTEGER)", 6, 0, 4},
    {"CAST(a AS AUTOINC)", 6, 29, 4},
    {"CAST(a AS LARGEINT)", 18, 0, 8},
    {"CAST(a AS FLOAT)", 7, 0, 8},
    {"CAST(a AS MONEY)", 7, 21, 8},
    {"CAST(a AS DECIMAL(10, 2))", 8, 0, 34, 2},
    {"CAST(a AS DECIMAL)", 8, 0, 34},
    {"CAST(Name AS MEMO)", 3, 22, 21},
    {"CAST(Name AS BLOB)", 3, 0, 21},
    {"CAST(Bin AS BYTES(8))", 9, 0, 8},
    {"CAST(Bin AS VARBYTES(4))", 15, 0, 4},
    // Dates and times.
    {"EXTRACT(YEAR FROM D1)", 6, 0, 4},
    {"EXTRACT(MONTH FROM Stamp)", 6, 0, 4},
    {"EXTRACT(WEEK FROM Stamp)", 6, 0, 4},
    {"EXTRACT(DAY FROM Stamp)", 6, 0, 4},
    {"EXTRACT(DAYOFWEEK FROM D1)", 6, 0, 4},
    {"EXTRACT(DAYOFYEAR FROM D1)", 6, 0, 4},
    {"EXTRACT(HOUR FROM Tm)", 6, 0, 4},
    {"EXTRACT(MINUTE FROM Tm)", 6, 0, 4},
    {"EXTRACT(SECOND FROM Stamp)", 6, 0, 4},
    {"EXTRACT(MSECOND FROM Stamp)", 6, 0, 4},
    {"EXTRACT(HOUR FROM '10:30')", 6, 0, 4},
    {"YEARSFROMMSECS(Big)", 6, 0, 4},
    {"DAYSFROMMSECS(Big)", 6, 0, 4},
    {"HOURSFROMMSECS(Big)", 6, 0, 4},
    {"MINSFROMMSECS(a)", 6, 0, 4},
    {"SECSFROMMSECS(Ratio)", 6, 0, 4},
    {"MSECSFROMMSECS(Big)", 6, 0, 4},
    {"CURRENT_DATE", 2, 0, 4},
    {"CURRENT_TIME", 10, 0, 4},
    {"CURRENT_TIMESTAMP", 11, 0, 8},
    {"CURRENT_GUID", 1, 0, 39},
    // Conditionals.
    {"IF(a > 1 THEN 'x' ELSE 'longer')", 1, 0, 7},
    {"IF(c THEN 1 ELSE Price)", 7, 21, 8},
    {"IF(c THEN Amount ELSE a)", 8, 0, 34, 2},
    {"COALESCE(NULL, a, Big)", 18, 0, 8},
    {"COALESCE(Name, 'x')", 1, 0, 21},
    {"IFNULL(Name THEN 'x' ELSE Fixed)", 1, 31, 11},
    {"NULLIF(Name, 'x')", 1, 0, 21},
    {"CASE WHEN c THEN 'a' ELSE 'bcd' END", 1, 0, 4},
    {"CASE a WHEN 1 THEN Price WHEN 2 THEN 3 END", 7, 21, 8},
    // Numbers.
    {"ABS(Price)", 7, 21, 8},
    {"ABS(SmallIntColumn)", 5, 0, 2},
    {"ROUND(Amount, 1)", 8, 0, 34, 2},
    {"ROUND(Ratio)", 7, 0, 8},
    {"TRUNCATE(Price TO 2)", 7, 21, 8},
    {"TRUNC(Big)", 18, 0, 8},
    {"MOD(a, SmallIntColumn)", 6, 0, 4},
    {"MOD(a, Big)", 18, 0, 8},
    {"ACOS(Ratio)", 7, 0, 8},
    {"ASIN(Ratio)", 7, 0, 8},
    {"ATAN(a)", 7, 0, 8},
    {"ATAN2(a, Price)", 7, 0, 8},
    {"CEILING(Price)", 18, 0, 8},
    {"CEIL(Ratio)", 18, 0, 8},
    {"COS(Ratio)", 7, 0, 8},
    {"COT(Ratio)", 7, 0, 8},
    {"DEGREES(Ratio)", 7, 0, 8},
    {"EXP(a)", 7, 0, 8},
    {"FLOOR(Amount)", 18, 0, 8},
    {"LOG(Ratio)", 7, 0, 8},
    {"LOG10(Ratio)", 7, 0, 8},
    {"PI", 7, 0, 8},
    {"PI()", 7, 0, 8},
    {"POWER(2 TO 3)", 7, 0, 8},
    {"RADIANS(Ratio)", 7, 0, 8},
    {"RAND", 7, 0, 8},
    {"RAND(10)", 7, 0, 8},
    {"SIGN(Price)", 6, 0, 4},
    {"SIN(Ratio)", 7, 0, 8},
    {"SQRT(Big)", 7, 0, 8},
    {"TAN(Ratio)", 7, 0, 8},
    // Text search, tables and custom functions.
    {"TEXTSEARCH('a b' IN Name)", 4, 0, 2},
    {"TEXTOCCURS('a' IN Notes)", 6, 0, 4},
    {"LASTAUTOINC('Clips')", 6, 0, 4},
    {"IDENT_CURRENT('Clips')", 6, 0, 4},
    {"F(a)", 6, 0, 4},
    {"f(SmallIntColumn + 1)", 6, 0, 4},
};

TEST_F(TypesTest, EveryBuiltInFunctionTakesItsResultType) {
  ExpectTypes(kFunctionCases);
}

// Checks the converted bytes as well as the type: each constant must hold what ParseDateTimeValue
// makes of the same text.
TEST_F(TypesTest, StringConstantsComparedWithDatesAndTimesBecomeThoseConstants) {
  // The literal repeats the constant of the text without its quotes, as the parser of date values
  // is given it.
  struct Case {
    const char* text;
    const char* literal;
    TFieldDataType type;
  };
  // The constant stands on either side of a comparison, in a list, in a range and inside a branch
  // of IF. The EXTRACT rows have no column to lend a type, so the form of the text counts: with
  // YEAR, '2005-01-01' becomes a date and '2005-01-01 10:30' a timestamp.
  const Case cases[] = {
      {"Stamp > '2005-01-01 10:30'", "2005-01-01 10:30", kDataTypeTimestamp},
      {"D1 = '2005-01-01'", "2005-01-01", kDataTypeDate},
      {"'10:30' < Tm", "10:30", kDataTypeTime},
      {"D1 IN ('2005-01-01', '2005-02-01')", "2005-01-01", kDataTypeDate},
      {"D1 BETWEEN '2005-01-01' AND '2006-01-01'", "2005-01-01", kDataTypeDate},
      {"IF(c THEN D1 ELSE '2005-01-01') = D2", "2005-01-01", kDataTypeDate},
      {"EXTRACT(YEAR FROM '2005-01-01') = 1", "2005-01-01", kDataTypeDate},
      {"EXTRACT(HOUR FROM '10:30') = 1", "10:30", kDataTypeTime},
      {"EXTRACT(YEAR FROM '2005-01-01 10:30') = 1", "2005-01-01 10:30", kDataTypeTimestamp},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    std::unique_ptr<TExpToken> tree = Verified(row.text);
    // The converted constant: the first string constant of the tree in text order.
    TExpToken* constant = nullptr;
    // An explicit stack gives a walk in text order: the node taken is the last one pushed, so
    // children go on in reverse.
    std::vector<TExpToken*> pending{tree.get()};
    while (!pending.empty() && constant == nullptr) {
      TExpToken* node = pending.back();
      pending.pop_back();
      // Conversion changes the type and value but leaves the quoted text, so the opening quote
      // still tells this constant from a number such as the 1 in the EXTRACT rows.
      if (node->Kind == kKindConstant && node->Text.front() == '\'') {
        constant = node;
        break;
      }
      // Pushed from last to first, so that the first item of an IN list is met before the second;
      // the expected literal is the first one.
      for (auto it = node->Arguments.rbegin(); it != node->Arguments.rend(); ++it) {
        if (*it) pending.push_back(it->get());
      }
      // Right goes on before Left, so Left is taken first. This matters for '10:30' < Tm as well
      // as for constants on the right.
      if (node->Right) pending.push_back(node->Right.get());
      if (node->Left) pending.push_back(node->Left.get());
    }
    // Must be an ASSERT, because the lines below read through the pointer.
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->DataType, row.type);
    // Timestamps take 8 bytes, dates and times 4.
    const std::int32_t size = row.type == kDataTypeTimestamp ? 8 : 4;
    EXPECT_EQ(constant->DataSize, size);
    // The longest literal has 16 characters, so the zeros behind it end the text for the parser.
    std::vector<std::uint8_t> expected(64, 0);
    std::copy_n(row.literal, std::strlen(row.literal), expected.begin());
    // Parses in place: the text in the buffer is replaced by the binary value, which is why the
    // comparison comes after it.
    ASSERT_TRUE(ParseDateTimeValue(expected, row.type));
    // Only the first 4 or 8 bytes are the value; what lies behind them in the work buffer is not
    // compared.
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + size, constant->Value.begin()));
  }
}

// The call is written with two arguments, yet the verified tree has three; the extra one at index
// 2 is the boolean work node.
TEST_F(TypesTest, NullIfGetsABooleanWorkNodeOnceAndVerifiesAgain) {
  std::unique_ptr<TExpToken> tree = Verified("NULLIF(Name, 'x')", false, kSelectItem);
  ASSERT_EQ(tree->ArgumentCount(), 3);
  EXPECT_EQ(tree->GetArgument(2)->DataType, kDataTypeBoolean);
  EXPECT_EQ(tree->GetArgument(2)->DataSize, 2);
  // A second pass over the same tree, with the same settings as the first. It must find the work
  // node in place: a fourth argument would fail the count below, and the result must keep Name's
  // size of 21.
  verifier_.Verify(*tree, false, true);
  EXPECT_EQ(tree->ArgumentCount(), 3);
  EXPECT_EQ(tree->DataSize, 21);
}

TEST_F(TypesTest, CustomFunctionsTheEngineNoLongerKnowsKeepTheParsersTypes) {
  // Uses Parse rather than Verified, so that the engine can be shut down between parsing and
  // verifying. F must still be known while the text is parsed.
  std::unique_ptr<TExpToken> tree = Parse("F(Name)", kAllowPredicates);
  engine_.DataEngine().Shutdown();  // the function list is gone
  verifier_.Verify(*tree, false, true);
  // F is declared to return an integer. Its argument here is a string where an integer is
  // declared, and verification still raises nothing.
  EXPECT_EQ(tree->DataType, kDataTypeInteger);
  EXPECT_EQ(tree->GetArgument(0)->DataType, kDataTypeUnknown) << "arguments stay unverified";
}

}  // namespace expression_verifier_types_test
}  // namespace dbe::testing
