// The verifier's error messages: text, code, line and column of every kind of failure, and the
// texts that name type and kind sets.
#include <gtest/gtest.h>

#include <string>

#include "dbengine/sql/verifier_type_sets.h"
#include "sample_table.h"

namespace dbe::testing {
namespace {

struct MessageCase {
  const char* text;
  const char* message;
  std::int32_t line;
  std::int32_t column;
};

const MessageCase kMessageCases[] = {
    {"Unknown = 1", "Expected column name but instead found Unknown in filter expression", 1, 1},
    {"CASE Unknown WHEN 1 THEN 2 END = 1",
     "Expected column name but instead found Unknown in filter expression", 1, 6},
    {"Stamp > 'tomorrow'",
     "Expected NULL, Date, Time, or Timestamp expression but instead found 'tomorrow' in filter "
     "expression",
     1, 9},
    {"Name + 5",
     "Expected NULL, FixedChar, GUID, String, Memo, or BLOB expression but instead found 5 in "
     "filter expression",
     1, 8},
    {"CAST(x AS CHAR(0)) = 'a'",
     "Length argument must be greater than 0 and less than or equal to 512 in filter expression",
     1, 1},
    {"CAST(x AS CHAR(513)) = 'a'",
     "Length argument must be greater than 0 and less than or equal to 512 in filter expression",
     1, 1},
    {"CAST(NULL AS WIDECHAR(257)) = 'a'",
     "Length argument must be greater than 0 and less than or equal to 512 in filter expression",
     1, 1},
    {"a = 1 AND\n  CAST(x AS DECIMAL(10, 5)) > 1",
     "Scale argument must be an integer less than or equal to 4 but greater than or equal to 0 "
     "in filter expression",
     2, 25},
    {"COALESCE(NULL, NULL) = 1",
     "At least one of the COALESCE expression arguments must be a non-NULL value in filter "
     "expression",
     1, 10},
    {"IF(c THEN NULL ELSE NULL) = 1",
     "At least one of the IF expression arguments must be a non-NULL value in filter expression",
     1, 11},
    {"IFNULL(Name THEN NULL ELSE NULL) = 1",
     "At least one of the IFNULL expression arguments must be a non-NULL value in filter "
     "expression",
     1, 18},
    {"NULLIF(NULL, NULL) = 1",
     "At least one of the NULLIF expression arguments must be a non-NULL value in filter "
     "expression",
     1, 8},
    {"CASE WHEN c THEN NULL END = 1",
     "At least one of the CASE..THEN expression arguments must be a non-NULL value in filter "
     "expression",
     1, 18},
    {"IF(c THEN 1 ELSE 'a') = 1",
     "Expected NULL, Boolean, SmallInt, Word, AutoInc, Integer, LargeInt, Currency, Float, or "
     "BCD expression but instead found 'a' in filter expression",
     1, 18},
    {"UPPER(WideColumn) = 'A'",
     "Expected NULL, FixedChar, GUID, or String expression but instead found WideColumn in "
     "filter expression",
     1, 7},
    {"Data LIKE 'a%'", "Expected NULL, Memo expression but instead found Data in filter expression",
     1, 1},
    {"LEFT(Name, 'a') = 'x'",
     "Expected NULL, SmallInt, Word, AutoInc, Integer, or LargeInt expression but instead found "
     "'a' in filter expression",
     1, 12},
    {"Active AND Name", "Expected NULL, Boolean expression but instead found Name in filter "
     "expression", 1, 12},
    {"-Name = 1",
     "Expected NULL, SmallInt, Word, AutoInc, Integer, LargeInt, Currency, Float, or BCD "
     "expression but instead found Name in filter expression",
     1, 2},
    {"TEXTSEARCH('a' IN 'b')", "Expected column name but instead found 'b' in filter expression",
     1, 19},
    {"LASTAUTOINC(Name) = 1",
     "Expected constant value but instead found Name in filter expression", 1, 13},
    {"EXTRACT(YEAR FROM Name) = 1",
     "Expected NULL, Date, Time, or Timestamp expression but instead found Name in filter "
     "expression",
     1, 19},
    {"EXTRACT(YEAR FROM 'soon') = 1",
     "Expected NULL, Date, Time, or Timestamp expression but instead found 'soon' in filter "
     "expression",
     1, 19},
    {"CAST(a AS DATE) = D1",
     "Expected NULL, FixedChar, String, Bytes, VarBytes, Date, or Timestamp expression but "
     "instead found a in filter expression",
     1, 6},
    // The cast target's own check leaves wide characters out: only NULL casts to them.
    {"CAST(Name AS WIDECHAR(10)) = 'a'",
     "Expected NULL, FixedChar, GUID, String, Bytes, VarBytes, Boolean, SmallInt, Word, AutoInc, "
     "Integer, LargeInt, Currency, Float, BCD, Date, Time, Timestamp, Memo, Graphic, or BLOB "
     "expression but instead found CAST in filter expression",
     1, 1},
    {"CASE WHEN Name THEN 1 END = 1",
     "Expected NULL, Boolean, SmallInt, Word, AutoInc, Integer, or LargeInt expression but "
     "instead found Name in filter expression",
     1, 11},
    {"Ratio MOD 2 = 1",
     "Expected NULL, SmallInt, Word, AutoInc, Integer, or LargeInt expression but instead found "
     "Ratio in filter expression",
     1, 1},
    {"IsOdd(Notes)",
     "Expected NULL, Boolean, SmallInt, Word, AutoInc, Integer, LargeInt, Currency, Float, or "
     "BCD expression but instead found Notes in filter expression",
     1, 7},
    {"D1 = Tm", "Expected NULL, Date, or Timestamp expression but instead found Tm in filter "
     "expression", 1, 6},
    {"Data = Data",
     "Expected NULL expression but instead found Data in filter expression", 1, 8},
    {"F(Name) = 1",
     "Expected NULL, Boolean, SmallInt, Word, AutoInc, Integer, LargeInt, Currency, Float, or "
     "BCD expression but instead found Name in filter expression",
     1, 3},
};

TEST_F(SampleTableTest, EveryFailureGivesItsMessageAndPosition) {
  for (const MessageCase& row : kMessageCases) {
    SCOPED_TRACE(row.text);
    const ParseFailure failure = VerifyError(row.text);
    EXPECT_EQ(failure.code, LEDRA_INVALIDFILTER);
    EXPECT_EQ(failure.message, row.message);
    EXPECT_EQ(failure.line, row.line);
    EXPECT_EQ(failure.column, row.column);
  }
}

TEST_F(SampleTableTest, ErrorsCarryTheOwnersCodeAndNames) {
  verifier_.ErrorCode = LEDRA_SQLPARSE;
  verifier_.SourceName = "SQL statement";
  verifier_.DatabaseName = "Clips";
  verifier_.TableName = "";
  try {
    Verified("Unknown = 1");
    FAIL() << "no error";
  } catch (const ELEDRAEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), LEDRA_SQLPARSE);
    EXPECT_TRUE(std::string(error.what())
                    .ends_with("SQL parsing error - Expected column name but instead found "
                               "Unknown in SQL statement at line 1, column 1"))
        << error.what();
    EXPECT_EQ(GetEngineInstance()->DataEngine().ErrorContext().Names.DatabaseName, "Clips");
  }
}

