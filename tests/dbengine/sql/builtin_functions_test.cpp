// Built-in functions on ordinary, edge and NULL arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/engine_hooks.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/sql/math_error.h"
#include "evaluator_fixture.h"

namespace dbe::testing {
namespace {

using FunctionTest = EvaluatorTest;

// A result with no characters reads as NULL here, as LEFT with a count of 0 or SUBSTRING from past
// the end shows, while LENGTH of an empty column still gives 0. Matches do not overlap: 'aa'
// occurs twice in 'aaaa', not three times. REPLACE does not search the text it has put in, so
// replacing 'a' with 'a' comes to an end.
TEST_F(FunctionTest, StringFunctions) {
  ExpectValues({
      {"SUBSTRING('abcdef' FROM 0 FOR 2)", "ab"},
      {"SUBSTRING('abc' FROM 5)", "NULL"},
      {"SUBSTRING('abcdef' FROM 3)", "cdef"},
      {"SUBSTRING('abcdef' FROM 2 FOR -1)", "NULL"},
      {"SUBSTRING(Fixed FROM 1)", "NULL"},
      {"LEFT('abc', 5)", "abc"},
      {"RIGHT('abc', 5)", "abc"},
      {"RIGHT('abc', 2)", "bc"},
      {"LEFT('abc', 0)", "NULL"},
      {"LEFT('abc', -3)", "NULL"},
      {"LENGTH(Fixed)", "0"},
      {"LENGTH(Name)", "5"},
      {"LENGTH(Notes)", "9"},
      {"POSITION('c' IN 'abcabc')", "3"},
      {"POSITION('' IN 'abc')", "0"},
      {"POSITION('a' IN Fixed)", "0"},
      {"OCCURS('bc' IN 'abcabc')", "2"},
      {"OCCURS('aa' IN 'aaaa')", "2"},
      {"REPLACE('a' WITH 'bb' IN 'banana')", "bbbnbbnbb"},
      {"REPLACE('a' WITH 'a' IN 'banana')", "banana"},
      {"REPLACE('banana' WITH 'x' IN 'banana') || 'y'", "xy"},
      {"TRIM(BOTH '*' FROM '**x**')", "x"},
      {"TRIM(LEADING '*' FROM '**x**')", "x**"},
      {"TRIM(TRAILING '*' FROM '**x**')", "**x"},
      {"ALLTRIM('   ')", "NULL"},
      {"REPEAT('ab' FOR 3)", "ababab"},
      {"REPEAT('ab' FOR 0)", "NULL"},
      {"CONCAT('ab' WITH Name)", "abSmith"},
      {"UPPER(Name)", "SMITH"},
      {"LOWER(Notes)", "note text"},
      {"UPPER(Fixed)", "NULL"},
  });
}

// A text multiplied past what a string result may hold is refused as an engine error, with
// the code of an execution error.
TEST_F(FunctionTest, AStringResultTooLongIsAnExecutionError) {
  // The result would be 400,000,000 characters long. An exception of another type is not caught
  // here and fails the test as well.
  try {
    Evaluate("REPEAT('ab' FOR 200000000)");
    ADD_FAILURE() << "REPEAT gave a result";
  } catch (const ELEDRAEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), LEDRA_SQLEXEC);
    EXPECT_NE(std::string(error.what()).find("String expression result too long"),
              std::string::npos)
        << error.what();
  }
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. ROUND(2.675, 2) gives 2.68 although
// the nearest double lies just below 2.675. Amount keeps its four decimals after rounding. The
// FROMMSECS functions give one part of a duration, not its total: 90,000,000 ms are 25 hours, so
// both the days and the hours are 1. A year there counts as 365 days, which is 31,536,000,000 ms.
TEST_F(FunctionTest, NumericFunctions) {
  ExpectValues({
      {"ROUND(2.5)", "3"},
      {"ROUND(-2.5)", "-3"},
      {"ROUND(2.675, 2)", "2.68"},
      {"ROUND(a)", "7"},
      {"ROUND(Amount, 1)", "12.3000"},
      {"TRUNCATE(Amount)", "12.0000"},
      {"TRUNC(-2.7)", "-2"},
      {"ROUND(x)", "NULL"},
      {"CEILING(1.2)", "2"},
      {"FLOOR(-1.2)", "-2"},
      {"ABS(SmallIntColumn)", "7"},
      {"ABS(-Amount)", "12.3400"},
      {"ABS(-2.5)", "2.5"},
      {"ABS(x)", "NULL"},
      {"MOD(7, 3)", "1"},
      {"MOD(7, 0)", "NULL"},
      {"SIGN(-3.5)", "-1"},
      {"SIGN(0)", "0"},
      {"ASIN(2)", "NULL"},
      {"ACOS(1)", "0"},
      {"LOG(0)", "NULL"},
      {"LOG10(100)", "2"},
      {"EXP(100000)", "NULL"},
      {"COT(0)", "NULL"},
      {"SQRT(16)", "4"},
      {"POWER(2 TO 10)", "1024"},
      {"POWER(x TO 2)", "NULL"},
      {"ATAN2(1, 0) = PI() / 2", "TRUE"},
      {"DEGREES(PI())", "180"},
      {"DAYSFROMMSECS(90000000)", "1"},
      {"HOURSFROMMSECS(90000000)", "1"},
      {"YEARSFROMMSECS(31536000000 * 2)", "2"},
  });
  // Unlike LOG(0) or ASIN(2), which give NULL, this throws. The test of conditionals relies on
  // that to notice a branch evaluated without need.
  EXPECT_THROW(Evaluate("SQRT(-1)"), EMathError);
}

// The values are random, so only their bounds are checked, on twenty draws of each form: the plain
// one lies in [0, 1), the one with a range is a whole number below it.
TEST_F(FunctionTest, RandStaysInItsRange) {
  for (int i = 0; i < 20; ++i) {
    const double unit = std::stod(Value("RAND()"));
    EXPECT_GE(unit, 0.0);
    EXPECT_LT(unit, 1.0);
    const double whole = std::stod(Value("RAND(RANGE 10)"));
    EXPECT_EQ(whole, static_cast<int>(whole));
    EXPECT_LT(whole, 10.0);
  }
}

// Weeks start on Monday: 2021-01-03, a Sunday, is day 7. A date in early January can belong to the
// last week of the year before, hence week 53 beside the year 2021. Adding 1 to a date moves it by
// a day, from February 28 to March 1. Date parts of a time alone are 0, while those of a null date
// are NULL.
TEST_F(FunctionTest, DateAndTimeFunctions) {
  ExpectValues({
      {"EXTRACT(YEAR FROM D1)", "2021"},
      {"EXTRACT(WEEK FROM D1)", "53"},
      {"EXTRACT(DAYOFWEEK FROM CAST('2021-01-03' AS DATE))", "7"},
      {"EXTRACT(DAYOFYEAR FROM CAST('2020-12-31' AS DATE))", "366"},
      {"EXTRACT(DAY FROM CAST('2021-02-28' AS DATE) + 1)", "1"},
      {"EXTRACT(HOUR FROM Stamp)", "12"},
      {"EXTRACT(HOUR FROM Tm)", "1"},
      {"EXTRACT(YEAR FROM Tm)", "0"},
      {"EXTRACT(WEEK FROM Tm)", "0"},
      {"EXTRACT(MONTH FROM D2)", "NULL"},
  });
  EXPECT_EQ(Value("CURRENT_DATE = CURRENT_DATE"), "TRUE");
  // A GUID in braces: 32 hex digits, 4 hyphens and 2 braces make 38.
  EXPECT_EQ(Value("LENGTH(CURRENT_GUID)"), "38");
}

// SQRT(-1) stands in the branches that must not run: it throws, so evaluating one would fail the
// test rather than give a wrong value. A CASE with no matching branch and no ELSE gives NULL.
TEST_F(FunctionTest, ConditionalsEvaluateOnlyTheBranchTheyNeed) {
  ExpectValues({
      {"COALESCE(x, x)", "NULL"},
      {"COALESCE(x, 5, SQRT(-1))", "5"},
      {"IF(c THEN 1 ELSE 2)", "2"},
      {"IF(Active THEN 1 ELSE SQRT(-1))", "1"},
      {"IFNULL(x THEN 'none' ELSE 'some')", "none"},
      {"NULLIF(a, 7)", "NULL"},
      {"NULLIF(a, 8)", "7"},
      {"CASE a WHEN 1 THEN 'one' WHEN 7 THEN 'seven' END", "seven"},
      {"CASE WHEN a > 10 THEN 'big' END", "NULL"},
      {"CASE WHEN a > 10 THEN 'big' ELSE 'small' END", "small"},
      {"CAST(a AS VARCHAR(10)) || '!'", "7!"},
      {"CAST(Amount AS INTEGER)", "12"},
      {"CAST('12.5' AS FLOAT)", "12.5"},
      {"CAST(Name AS WIDECHAR(10))", "Smith"},
  });
}

// The answers are plain defaults, 0 or FALSE, rather than NULL or an error; TEXTSEARCH says FALSE
// even for a word that Name holds in another case.
TEST_F(FunctionTest, EngineBoundFunctionsWithoutBindingGiveZero) {
  ExpectValues({
      {"LASTAUTOINC('Clips')", "0"},
      {"IDENT_CURRENT('Clips')", "0"},
      {"TEXTSEARCH('smith' IN Name)", "FALSE"},
      {"TEXTOCCURS('smith' IN Name)", "0"},
  });
}

// A custom function that receives its parameters as the hook sees them.
void CallF(void*, const std::string& name, std::int32_t count, TCustomFunctionResult& result,
           const std::uint8_t* parameters, std::int32_t, const TFieldDescriptor* descriptors) {
  // The throw serves the test too: a call of any other function, such as IsOdd, ends here.
  if (name != "F" || count != 1) throw std::runtime_error("unexpected call");
  // Each parameter starts with a flag byte at its descriptor's offset, zero when the value is
  // null; the value follows one byte later. Returning with Block unset makes the function's result
  // NULL.
  if (parameters[descriptors[0].Offset] == 0) return;  // absent: no result
  std::int32_t value = 0;
  // Copied byte by byte, since a value that starts after a flag byte need not be aligned for an
  // int32.
  std::memcpy(&value, parameters + descriptors[0].Offset + 1, 4);
  value *= 2;
  result.Block = std::vector<std::uint8_t>(4);
  std::memcpy(result.Block->data(), &value, 4);
}

// The same hook is met in three ways: F(a) doubles 7 to 14, F(x) returns without a block, and
// IsOdd makes it throw. The exception must not reach the caller of the expression.
TEST_F(FunctionTest, CustomFunctionsGoThroughTheEngineHook) {
  engine_.DataEngine().SetCustomFunctionHook(nullptr, &CallF);
  EXPECT_EQ(Value("F(a)"), "14");
  EXPECT_EQ(Value("F(x)"), "NULL");
  EXPECT_EQ(Value("IsOdd(a)"), "NULL");  // the hook throws: a NULL result
}

}  // namespace
}  // namespace dbe::testing
