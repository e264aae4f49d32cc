// ExpressionToText on the texts the parser keeps.
#include "dbengine/sql/expression_text.h"

#include <gtest/gtest.h>

#include "dbengine/sql/expression_reducer.h"
#include "evaluator_fixture.h"

namespace dbe::testing {
namespace {

using ExpressionTextTest = EvaluatorTest;

TEST_F(ExpressionTextTest, RendersTheWrittenTexts) {
  struct Case {
    const char* text;
    const char* rendered;
  };
  const Case cases[] = {
      {"Name = 'abc' AND Hits > 3", "Name = 'abc' AND Hits > 3"},
      {"Name IN ('a','b')", "Name IN ('a' , 'b')"},
      {"Name LIKE 'a%' ESCAPE '\\'", "Name LIKE 'a%' '\\'"},
      {"TRIM(LEADING ' ' FROM Name) = 'x'", "TRIM(LEADING ' ',Name) = 'x'"},
      {"EXTRACT(YEAR FROM D1) = 2000", "EXTRACT(YEAR,D1) = 2000"},
      {"a BETWEEN 1 AND 3", "a BETWEEN 1 AND 3"},
      {"NOT Active", "NOT Active"},
      {"-a < 2", "-a < 2"},
      {"x IS NULL", "x IS NULL "},  // the NULL operand IS NULL adds has no text
      {"CAST(a AS VARCHAR(10)) = 'x'", "CAST(a,VARCHAR(10)) = 'x'"},
      {"SUBSTRING(Name FROM 2 FOR 3) = 'x'", "SUBSTRING(Name,2,3) = 'x'"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    std::unique_ptr<TExpToken> tree = Verified(row.text, false);
    std::string text = "stale";
    ExpressionToText(tree.get(), text);
    EXPECT_EQ(text, row.rendered);
  }
  std::string text = "stale";
  ExpressionToText(nullptr, text);
  EXPECT_EQ(text, "");
}

TEST_F(ExpressionTextTest, ReducedComparisonsKeepTheirWrittenConstant) {
  std::unique_ptr<TExpToken> tree = Verified("Name = 'Smi*'", false);
  const TEvaluationContext context{};
  std::unique_ptr<TExpToken> reduced = ReduceExpression(tree.get(), context, false, false);
  std::string text;
  ExpressionToText(reduced.get(), text);
  EXPECT_EQ(text, "Name = 'Smi*'");
}

}  // namespace
}  // namespace dbe::testing