TEST_F(SampleTableTest, FunctionsNestedBeyondTheLimitAreRefusedWithoutCrashing) {
  // The parser never nests this deep; a tree built by hand must still not exhaust the stack.
  auto root = std::make_unique<TExpToken>();
  TExpToken* innermost = root.get();
  for (int i = 0; i < 5000; ++i) {
    innermost->Kind = kKindFunction;
    innermost->Code = kCodeUpper;
    innermost->Text = "UPPER";
    innermost->Line = 1;
    innermost->Column = 1;
    auto next = std::make_unique<TExpToken>();
    TExpToken* next_node = next.get();
    innermost->AddArgument(std::move(next));
    innermost = next_node;
  }
  innermost->Kind = kKindColumn;
  innermost->ColumnName = "Name";
  try {
    verifier_.Verify(*root, false, true);
    FAIL() << "no error";
  } catch (const ELEDRAEngineError& error) {
    EXPECT_EQ(error.ErrorMessage(), "Invalid expression UPPER found  in filter expression");
  }
}

TEST(VerifierTextTest, TypeListsNameTheirTypesInFixedOrder) {
  using namespace verifier_sets;
  EXPECT_EQ(TExpressionVerifier::TypeListText({kDataTypeBlob}, {kSubTypeMemo}),
            "NULL, Memo expression");
  EXPECT_EQ(TExpressionVerifier::TypeListText(kIntegerTypes, kIntegerSubTypes),
            "NULL, SmallInt, Word, AutoInc, Integer, or LargeInt expression");
  EXPECT_EQ(TExpressionVerifier::TypeListText(kStorableTypes, kStorableSubTypes),
            "NULL, FixedChar, GUID, String, Bytes, VarBytes, Boolean, SmallInt, Word, AutoInc, "
            "Integer, LargeInt, Currency, Float, BCD, Date, Time, Timestamp, Memo, Graphic, or "
            "BLOB expression");
  EXPECT_EQ(TExpressionVerifier::TypeListText({}, {}), "NULL expression");
}

TEST(VerifierTextTest, KindListsJoinTheLastKindWithOr) {
  EXPECT_EQ(TExpressionVerifier::KindListText({kKindColumn, kKindConstant}),
            "column name, or constant value");
  EXPECT_EQ(TExpressionVerifier::KindListText({kKindFunction}), "function name");
  EXPECT_EQ(TExpressionVerifier::KindListText({1, 2, 3, 4}),
            "unary operator, binary operator, compare operator, or extended binary operator");
}

TEST_F(SampleTableTest, KindChecksNameTheKindsExpected) {
  std::unique_ptr<TExpToken> tree = Parse("UPPER(Name)");
  try {
    verifier_.CheckColumnOrConstant(*tree);
    FAIL() << "no error";
  } catch (const ELEDRAEngineError& error) {
    EXPECT_EQ(error.ErrorMessage(),
              "Expected column name, or constant value but instead found UPPER in filter "
              "expression");
  }
  EXPECT_NO_THROW(verifier_.CheckColumnOrConstant(*tree->GetArgument(0)));
  EXPECT_NO_THROW(verifier_.CheckColumn(*tree->GetArgument(0)));
}

}  // namespace
}  // namespace dbe::testing
