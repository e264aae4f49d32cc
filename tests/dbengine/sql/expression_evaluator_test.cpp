// The evaluator's walk: short-circuits, column callbacks, the value buffers it sizes, and trees
// too deep to walk by recursion.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/sql/expression_tree.h"
#include "dbengine/sql/node_values.h"
#include "evaluator_fixture.h"

namespace dbe::testing {
namespace {

using EvaluatorWalkTest = EvaluatorTest;

// Sums the value buffers of a tree.
std::int64_t BufferBytes(const TExpToken& root) {
  std::int64_t total = 0;
  std::vector<const TExpToken*> pending{&root};
  while (!pending.empty()) {
    const TExpToken* node = pending.back();
    pending.pop_back();
    total += node->BufferSize();
    if (node->Left) pending.push_back(node->Left.get());
    if (node->Right) pending.push_back(node->Right.get());
    for (const auto& argument : node->Arguments) {
      if (argument) pending.push_back(argument.get());
    }
  }
  return total;
}

std::string Chain(std::string_view term, std::string_view op, int count) {
  std::string text(term);
  for (int i = 1; i < count; ++i) {
    text += op;
    text += term;
  }
  return text;
}

TEST_F(EvaluatorWalkTest, AndOrShortCircuitAndTakeTheLeftValue) {
  EXPECT_EQ(Value("Hits > 0 AND SQRT(-1) > 0"), "FALSE");
  EXPECT_EQ(Value("Hits = 0 OR SQRT(-1) > 0"), "TRUE");
  EXPECT_EQ(Value("c OR Active", true), "TRUE");
  EXPECT_EQ(Value("c AND Active", true), "FALSE");
}

TEST_F(EvaluatorWalkTest, ColumnWithoutCallbackRaisesNamingIt) {
  tree_ = Verified("Name = 'x'");
  try {
    EvaluateExpression(*tree_, nullptr, nullptr, nullptr, 0);
    FAIL() << "no error";
  } catch (const ELEDRAEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), LEDRA_SQLPARSE);
    EXPECT_EQ(error.ErrorMessage(), "Internal error: Column \"Name\" specified illegally");
  }
}

TEST_F(EvaluatorWalkTest, ValueConvertedIsClearedAtEveryEvaluation) {
  TExpToken& root = Evaluate("a + 1");
  root.ValueConverted = 1;
  EvaluateExpression(root, &record_, nullptr, &TColumnRecord::FillColumn, 0);
  EXPECT_EQ(root.ValueConverted, 0);
}

// An operator over two plain operands takes each evaluation's values afresh: a column on either
// side, a NULL that comes and goes, a text compared by the text rules.
TEST_F(EvaluatorWalkTest, AnOperatorOverPlainOperandsTakesEachEvaluationsValues) {
  const struct {
    const char* text;
    std::optional<std::int64_t> a;  // nothing: NULL
    const char* name;
    const char* expected;
  } cases[] = {
      {"1 + a", 7, "Smith", "8"},          {"1 + a", std::nullopt, "Smith", "NULL"},
      {"1 + a", 3, "Smith", "4"},          {"a - 1", 10, "Smith", "9"},
      {"Name > 'M'", 0, "Smith", "TRUE"},  {"Name > 'M'", 0, "Jones", "FALSE"},
      {"'M' < Name", 0, "smith", "TRUE"},  {"a = Hits", 0, "Smith", "TRUE"},
      {"a = Hits", 1, "Smith", "FALSE"},
  };
  std::string text;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " with a " + (c.a ? std::to_string(*c.a) : "NULL") +
                 ", Name " + c.name);
    if (c.text != text) tree_ = Verified(c.text);  // the same tree again while the text stays
    text = c.text;
    if (c.a) {
      record_.SetWhole(Field("a"), *c.a, 4);
    } else {
      record_.SetNull(Field("a"));
    }
    record_.SetText(Field("Name"), c.name);
    EvaluateExpression(*tree_, &record_, nullptr, &TColumnRecord::FillColumn, 0);
    EXPECT_EQ(ValueText(*tree_), c.expected);
  }
}

