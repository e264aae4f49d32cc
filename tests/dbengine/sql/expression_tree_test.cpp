#include "dbengine/sql/expression_tree.h"

#include "parser_fixture.h"

namespace dbe::testing {
namespace {

using TreeTest = ParserTest;

TEST_F(TreeTest, CopyIsDeepAndKeepsNullArgumentsInPlace) {
  auto tree = Parse("a + UPPER(b) = 1 AND c LIKE 'x%'");
  tree->Right->SetArgument(4, nullptr);
  tree->Right->SetArgument(5, Parse("d"));
  auto copy = CopyExpressionTree(tree.get());
  EXPECT_EQ(TreeText(copy.get()), TreeText(tree.get()));
  EXPECT_NE(copy->Left.get(), tree->Left.get());
  EXPECT_NE(copy->Left->Left->Right->GetArgument(0), tree->Left->Left->Right->GetArgument(0));
  ASSERT_EQ(copy->Right->ArgumentCount(), 6);
  EXPECT_EQ(copy->Right->GetArgument(3), nullptr);
  EXPECT_EQ(copy->Right->GetArgument(5)->ColumnName, "d");
  FreeExpressionTree(tree);
  EXPECT_EQ(tree, nullptr);
  EXPECT_EQ(copy->Left->Left->Left->ColumnName, "a");
  EXPECT_EQ(CopyExpressionTree(nullptr), nullptr);
  std::unique_ptr<TExpToken> none;
  FreeExpressionTree(none);
}

TEST_F(TreeTest, CopyOfALongChainNeedsNoRecursion) {
  std::string chain = "a";
  for (int i = 0; i < 20000; ++i) chain += "+a";
  const auto tree = Parse(chain);
  const auto copy = CopyExpressionTree(tree.get());
  EXPECT_EQ(copy->Code, kCodeAdd);
  EXPECT_EQ(RightmostToken(tree.get())->Column, 40001);
  EXPECT_EQ(RightmostToken(copy.get())->ColumnName, "a");
}

TEST_F(TreeTest, RightmostTokenIsTheLastPlacedLeaf) {
  struct Case {
    const char* text;
    std::int32_t line;
    std::int32_t column;
  } cases[] = {
      {"a + b", 1, 5},
      {"(a + b) * c", 1, 11},
      {"a\n + b * c\n = x", 3, 4},
      {"-x", 1, 2},
      {"NOT UPPER(a) = b", 1, 16},
      {"UPPER(a)", 1, 1},
      {"a LIKE 'x'", 1, 3},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    const auto tree = Parse(row.text);
    const TExpToken* rightmost = RightmostToken(tree.get());
    ASSERT_NE(rightmost, nullptr);
    EXPECT_EQ(rightmost->Line, row.line);
    EXPECT_EQ(rightmost->Column, row.column);
  }
  EXPECT_EQ(RightmostToken(nullptr), nullptr);
}

TEST_F(TreeTest, RightmostTokenPrefersTheRightSideOnATie) {
  auto tree = Parse("a = b");
  tree->Right->Column = tree->Left->Column;
  EXPECT_EQ(RightmostToken(tree.get()), tree->Right.get());
}

TEST(AggregateCodeTest, NamesAnyCase) {
  struct Case {
    const char* name;
    TExpCode code;
  } cases[] = {{"SUM", 21}, {"runsum", 22}, {"Count", 23}, {"MIN", 24}, {"max", 25},
               {"AVG", 26}, {"StdDev", 27}, {"LIST", 109}, {"SUMS", 0}, {"", 0}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(AggregateFunctionCode(row.name), row.code);
  }
}

}  // namespace
}  // namespace dbe::testing
