// Constant folding and the partial and case-insensitive comparisons it makes.
#include "dbengine/sql/expression_reducer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "dbengine/sql/expression_tree_search.h"
#include "dbengine/sql/math_error.h"
#include "dbengine/sql/node_values.h"
#include "evaluator_fixture.h"

namespace dbe::testing {
namespace {

// Keeps the verified source tree in source_ beside the separately owned tree that Reduced returns,
// so a test can evaluate both against the same record_. Each call to Reduced replaces source_ and
// frees the earlier source.
class ReducerTest : public EvaluatorTest {
 protected:
  // Parses, verifies as a filter and reduces with the options.
  std::unique_ptr<TExpToken> Reduced(std::string_view text, bool case_option = false,
                                     bool no_partial = false) {
    source_ = Verified(text, true);
    return ReduceExpression(source_.get(), context_, case_option, no_partial);
  }

  // The reduced tree's value for a record whose Name is the text (NULL for nullptr).
  std::string Matches(TExpToken& tree, const char* name) {
    if (name == nullptr) {
      record_.SetNull(Field("Name"));
    } else {
      record_.SetText(Field("Name"), name);
    }
    // Evaluation leaves its result in the root node, where ValueText reads it, so one tree can be
    // run again for another name.
    EvaluateExpression(tree, &record_, nullptr, &TColumnRecord::FillColumn, 0);
    return ValueText(tree);
  }

