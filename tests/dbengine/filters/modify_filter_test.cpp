// A filter whose constant is recomputed from an outer expression: modifying it evaluates that
// expression again through the new context, and the view follows the new value, whether the
// optimizer answers the condition from an index or every record is tested.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "dbengine/core/engine/engine_error.h"
#include "dbengine/sql/expression_evaluator.h"
#include "dbengine/sql/expression_parser.h"
#include "dbengine/sql/node_values.h"
#include "filter_fixture.h"

namespace dbe::testing {
namespace {

// The outer column's value is the context's owner: a group number, or NULL for nullopt.
void OuterGroup(void* owner, const void* /*record*/, TExpToken& column) {
  const auto& group = *static_cast<const std::optional<std::int32_t>*>(owner);
  if (!group) {
    SetNull(column);
    return;
  }
  column.IsNull = 0;
  WriteInteger(column, *group);
}

class ModifyFilterTest : public SharedTableTest {
 protected:
  ModifyFilterTest() {
    outer_.Kind = kKindColumn;
    outer_.ColumnName = "Group";
    outer_.DataType = kDataTypeInteger;
    outer_.SetDataSize(4);
  }

  // "ParentId = 1" with its constant taken from the outer column.
  std::unique_ptr<TExpToken> TreeOnOuterGroup() {
    TExpressionParser parser;
    parser.SetExpression("ParentId = 1", 1, 1);
    parser.NextToken();
    std::unique_ptr<TExpToken> tree = parser.ParseExpression(kAllowPredicates);
    EXPECT_EQ(tree->Right->Kind, kKindConstant);
    tree->Right->SourceExpression = &outer_;
    return tree;
  }

  TEvaluationContext ContextOf(const std::optional<std::int32_t>& group) {
    TEvaluationContext context;
    context.Owner = const_cast<std::optional<std::int32_t>*>(&group);
    context.Callback = OuterGroup;
    return context;
  }

  TExpToken outer_;
};

TEST_F(ModifyFilterTest, TheViewFollowsTheOuterValue) {
  for (const bool optimize : {true, false}) {
    SCOPED_TRACE(optimize ? "optimized" : "every record tested");
    Filters().OptimizeFilters = optimize;
    TFilter& filter = Filters().AddFilter(nullptr, "", TreeOnOuterGroup(), nullptr, false, true,
                                          false, false);
    Filters().ActivateFilter(&filter);
    EXPECT_EQ(Shown(), Expected([](const ClipRow& r) { return r.parent == 1; }, 0));
    for (const std::optional<std::int32_t> group : {std::optional(5), std::optional(17),
                                                    std::optional<std::int32_t>()}) {
      SCOPED_TRACE(group ? std::to_string(*group) : "NULL");
      Filters().ModifyFilter(filter, ContextOf(group));
      const std::vector<std::int32_t> expected =
          Expected([&](const ClipRow& r) { return group && r.parent == *group; }, 0);
      EXPECT_EQ(Shown(), expected);
      EXPECT_EQ(cursor_.GetRecordCount(), static_cast<std::int32_t>(expected.size()));
    }
    // An inactive filter takes the new value too and shows it once active.
    Filters().DeactivateFilter(&filter);
    const std::optional<std::int32_t> group = 9;
    Filters().ModifyFilter(filter, ContextOf(group));
    Filters().ActivateFilter(&filter);
    EXPECT_EQ(Shown(), Expected([](const ClipRow& r) { return r.parent == 9; }, 0));
    Filters().DropFilter(&filter);
  }
}

TEST_F(ModifyFilterTest, AFilterOfAnotherCursorIsRefused) {
  TDataCursor other(table_.directory);
  other.SetTableName("Other");
  other.Exclusive = true;
  other.CreateTable(clip_rows::Definition(20, 10), false, true);
  TCursorFilters& others = TCursorFilters::Of(other);
  TFilter& foreign = others.AddFilter(nullptr, "ParentId = 2", nullptr, nullptr, false, true,
                                      false, false);
  const std::optional<std::int32_t> group = 3;
  try {
    Filters().ModifyFilter(foreign, ContextOf(group));
    ADD_FAILURE() << "modified";
  } catch (const ELEDRAEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), LEDRA_NOSUCHFILTER);
  }
}

}  // namespace
}  // namespace dbe::testing
