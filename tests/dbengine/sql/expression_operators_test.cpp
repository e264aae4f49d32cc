// Operators by operand types and the NULL rules, evaluated through parsed and verified trees
// over one record of the sample table (see evaluator_fixture.cpp for its values).
#include <gtest/gtest.h>

#include "dbengine/sql/math_error.h"
#include "dbengine/sql/node_values.h"
#include "evaluator_fixture.h"

namespace dbe::testing {
namespace {

using OperatorTest = EvaluatorTest;

// Text compares by character code with no trimming, so 'B' (66) sorts before 'a' (97) and 'abc '
// differs from 'abc'. Amount holds 12.34 and must compare by value: its ten-thousandths, 123400,
// would make Amount <= 1234 fail. Active equals both 1 and the huge Big, so a non-zero number
// counts as true against a boolean.
TEST_F(OperatorTest, ComparisonsByTypePair) {
  ExpectValues({
      {"'abc' = 'ABC'", "FALSE"},
      {"UPPER('abc') = 'ABC'", "TRUE"},
      {"'abc ' = 'abc'", "FALSE"},
      {"'ab' < 'abc'", "TRUE"},
      {"'B' < 'a'", "TRUE"},
      {"Name >= 'Smith'", "TRUE"},
      {"Notes > 'note'", "TRUE"},
      {"Notes = 'note text'", "TRUE"},
      {"SmallIntColumn < W", "TRUE"},
      {"IntegerColumn > -1", "TRUE"},
      {"Big > IntegerColumn", "TRUE"},
      {"Big = 9223372036854775807", "TRUE"},
      {"Ratio > 2", "TRUE"},
      {"Ratio < 2.6", "TRUE"},
      {"Amount = 12.34", "TRUE"},
      {"Amount > 12", "TRUE"},
      {"Amount < Ratio", "FALSE"},
      {"Amount <= 1234", "TRUE"},
      {"Active = 1", "TRUE"},
      {"Active <> 0", "TRUE"},
      {"Hits = FALSE", "TRUE"},
      {"D1 = '2021-01-01'", "TRUE"},
      {"D1 < Stamp", "TRUE"},
      {"Stamp > D1", "TRUE"},
      {"Tm > '00:30'", "TRUE"},
      {"Bin = Bin", "TRUE"},
      {"Big > Ratio", "TRUE"},
      {"Active = Big", "TRUE"},
      {"Hits <> Active", "TRUE"},
      {"W > SmallIntColumn", "TRUE"},
      {"Amount >= Amount", "TRUE"},
  });
}

// x holds NULL here, yet the comparisons still yield TRUE or FALSE, with no third state. Two NULLs
// are equal, so x = x and x <= x hold, while NULL against a number fails =, < and <= but satisfies
// <>.
TEST_F(OperatorTest, NullRulesOfComparisons) {
  ExpectValues({
      {"x = x", "TRUE"},
      {"x <> x", "FALSE"},
      {"x < x", "FALSE"},
      {"x <= x", "TRUE"},
      {"x >= x", "TRUE"},
      {"x = 1", "FALSE"},
      {"x <> 1", "TRUE"},
      {"x < 5", "FALSE"},
      {"x <= 5", "FALSE"},
      {"x IS NULL", "TRUE"},
      {"a IS NULL", "FALSE"},
      {"x IS NOT NULL", "FALSE"},
      {"D2 IS NULL", "TRUE"},
      {"Fixed < 'x'", "TRUE"},  // a NULL text orders as the empty text
      {"'a' > Fixed", "TRUE"},
      {"Fixed <= Fixed", "TRUE"},
      {"Fixed = 'x'", "FALSE"},
  });
}

TEST_F(OperatorTest, LogicalOperatorsReadNullAsFalse) {
  ExpectValues({
      {"NOT c", "TRUE"},
      {"c OR Active", "TRUE"},
      {"c AND Active", "FALSE"},
      {"NOT Active", "FALSE"},
      {"Active AND NOT c", "TRUE"},
  });
}

// Whole numbers wrap at their width: IntegerColumn + 1 passes 2147483647 and becomes -2147483648,
// and Big does the same at 64 bits, while W * 2 widens to 131070. Amount's currency results are
// rounded to two decimals though four are printed, so 12.34 / 3 = 4.1133 gives 4.1100. A zero
// divisor gives NULL. A number added to a date counts days, but added to a time or timestamp it
// counts milliseconds.
TEST_F(OperatorTest, ArithmeticByTypePair) {
  ExpectValues({
      {"x + 1", "NULL"},
      {"Name + Fixed", "Smith"},
      {"Name || '-' || Notes", "Smith-note text"},
      {"7 / 2", "3.5"},
      {"7 MOD 2", "1"},
      {"-7 MOD 2", "-1"},
      {"5 / 0", "NULL"},
      {"5 MOD 0", "NULL"},
      {"Ratio / 0", "NULL"},
      {"Amount / Hits", "NULL"},
      {"IntegerColumn + 1", "-2147483648"},
      {"IntegerColumn - a", "2147483640"},
      {"a - IntegerColumn", "-2147483640"},
      {"IntegerColumn * a", "2147483641"},
      {"a - IntegerColumn - a - a", "2147483642"},
      {"Hits * a + a", "7"},
      {"x - a", "NULL"},
      {"a * x", "NULL"},
      {"Big + 1", "-9223372036854775808"},
      {"Big MOD 10", "7"},
      {"Big * 2", "-2"},
      {"W * 2", "131070"},
      {"SmallIntColumn MOD 4", "-3"},
      {"Tm - 1000", "t:3599000"},
      {"Stamp - 1 - Stamp", "-1"},
      {"Amount / Ratio", "4.936"},
      {"Ratio / Amount < 0.2026", "TRUE"},
      {"Ratio * Amount", "30.85"},
      {"SmallIntColumn * W", "-458745"},
      {"Ratio * 2", "5"},
      {"a - Ratio", "4.5"},
      {"Amount + 1", "13.3400"},
      {"Amount * 2", "24.6800"},
      {"Amount * Amount", "152.2800"},
      {"Amount / 3", "4.1100"},
      {"1 / Amount", "0.0800"},
      {"Amount / Amount", "1.0000"},
      {"Amount + Ratio", "14.84"},
      {"Amount - 0.5", "11.84"},
      {"D1 + 1", "2021-01-02"},
      {"1 + D1", "2021-01-02"},
      {"D1 - 1", "2020-12-31"},
      {"D1 - CAST('2020-12-25' AS DATE)", "7"},
      {"Tm + 1000", "t:3601000"},
      {"Tm - Tm", "0"},
      {"Stamp + 1 - Stamp", "1"},
      {"Stamp - D1", "43200000"},
  });
}

TEST_F(OperatorTest, TimestampMinusTimeIsMilliseconds) {
  const TExpToken& result = Evaluate("Stamp - Tm");
  // Stamp is noon on 2021-01-01 and Tm is one o'clock, hence the day's start in milliseconds plus
  // 43200000 minus 3600000.
  EXPECT_EQ(ReadFloat(result), DayNumber(2021, 1, 1) * 86400000.0 + 43200000.0 - 3600000.0);
}

TEST_F(OperatorTest, SignOperators) {
  ExpectValues({
      {"-SmallIntColumn", "7"},
      {"-IntegerColumn", "-2147483647"},
      {"-Big", "-9223372036854775807"},
      {"-Ratio", "-2.5"},
      {"-Amount", "-12.3400"},
      {"+Amount", "12.3400"},
      {"-x", "NULL"},
      {"-(2 + 3)", "-5"},
  });
}

// 3 IN (1, 3, SQRT(-1)) holds because the list is left at the first match; comparing with SQRT(-1)
// would raise. A NULL text fails LIKE and so passes NOT LIKE, and x IN (1, NULL) finds the NULL
// because two NULLs are equal.
TEST_F(OperatorTest, Predicates) {
  ExpectValues({
      {"Name LIKE 'Sm%'", "TRUE"},
      {"Name LIKE 'sm%'", "FALSE"},
      {"Name LIKE 'S_ith'", "TRUE"},
      {"Fixed LIKE 'a%'", "FALSE"},
      {"Fixed NOT LIKE 'a%'", "TRUE"},
      {"'a%b' LIKE 'a\\%b' ESCAPE '\\'", "TRUE"},
      {"3 IN (1, 3, SQRT(-1))", "TRUE"},
      {"x IN (1, NULL)", "TRUE"},
      {"a NOT IN (1, 2)", "TRUE"},
      {"a BETWEEN 1 AND 7", "TRUE"},
      {"a NOT BETWEEN 1 AND 7", "FALSE"},
      {"x BETWEEN 1 AND 7", "FALSE"},
      {"x BETWEEN x AND x", "TRUE"},
      {"Fixed BETWEEN '' AND 'b'", "TRUE"},
  });
}

TEST_F(OperatorTest, FloatFaultsAndCurrencyOverflowRaise) {
  EXPECT_THROW(Evaluate("SQRT(-1) > 0"), EMathError);
  // 922337203685477 is the largest whole amount whose ten-thousandths fit in 64 bits
  // (9223372036854770000 against a limit of 9223372036854775807). Doubling it must raise, unlike
  // Big * 2, which wraps.
  record_.SetCurrency(Field("Amount"), 922337203685477 * 10000, 2);
  EXPECT_THROW(Evaluate("Amount * 2"), EMathError);
}

}  // namespace
}  // namespace dbe::testing