  TEvaluationContext context_{};
  std::unique_ptr<TExpToken> source_;
};

// The star is cut from the constant and PartialLength records how many leading characters count:
// 'Smi*' becomes Smi with length 3, so Smith and Smiley match and Jones does not.
TEST_F(ReducerTest, TrailingStarBecomesAPartialComparison) {
  std::unique_ptr<TExpToken> tree = Reduced("Name = 'Smi*'");
  EXPECT_EQ(tree->Kind, kKindCompare);
  EXPECT_EQ(tree->PartialLength, 3);
  EXPECT_EQ(NodeText(*tree->Right), "Smi");
  EXPECT_EQ(Matches(*tree, "Smith"), "TRUE");
  EXPECT_EQ(Matches(*tree, "Smiley"), "TRUE");
  EXPECT_EQ(Matches(*tree, "Jones"), "FALSE");

  // Without partial comparisons it compares the whole text Smi*, as = does.
  tree = Reduced("Name = 'Smi*'", false, true);
  EXPECT_EQ(tree->Code, kCodeEqual);
  EXPECT_EQ(tree->PartialLength, 0);
  EXPECT_EQ(tree->CaseInsensitive, 0);
  EXPECT_EQ(Matches(*tree, "Smith"), "FALSE");
  EXPECT_EQ(Matches(*tree, "Smi*"), "TRUE");
  EXPECT_EQ(NodeText(*tree->Right), "Smi*");
}

// Cutting the star here would leave length 0, which elsewhere marks a whole comparison, so the
// condition becomes a binary node with a constant on its left instead. With the column replaced, a
// NULL name gets the same answer as Smith.
TEST_F(ReducerTest, LoneStarMatchesEveryRecordOrNone) {
  std::unique_ptr<TExpToken> tree = Reduced("Name = '*'");
  EXPECT_EQ(tree->Kind, kKindBinary);
  EXPECT_EQ(tree->Left->Kind, kKindConstant);
  EXPECT_EQ(Matches(*tree, "Smith"), "TRUE");
  EXPECT_EQ(Matches(*tree, nullptr), "TRUE");
  tree = Reduced("Name <> '*'");
  EXPECT_EQ(Matches(*tree, "Smith"), "FALSE");
  EXPECT_EQ(Matches(*tree, nullptr), "FALSE");
}

TEST_F(ReducerTest, LikeWithATrailingPercentBecomesAPartialComparison) {
  struct Case {
    const char* text;
    TExpKind kind;
    std::int32_t partial;
    const char* constant;
  };
  // The length counts characters after escapes are removed: ab\%% loses its last percent, the
  // escaped one becomes plain text, and the constant ab% has length 3. A pattern with _ or with a
  // live percent before the end cannot be tested as a prefix, so it stays a list node with length
  // 0 and the row gives no constant to check.
  const Case cases[] = {
      {"Name LIKE 'ab%'", kKindCompare, 2, "ab"},
      {"Name LIKE 'ab%%'", kKindCompare, 2, "ab"},
      {"Name LIKE 'a_b%'", kKindList, 0, nullptr},
      {"Name LIKE '%ab'", kKindList, 0, nullptr},
      {"Name LIKE 'a%b%'", kKindList, 0, nullptr},
      {"Name LIKE 'ab\\%%' ESCAPE '\\'", kKindCompare, 3, "ab%"},
      {"Name LIKE '1Ad#%yz%' ESCAPE '#'", kKindCompare, 6, "1Ad%yz"},
      {"Name LIKE 'a##b%' ESCAPE '#'", kKindCompare, 3, "a#b"},
      {"Name NOT LIKE 'ab%'", kKindCompare, 2, "ab"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    std::unique_ptr<TExpToken> tree = Reduced(row.text);
    EXPECT_EQ(tree->Kind, row.kind);
    EXPECT_EQ(tree->PartialLength, row.partial);
    if (row.constant != nullptr) {
      EXPECT_EQ(NodeText(*tree->Right), row.constant);
    }
  }
  std::unique_ptr<TExpToken> tree = Reduced("Name NOT LIKE 'Sm%'");
  EXPECT_EQ(tree->Code, kCodeNotEqual);
  EXPECT_EQ(Matches(*tree, "Smith"), "FALSE");
  EXPECT_EQ(Matches(*tree, nullptr), "TRUE");
}

// CASE over a column with constant results: the results stay alternatives, each folded.
TEST_F(ReducerTest, CaseWithConstantResultsKeepsItsAlternatives) {
  struct Case {
    const char* text;
    const char* name;
    const char* expected;
  };
  // The first two rows share one expression and need opposite answers: name a takes ELSE, giving 2
  // = 2, and name b takes THEN, giving 1 = 2. Folding the CASE to a single constant because its
  // results are constant would break one of them.
  const Case cases[] = {
      {"CASE Name WHEN 'b' THEN 1 ELSE 2 END = 2", "a", "TRUE"},
      {"CASE Name WHEN 'b' THEN 1 ELSE 2 END = 2", "b", "FALSE"},
      {"CASE WHEN Name = 'b' THEN 'b' ELSE 'y' END = 'y'", "a", "TRUE"},
      {"CASE WHEN Name = 'b' THEN 'b' ELSE 'y' END = 'b'", "b", "TRUE"},
      {"CASE WHEN 1 = 2 THEN Name ELSE 'z' END = 'z'", "a", "TRUE"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string(row.text) + " for " + row.name);
    std::unique_ptr<TExpToken> tree = Reduced(row.text);
    EXPECT_EQ(Matches(*tree, row.name), row.expected);
  }
}

TEST_F(ReducerTest, CaseInsensitiveComparisons) {
  std::unique_ptr<TExpToken> tree = Reduced("Name = 'smith'", true);
  EXPECT_EQ(tree->Kind, kKindCompare);
  EXPECT_EQ(tree->PartialLength, 0);
  EXPECT_EQ(tree->CaseInsensitive, 1);
  EXPECT_EQ(Matches(*tree, "SMITH"), "TRUE");
  EXPECT_EQ(Reduced("UPPER(Name) = UPPER('x')")->CaseInsensitive, 1);
  // UPPER against UPPER amounts to ignoring case, but UPPER against LOWER does not: a name x
  // becomes X and must not match the lower-case x, so this comparison stays case-sensitive.
  EXPECT_EQ(Reduced("UPPER(Name) = LOWER('x')")->CaseInsensitive, 0);
  EXPECT_EQ(Reduced("UPPER(Name) IN (UPPER('x'), UPPER('y'))")->CaseInsensitive, 1);
}

TEST_F(ReducerTest, ConstantsFoldToTheTypeTheyFace) {
  // 100000 does not fit the 16-bit column it faces, so it is clamped to 32767, and ValueConverted
  // records that the constant no longer has its written value.
  std::unique_ptr<TExpToken> tree = Reduced("SmallIntColumn = 100000");
  EXPECT_EQ(tree->Right->Kind, kKindConstant);
  EXPECT_EQ(tree->Right->DataType, kDataTypeSmallInt);
  EXPECT_EQ(ReadSmallInt(*tree->Right), 32767);
  EXPECT_EQ(tree->Right->ValueConverted, 1);

  tree = Reduced("Amount > 2 * 3");
  EXPECT_EQ(tree->Right->DataType, kDataTypeBcd);
  EXPECT_EQ(ValueText(*tree->Right), "6.0000");
  EXPECT_EQ(tree->Right->Text, "2 * 3");

  tree = Reduced("NOT (1 = 2)");
  EXPECT_EQ(tree->Kind, kKindConstant);
  EXPECT_EQ(ValueText(*tree), "TRUE");
  // Reduced verifies its text as a filter, and this is a number rather than a condition, so the
  // tree is verified without that flag and reduced directly.
  source_ = Verified("-(2 + 3)", false);
  tree = ReduceExpression(source_.get(), context_, false, false);
  EXPECT_EQ(ValueText(*tree), "-5");
}

TEST_F(ReducerTest, TrailingWildcardPatterns) {
  struct Case {
    const char* pattern;
    char escape;
    bool accepted;
  };
  // A live wildcard before the final run is refused, so a%%b% fails on its middle pair. In ab\%
  // the only percent is escaped and thus literal, while in ab\%% the second one is live. An escape
  // of 0 means there is none.
  const Case cases[] = {
      {"", 0, false},      {"%", 0, true},        {"%%%", 0, true},     {"ab%", 0, true},
      {"ab", 0, false},    {"%ab", 0, false},     {"a%b%", 0, false},   {"ab%%", 0, true},
      {"a%%b%", 0, false},  {"ab\\%", '\\', false}, {"ab\\%%", '\\', true}, {"a%", 0, true},
      {"\\%", '\\', true}, {"ab\\%x%", '\\', true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.pattern);
    EXPECT_EQ(IsTrailingWildcardPattern(row.pattern, "%", row.escape), row.accepted);
  }
}

TEST_F(ReducerTest, TreeSearchesAndEdits) {
  std::unique_ptr<TExpToken> a = Verified("a + 1", false);
  std::unique_ptr<TExpToken> b = Verified("A + 1", false);
  std::unique_ptr<TExpToken> c = Verified("a + 1.0", false);
  // Column names compare without regard to case, but 1 and 1.0 are different constants, so the
  // third tree differs from the first.
  EXPECT_TRUE(SameExpressionTree(a.get(), b.get()));
  EXPECT_FALSE(SameExpressionTree(a.get(), c.get()));
  EXPECT_TRUE(ReferencesColumn(a.get()));
  EXPECT_TRUE(ContainsConstant(a.get()));
  EXPECT_FALSE(ContainsNotOperator(a.get()));

  std::unique_ptr<TExpToken> product = Verified("1 + (a * x)", false);
  ASSERT_NE(FindFirstColumn(product.get()), nullptr);
  EXPECT_EQ(FindFirstColumn(product.get())->ColumnName, "a");

  std::unique_ptr<TExpToken> less = Verified("5 < x", false);
  // Swapping the operands needs the mirrored operator to keep the meaning: 5 < x becomes x > 5.
  ReverseComparison(*less);
  EXPECT_EQ(less->Code, kCodeGreater);
  EXPECT_EQ(less->Left->ColumnName, "x");

  std::unique_ptr<TExpToken> tree;
  AddConjunct(tree, Verified("a > 1"));
  AddConjunct(tree, Verified("x < 2"));
  EXPECT_EQ(tree->Code, kCodeAnd);
  EXPECT_EQ(tree->Text, "AND");
  EXPECT_TRUE(ContainsNotOperator(Verified("a > 1 AND NOT (x < 2)").get()));
  EXPECT_FALSE(ContainsNotOperator(Verified("-(-a) > 1").get()));
}

// A random condition over the sample record's columns, built so that reduction does not change
// its meaning by design: no "*" in texts, no fractions folded into integer columns, no
// constants beyond their column's range.
class ConditionGenerator {
 public:
  explicit ConditionGenerator(std::uint32_t seed) : random_(seed) {}

  // Choices 0 to 5 are complete conditions, and 6 to 8 recurse with depth - 1. At depth 0 only the
  // first six can be drawn, which ends the recursion, so a new non-recursive choice must be
  // numbered among them and both counts raised.
  std::string Condition(int depth) {
    switch (Pick(depth > 0 ? 9 : 6)) {
      case 0: return Number(2) + Pick({" = ", " <> ", " < ", " > ", " <= ", " >= "}) + Number(2);
      case 1: return Text() + Pick({" = ", " <> ", " < ", " >= "}) + Literal();
      case 2: return Text() + Pick({" LIKE ", " NOT LIKE "}) + Pick({"'Sm%'", "'%i%'", "'S_ith'", "'ab%'"});
      case 3: return Number(1) + Pick({" BETWEEN ", " NOT BETWEEN "}) + Number(0) + " AND " + Number(0);
      case 4: return Number(1) + Pick({" IN (", " NOT IN ("}) + Number(0) + ", " + Number(0) + ")";
      case 5: return Pick({"x", "a", "Name", "Ratio"}) + Pick({" IS NULL", " IS NOT NULL"});
      case 6: return "NOT (" + Condition(depth - 1) + ")";
      case 7: return "(" + Condition(depth - 1) + ") AND (" + Condition(depth - 1) + ")";
      default: return "(" + Condition(depth - 1) + ") OR (" + Condition(depth - 1) + ")";
    }
  }

 private:
  std::string Number(int depth) {
    switch (Pick(depth > 0 ? 7 : 3)) {
      case 0: return Pick({"a", "x", "SmallIntColumn", "Ratio", "Amount", "Big"});
      case 1: return std::to_string(static_cast<int>(random_() % 21) - 10);
      case 2: return Pick({"a", "x", "Ratio"});
      case 3: return "(" + Number(depth - 1) + Pick({" + ", " - ", " * "}) + Number(depth - 1) + ")";
      case 4: return "ABS(" + Number(depth - 1) + ")";
      // The parentheses matter: a minus directly before a drawn -5 would read as --, which starts
      // a comment.
      case 5: return "-(" + Number(depth - 1) + ")";
      default: return "LENGTH(" + Text() + ")";
    }
  }
  std::string Text() {
    return Pick({"Name", "UPPER(Name)", "Name || 'x'", "SUBSTRING(Name FROM 2)", "LEFT(Name, 2)",
                 "TRIM(BOTH 'S' FROM Name)"});
  }
  std::string Literal() { return Pick({"'Smith'", "'SMITH'", "'ab'", "'mith'", "'Jones'"}); }
  int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  // Returns a string rather than the pointer so that callers can join two picks with +. The list
  // must not be empty, since its size is the divisor.
  std::string Pick(std::initializer_list<const char*> options) {
    return *(options.begin() + Pick(static_cast<int>(options.size())));
  }

  std::mt19937 random_;
};

// Walks the tree with its own stack; absent children are pushed too and dropped when popped, so
// the pushes need no checks. It returns at the first constant whose value folding had to change.
bool HasSaturatedConstant(const TExpToken* node) {
  std::vector<const TExpToken*> pending{node};
  while (!pending.empty()) {
    const TExpToken* current = pending.back();
    pending.pop_back();
    if (current == nullptr) continue;
    if (current->Kind == kKindConstant && current->ValueConverted != 0) return true;
    pending.push_back(current->Left.get());
    pending.push_back(current->Right.get());
    for (const auto& argument : current->Arguments) pending.push_back(argument.get());
  }
  return false;
}

// An EMathError becomes its message, so two trees that both raise compare equal only if they raise
// the same error. Other exceptions pass through.
std::string Outcome(TExpToken& tree, TColumnRecord& record) {
  try {
    EvaluateExpression(tree, &record, nullptr, &TColumnRecord::FillColumn, 0);
    return ValueText(tree);
  } catch (const EMathError& error) {
    return error.what();
  }
}

TEST_F(ReducerTest, ReducedTreesEvaluateLikeTheirSources) {
  ConditionGenerator generator(20261213);
  std::mt19937 random(7);
  const char* names[] = {"Smith", "SMITH", "ab", "Jones", "Sm", "mith"};
  int compared = 0;
  for (int i = 0; i < 300; ++i) {
    const std::string text = generator.Condition(2);
    SCOPED_TRACE(text);
    std::unique_ptr<TExpToken> reduced = Reduced(text);
    // A clamped constant can change the answer: SmallIntColumn = 100000 folds to = 32767, which a
    // record holding 32767 would satisfy, so such conditions are skipped.
    if (HasSaturatedConstant(reduced.get())) continue;
    for (int r = 0; r < 10; ++r) {
      const auto maybe = [&random]() { return random() % 5 == 0; };
      maybe() ? record_.SetNull(Field("a")) : record_.SetWhole(Field("a"), random() % 11 - 5, 4);
      maybe() ? record_.SetNull(Field("x")) : record_.SetWhole(Field("x"), random() % 11 - 5, 4);
      record_.SetWhole(Field("SmallIntColumn"), random() % 7 - 3, 2);
      record_.SetWhole(Field("Big"), static_cast<std::int64_t>(random() % 9) - 4, 8);
      maybe() ? record_.SetNull(Field("Ratio")) : record_.SetFloat(Field("Ratio"), (random() % 41) / 4.0 - 5);
      record_.SetCurrency(Field("Amount"), (random() % 2001) * 50 - 50000, 2);
      maybe() ? record_.SetNull(Field("Name")) : record_.SetText(Field("Name"), names[random() % 6]);
      ASSERT_EQ(Outcome(*reduced, record_), Outcome(*source_, record_));
      ++compared;
    }
  }
  // At most 3000 comparisons are possible, ten for each condition, so passing 2000 takes at least
  // 201 conditions that were not skipped. This guards against a test that succeeds by skipping
  // nearly everything.
  EXPECT_GT(compared, 2000);
}

}  // namespace
}  // namespace dbe::testing