TEST_F(EvaluatorWalkTest, NullIfAsABareConditionKeepsItsWorkNode) {
  tree_ = Verified("NULLIF(Active, FALSE)", true);
  ASSERT_EQ(tree_->Code, kCodeEqual);
  ASSERT_NE(tree_->Left, nullptr);
  EXPECT_EQ(tree_->ArgumentCount(), 0);
  EXPECT_EQ(tree_->Left->ArgumentCount(), 3);
  const std::string before = TreeText(tree_.get());
  verifier_.Verify(*tree_, true, true);
  EXPECT_EQ(TreeText(tree_.get()), before);
  EXPECT_EQ(tree_->Left->ArgumentCount(), 3);
  EvaluateExpression(*tree_, &record_, nullptr, &TColumnRecord::FillColumn, 0);
  EXPECT_EQ(ValueText(*tree_), "TRUE");
}

TEST_F(EvaluatorWalkTest, ConcatenationBuffersFollowTheData) {
  // 3,000 joins over a memo: sized as result types the verifier's sizes would need gigabytes.
  tree_ = Verified(Chain("Notes", " || ", 3000) + " = 'x'");
  EXPECT_LT(BufferBytes(*tree_), std::int64_t{16} << 20);
  record_.SetText(Field("Notes"), "ab");
  EvaluateExpression(*tree_, &record_, nullptr, &TColumnRecord::FillColumn, 0);
  EXPECT_EQ(ValueText(*tree_), "FALSE");
  EXPECT_EQ(NodeText(*tree_->Left).size(), 6000u);
  EXPECT_LT(BufferBytes(*tree_), std::int64_t{64} << 20);
}

// Each join of a long chain takes over the text its left link made: the chain's buffers hold
// about the text once, not once per link, and stay so evaluation after evaluation.
TEST_F(EvaluatorWalkTest, AChainOfJoinsHoldsItsTextOnce) {
  constexpr int kLinks = 20000;
  tree_ = Verified(Chain("Notes", " || ", kLinks) + " = 'x'");
  const std::int64_t verified = BufferBytes(*tree_);
  for (const char* text : {"ab", "c", "de"}) {
    SCOPED_TRACE(text);
    record_.SetText(Field("Notes"), text);
    EvaluateExpression(*tree_, &record_, nullptr, &TColumnRecord::FillColumn, 0);
    EXPECT_EQ(ValueText(*tree_), "FALSE");
    std::string expected;
    for (int i = 0; i < kLinks; ++i) expected += text;
    EXPECT_EQ(NodeText(*tree_->Left), expected);
    // The links' own buffers, and room for the whole text twice over.
    EXPECT_LT(BufferBytes(*tree_), verified + 4 * static_cast<std::int64_t>(expected.size()));
  }
}

TEST_F(EvaluatorWalkTest, HugeConstantSizesGiveTheVerifiersMessages) {
  // The count reads as its low 32 bits at evaluation (-1: nothing repeated).
  EXPECT_EQ(Value("REPEAT('a' FOR 9223372036854775807) IS NULL"), "TRUE");
  const ParseFailure failure = VerifyError("CAST(NULL AS WIDECHAR(4611686018427387904)) IS NULL");
  EXPECT_EQ(failure.code, LEDRA_INVALIDFILTER);
  EXPECT_NE(failure.what.find("Length argument must be greater than 0"), std::string::npos)
      << failure.what;
}

TEST_F(EvaluatorWalkTest, WideCharCastsTakeStringsOnly) {
  EXPECT_EQ(Value("CAST(Name AS WIDECHAR(256))"), "Smith");
  EXPECT_EQ(VerifyError("CAST(a AS WIDECHAR(10)) = 'x'").code, LEDRA_INVALIDFILTER);
}

// The 100,000-term chain of + is walked in the tree buffer tests, through every tree operation.
TEST_F(EvaluatorWalkTest, LongConjunctionsNeedNoRecursion) {
  tree_ = Verified(Chain("a > 1", " AND ", 5000));
  EvaluateExpression(*tree_, &record_, nullptr, &TColumnRecord::FillColumn, 0);
  EXPECT_EQ(ValueText(*tree_), "TRUE");
}

}  // namespace
}  // namespace dbe::testing
