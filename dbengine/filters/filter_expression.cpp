/*
 * Turns filter text or a ready-made tree into a boolean tree bound to the cursor's fields. A local
 * filter passes through PrepareFilterExpression, whose steps depend on their order: parse, verify
 * and bind, check the type, mirror, reduce, order the operands. A tree that arrives already
 * prepared goes through BindReceivedFilterExpression, which only binds its columns again and
 * checks them. Failures found here are raised through RaiseInvalidFilter, with the position of the
 * node at fault when there is one.
 */
#include "dbengine/filters/filter_expression.h"

#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/filters/cursor_column_reader.h"
#include "dbengine/filters/filter_operand_order.h"
#include "dbengine/sql/expression_parser.h"
#include "dbengine/sql/expression_reducer.h"
#include "dbengine/sql/expression_tree_search.h"
#include "dbengine/sql/expression_verifier.h"

namespace dbe {
namespace {

constexpr char kFilterContext[] = "filter expression";

}  // namespace

void RaiseInvalidFilter(TDataCursor& cursor, const std::string& message, const TExpToken* at) {
  cursor.GetSession().DataEngine().RaiseError(
      LEDRA_INVALIDFILTER,
      {.DatabaseName = cursor.Directory() != nullptr ? cursor.Directory()->GetPath() : "",
       .TableName = cursor.GetTableName(),
       .Message = message,
       .Line = at != nullptr ? at->Line : 1,
       .Column = at != nullptr ? at->Column : 1});
}

namespace {

std::unique_ptr<TExpToken> ParseFilterText(TDataCursor& cursor, std::string_view text) {
  TExpressionParser parser;
  parser.ErrorCode = LEDRA_INVALIDFILTER;
  parser.DatabaseName = cursor.Directory() != nullptr ? cursor.Directory()->GetPath() : "";
  parser.TableName = cursor.GetTableName();
  parser.SourceName = kFilterContext;
  parser.Query = &cursor;
  parser.SetExpression(text, 1, 1);
  // Loads the first token, which ParseExpression expects to find current.
  parser.NextToken();
  std::unique_ptr<TExpToken> tree = parser.ParseExpression(kAllowPredicates);
  // The expression must use up the whole text: in "A = 1 B" the parser stops at B, and the filter
  // is refused.
  if (!parser.TokenIs(kTokenEnd)) parser.ErrorInvalid(false);
  return tree;
}

bool IsComparison(const TExpToken& node) {
  // Relies on the comparison codes being contiguous from kCodeEqual to kCodeLessEqual; a code
  // inserted between them would count as a comparison.
  return node.Kind == kKindBinary && node.Code >= kCodeEqual && node.Code <= kCodeLessEqual;
}

}  // namespace

void NormalizeFilterComparison(TExpToken& tree) {
  TExpToken* node = &tree;
  while (node->Kind == kKindUnary && node->Left != nullptr) node = node->Left.get();
  // Turns 5 < Age into Age > 5, also below a NOT, because the index lookup takes its column from
  // the left operand. Comparisons under an AND or OR are not reached.
  if (IsComparison(*node) && !ReferencesColumn(node->Left.get()) &&
      ReferencesColumn(node->Right.get())) {
    ReverseComparison(*node);
  }
}

std::unique_ptr<TExpToken> PrepareFilterExpression(TDataCursor& cursor,
                                                   TCursorColumnReader& columns,
                                                   TExpressionHost* host, std::string_view text,
                                                   std::unique_ptr<TExpToken> tree,
                                                   bool case_insensitive,
                                                   bool no_partial_compare) {
  // Text wins over a tree: when both are given, the passed tree is discarded.
  if (!text.empty()) tree = ParseFilterText(cursor, text);
  if (tree == nullptr) RaiseInvalidFilter(cursor, "invalid filter specified", nullptr);
  TExpressionVerifier verifier(&cursor);
  verifier.ErrorCode = LEDRA_INVALIDFILTER;
  verifier.DatabaseName = cursor.Directory() != nullptr ? cursor.Directory()->GetPath() : "";
  verifier.TableName = cursor.GetTableName();
  verifier.SourceName = kFilterContext;
  verifier.SetColumnCallback(&cursor, &TCursorColumnReader::BindFilterColumn);
  verifier.Verify(*tree, true, true);
  if (tree->DataType != kDataTypeBoolean) {
    RaiseInvalidFilter(cursor, "filter expression must be a boolean expression", tree.get());
  }
  NormalizeFilterComparison(*tree);
  const std::span<const std::uint8_t> no_record;
  TEvaluationContext context = columns.Context(no_record, host);
  // No record exists at this point, so reduction can compute only the parts that do not depend on
  // a column.
  context.Record = nullptr;
  std::unique_ptr<TExpToken> reduced =
      ReduceExpression(tree.get(), context, case_insensitive, no_partial_compare);
  // The unreduced tree is still owned here, so the error can give its position.
  if (reduced == nullptr) RaiseInvalidFilter(cursor, "invalid filter specified", tree.get());
  // Runs on the reduced tree, the one that is kept. With a BLOB column Notes, Notes LIKE '%x%' AND
  // Id = 5 gets Id = 5 first, so records with another Id need not have the BLOB read; a chain that
  // might raise keeps its order.
  OrderCheapOperandsFirst(*reduced);
  return reduced;
}

std::unique_ptr<TExpToken> BindReceivedFilterExpression(TDataCursor& cursor,
                                                        std::unique_ptr<TExpToken> tree) {
  if (tree == nullptr) RaiseInvalidFilter(cursor, "invalid filter specified", nullptr);
  if (tree->DataType != kDataTypeBoolean) {
    RaiseInvalidFilter(cursor, "filter expression must be a boolean expression", tree.get());
  }
  std::vector<TExpToken*> pending{tree.get()};
  while (!pending.empty()) {
    TExpToken& node = *pending.back();
    pending.pop_back();
    if (node.Kind == kKindColumn) {
      // Saved before binding, which may overwrite the node's type. The rest of the tree was
      // prepared for the arrived type, so a column sent as an integer but found here as a string
      // is refused.
      const TFieldDataType arrived = node.DataType;
      if (!TCursorColumnReader::BindFilterColumn(&cursor, node) || node.DataType != arrived) {
        RaiseInvalidFilter(cursor, "column " + node.ColumnName + " does not match the table",
                           &node);
      }
    }
    for (TExpToken* child : {node.Left.get(), node.Right.get()}) {
      if (child != nullptr) pending.push_back(child);
    }
    for (const auto& argument : node.Arguments) {
      if (argument != nullptr) pending.push_back(argument.get());
    }
  }
  // The same tree, bound in place; its comparisons and operand order stay as they arrived.
  return tree;
}

}  // namespace dbe
