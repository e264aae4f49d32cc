// What filters and computed fields ask of the expression language through the cursor: word
// searches answered by an expression host and estimated by the cursor's full-text index, and
// computed fields evaluated over the cursor's record.
#include <gtest/gtest.h>

#include <sstream>

#include "dbengine/filters/expression_field_evaluator.h"
#include "dbengine/filters/filter_optimizer.h"
#include "dbengine/sql/expression_host.h"
#include "dbengine/sql/expression_parser.h"
#include "dbengine/sql/expression_verifier.h"
#include "dbengine/sql/node_values.h"
#include "filter_fixture.h"

namespace dbe::testing {
namespace {

// Words are matched as case-sensitive substrings, so "mail" is also found inside "email". With no
// words the loop never runs and the answer is true.
bool HasEveryWord(std::string_view text, std::string_view words) {
  std::istringstream stream{std::string(words)};
  std::string word;
  while (stream >> word) {
    if (text.find(word) == std::string_view::npos) return false;
  }
  return true;
}

class SubstringHost : public TExpressionHost {
 public:
  // The column node already carries the tested record's value, so the host needs neither the
  // cursor nor an index to answer.
  bool TextSearch(const TExpToken& column, std::string_view words) override {
    return HasEveryWord(NodeText(column), words);
  }
};

class ExpressionServicesTest : public SharedTableTest {
 protected:
  // The cursor belongs to the whole suite, so the host found here is put back after each test. The
  // base TearDown resets the filters and OptimizeFilters but not Host, and a test's local host
  // would otherwise be left dangling.
  void SetUp() override { default_host_ = Filters().Host; }
  void TearDown() override {
    Filters().Host = default_host_;
    SharedTableTest::TearDown();
  }

  // Parses the text and binds its columns to the cursor, giving a tree that can be evaluated on
  // the cursor's records. NextToken must load the first token before ParseExpression runs, and the
  // column callback must be set before Verify. The caller owns the tree.
  std::unique_ptr<TExpToken> Verified(const std::string& text) {
    TExpressionParser parser;
    parser.ErrorCode = LEDRA_INVALIDFILTER;
    parser.SetExpression(text, 1, 1);
    parser.NextToken();
    std::unique_ptr<TExpToken> tree = parser.ParseExpression(kAllowPredicates);
    TExpressionVerifier verifier(&cursor_);
    verifier.ErrorCode = LEDRA_INVALIDFILTER;
    verifier.SetColumnCallback(&cursor_, &TCursorColumnReader::BindFilterColumn);
    verifier.Verify(*tree, false, true);
    return tree;
  }

  TExpressionHost* default_host_ = nullptr;
};

TEST_F(ExpressionServicesTest, WordSearchGoesThroughTheHostAndIsEstimatedFromTheIndex) {
  SubstringHost host;
  Filters().Host = &host;
  Filters().OptimizeFilters = false;  // the host answers only record tests
  TFilter& plain = AddActive("TEXTSEARCH('http mail' IN ClipText) AND ParentId < 10");
  EXPECT_EQ(Shown(), Expected([](const ClipRow& r) {
              return HasEveryWord(r.text, "http mail") && r.parent < 10;
            }, 0));
  // The second filter has the same text, so the first must go for the estimate to come from a
  // filter built with the optimizer on. The reference plain is not usable after this.
  Filters().DropFilter(&plain);
  Filters().OptimizeFilters = true;
  TFilter& filter = AddActive("TEXTSEARCH('http mail' IN ClipText) AND ParentId < 10");
  const TExpToken& tree = *filter.Tree();
  // The optimizer may swap the operands of the AND, so the search is looked for on both sides.
  const TExpToken& search = IsTextSearchCall(tree.Left->Left.get()) ? *tree.Left : *tree.Right;
  // The estimate is the rarer word's key count: one key per record holding it.
  const auto holding = [this](const char* word) {
    return static_cast<std::int32_t>(std::ranges::count_if(
        rows_, [word](const ClipRow& r) { return clip_rows::HoldsEveryWord(r.text, word); }));
  };
  // A record must hold both words, so it cannot be among more records than the rarer one has: with
  // 30 records for one word and 12 for the other, the estimate is 12.
  EXPECT_EQ(search.RowEstimate, std::min(holding("http"), holding("mail")));
}

// With the optimizer off the index does not answer either, so a missing host has to mean "no
// match" and not an error.
TEST_F(ExpressionServicesTest, WithoutAHostNoWordMatches) {
  Filters().Host = nullptr;
  Filters().OptimizeFilters = false;
  AddActive("TEXTSEARCH('http' IN ClipText)");
  EXPECT_TRUE(Shown().empty());
}

TEST_F(ExpressionServicesTest, ComputedFieldsComeFromTheEvaluator) {
  struct Case {
    const char* expression;
    // An empty optional stands for NULL: a rating of 4 gives 5, a NULL rating gives no value.
    std::function<std::optional<std::int32_t>(const ClipRow&)> value;
  };
  const Case cases[] = {
      {"ParentId * 2 + Weight", [](const ClipRow& r) { return r.parent * 2 + r.weight; }},
      {"Rating + 1",
       [](const ClipRow& r) { return r.rating ? std::optional(*r.rating + 1) : std::nullopt; }},
  };
  TExpressionFieldEvaluator evaluator(cursor_);
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor_.GetRecordSize()));
  for (const Case& row : cases) {
    SCOPED_TRACE(row.expression);
    // The field keeps only a raw pointer to this tree, so the tree has to live until the records
    // are evaluated.
    const std::unique_ptr<TExpToken> tree = Verified(row.expression);
    TFieldDescriptor field = clip_rows::Field("Computed", classlib::ftInteger, 0);
    field.Computed = true;
    field.Expression = tree.get();
    cursor_.SetToBegin();
    for (int i = 0; i < 20 && cursor_.GetNextRecord(record) == 0; ++i) {
      const ClipRow& clip = *RowById(clip_rows::IdOf(cursor_, record));
      const auto value = evaluator.Evaluate(cursor_, field, record, 0);
      const std::optional<std::int32_t> expected = row.value(clip);
      ASSERT_EQ(value.has_value(), expected.has_value());
      if (value) {
        EXPECT_EQ(ReadInt32LE(*value), *expected);
      }
    }
  }
}

}  // namespace
}  // namespace dbe::testing
