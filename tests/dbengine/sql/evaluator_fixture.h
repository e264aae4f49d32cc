// Test helpers for the evaluator: the sample table with one record of known values, and a
// compact text of a node's value for tables of cases.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "dbengine/sql/column_record.h"
#include "dbengine/sql/expression_evaluator.h"
#include "sample_table.h"

namespace dbe::testing {

// "NULL"; texts as they are; booleans TRUE / FALSE; numbers in their shortest decimal form;
// BCD with four decimals; dates as YYYY-MM-DD; times as t:<ms>; timestamps as ts:<ms>.
std::string ValueText(const TExpToken& node);

// The day number of a calendar date.
std::int32_t DayNumber(int year, int month, int day);

// One row of a value table: an expression and the ValueText of its result.
struct ValueCase {
  const char* text;
  const char* expected;
};

class EvaluatorTest : public SampleTableTest {
 public:
  EvaluatorTest();

  // Parses, verifies (with the boolean rewrite when asked) and evaluates against record_.
  TExpToken& Evaluate(std::string_view text, bool rewrite = false);
  std::string Value(std::string_view text, bool rewrite = false) {
    return ValueText(Evaluate(text, rewrite));
  }
  std::int16_t Field(std::string_view name) const { return fields_.FindField(name); }
  // Evaluates every row, each under its own trace.
  void ExpectValues(std::initializer_list<ValueCase> cases);

 protected:

  TColumnRecord record_;
  std::unique_ptr<TExpToken> tree_;
};

}  // namespace dbe::testing
