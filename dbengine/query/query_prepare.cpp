// The query object's life cycle and the preparation of a SELECT: tables opened, columns
// prepared, the clauses checked, and the choice between a live and a canned result.
#include <algorithm>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/filters/expression_field_evaluator.h"
#include "dbengine/query/data_query.h"
#include "dbengine/query/join_plan.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/query/result_table.h"
#include "dbengine/query/sub_query_values.h"
#include "dbengine/query/target_table.h"
#include "dbengine/sql/expression_tree_search.h"

namespace dbe {
namespace {

// Both lists may hold exactly 1024 items; the 1025th raises the error.
constexpr std::size_t kMaxClauseItems = 1024;

// Tests the node itself, not what lies under it: for SUM(Qty) + 1 the addition is false and the
// SUM below it true. PrepareSelect asks this of the nodes it reaches in the HAVING tree.
bool IsAggregateNode(const TExpToken& node) {
  return node.Kind == kKindFunction &&
         (node.Code == kCodeSum || node.Code == kCodeRunSum || node.Code == kCodeCount ||
          node.Code == kCodeMin || node.Code == kCodeMax || node.Code == kCodeAvg ||
          node.Code == kCodeStdDev || node.Code == kCodeList);
}

}  // namespace

TDataQuery::TDataQuery(TQueryStatement& statement) : Statement(&statement) {}

// Takes the result down from the inside out: the cursor is closed, then the reader and the cursor
// object go, then the result directory is closed through its session. The catch keeps an error in
// CloseCursor from leaving the destructor.
TDataQuery::~TDataQuery() {
  if (ResultCursor != nullptr) {
    try {
      ResultCursor->CloseCursor();
    } catch (...) {
      // A temporary result table goes with its cursor; nothing is left to report.
    }
  }
  result_reader_.reset();
  ResultCursor.reset();
  if (result_directory_ != nullptr) {
    result_directory_->Session().CloseDirectory(result_directory_, false);
  }
  // A live result lends the source cursor a raw pointer to live_evaluator_, which dies with this
  // query, so the pointer is taken back first. The cursor can still be null when opening the table
  // failed.
  if (!SourceTables.empty() && LiveResult && SourceTables.front()->Cursor != nullptr) {
    SourceTables.front()->Cursor->ComputedFieldEvaluator = nullptr;
  }
}

// Works depth first: subqueries and the members of a set operation are prepared completely, with
// their own nested queries, before the step of this query begins. An error in one of them leaves
// this query's own step undone.
void TDataQuery::Prepare() {
  for (const auto& sub : SubQueries) sub->Prepare();
  for (const auto& member : SetQueries) member->Prepare();
  switch (StatementType) {
    case kStatementSelect: PrepareSelect(); break;
    case kStatementInsert: PrepareInsert(); break;
    case kStatementUpdate: PrepareUpdate(); break;
    case kStatementDelete: PrepareDelete(); break;
    default:
      if (StatementType >= kStatementCreateTable) PrepareTableStatement();
      break;
  }
}

// Numbers the tables from 1 in list order and decides for each how it is opened. An UPDATE over
// two tables passes true for the first and false for the second; a SELECT over two tables passes
// false for both.
void TDataQuery::OpenSourceTables() {
  std::uint16_t level = 1;
  // A data change writes its first table (the target) and reads the others.
  const bool changes = StatementType >= kStatementInsert && StatementType <= kStatementDelete;
  for (const auto& table : SourceTables) {
    table->JoinLevel = level++;
    const bool live_select = RequestLive && Role == kRoleStatement && SourceTables.size() == 1 &&
                             TargetTableName.empty();
    table->Open(changes ? table == SourceTables.front() : live_select);
  }
  // Runs after the loop because the locale comes from the first table's open cursor. A locale the
  // query already has is kept.
  if (!HasLocale && !SourceTables.empty()) LocaleID = SourceTables.front()->Cursor->GetLocaleID();
}

bool TDataQuery::HasAggregates() const {
  return std::ranges::any_of(ResultFields, [](const auto& field) {
    return field->AggregateKind != kAggregateNone || field->PostAggregate;
  });
}

// Must run after FindOrderByIndex, whose flags it reads, and after PrepareSelect has set
// HasGroupBy for a single group, so SELECT COUNT(*) is refused here. TopCount is -1 or lower
// without TOP, so even TOP 0 gives a canned result.
bool TDataQuery::CanBeLive() const {
  // Judged from the grammar's state: preparation's own checks follow in PrepareSelect.
  if (!RequestLive || !TargetTableName.empty() || Distinct || HasJoins ||
      SourceTables.size() != 1 || HasGroupBy || HavingGiven || TopCount >= 0 ||
      !SetQueries.empty() || !SubQueries.empty() || Role != kRoleStatement ||
      SetOperation != kSetNone || IdentityQuery) {
    return false;
  }
  // Live rows come straight from the table with no sort step, so an ORDER BY is accepted only if
  // an index already delivers that order.
  if (HasOrderBy && (!OrderByIndexed || OrderByOnComputed)) return false;
  return !HasComputedBlob && !HasAggregates();
}

// Settles every item to a 1-based position in ResultFields, which FindOrderByIndex then uses as a
// subscript without testing it. With three visible columns ORDER BY 3 passes, while 0 and 4 raise
// an error.
void TDataQuery::CheckOrderBy() {
  TExpressionVerifier& verifier = Statement->Verifier;
  if (OrderByFields.size() > kMaxClauseItems) {
    verifier.Error(order_line_, order_column_, "Maximum number of ORDER BY columns (1024) exceeded");
  }
  for (const auto& item : OrderByFields) {
    if (item->Column->Kind != kKindColumn) {
      if (item->ColumnNumber < 1 || item->ColumnNumber > VisibleColumnCount) {
        verifier.ErrorExpectedText(*item->Column, "column number");
      }
      if (ResultFields[item->ColumnNumber - 1u]->SourceType == kDataTypeBlob) {
        verifier.ErrorAt(*item->Column, "Invalid ORDER BY BLOB column number");
      }
      continue;
    }
    // Zero means not found, so it must be ruled out before number - 1 becomes a subscript. Unlike
    // a typed number, a position found by name is not held to VisibleColumnCount.
    const std::int32_t number = FindResultColumn(false, item->FieldName, item->TableName);
    if (number == 0) verifier.ErrorExpectedKind(*item->Column, {kKindColumn});
    item->ColumnNumber = static_cast<std::uint16_t>(number);
    if (ResultFields[static_cast<std::size_t>(number - 1)]->SourceType == kDataTypeBlob) {
      verifier.ErrorAt(*item->Column, "Invalid ORDER BY BLOB column name");
    }
  }
}

// Settles the items as CheckOrderBy does, by typed number or by name. PrepareSelect tests the
// length of the list first and skips this call for a single group, which has no GROUP BY items.
void TDataQuery::CheckGroupBy() {
  TExpressionVerifier& verifier = Statement->Verifier;
  for (const auto& item : GroupByFields) {
    if (item->Column->Kind != kKindColumn) {
      if (item->ColumnNumber < 1 || item->ColumnNumber > VisibleColumnCount) {
        verifier.ErrorExpectedText(*item->Column, "column number");
      }
      if (ResultFields[item->ColumnNumber - 1u]->SourceType == kDataTypeBlob) {
        verifier.ErrorAt(*item->Column, "Invalid GROUP BY BLOB column number");
      }
      continue;
    }
    const std::int32_t number = FindResultColumn(false, item->FieldName, item->TableName);
    if (number == 0) verifier.ErrorExpectedKind(*item->Column, {kKindColumn});
    item->ColumnNumber = static_cast<std::uint16_t>(number);
    if (ResultFields[static_cast<std::size_t>(number - 1)]->SourceType == kDataTypeBlob) {
      verifier.ErrorAt(*item->Column, "Invalid GROUP BY BLOB column name");
    }
  }
}

void TDataQuery::CheckDistinct() {
  for (const auto& field : ResultFields) {
    if (field->SourceType == kDataTypeBlob) {
      Statement->Verifier.ErrorAt(*field->Expression, "Invalid DISTINCT BLOB column");
    }
  }
}

// Looks for an index of the first table that already has the requested order. OrderByIndexed
// reports one that fits as asked; OrderByWalk reports one that can be read in either direction.
// All the answers are cleared first, so an early return means that no index was found. Needs the
// column numbers set by CheckOrderBy.
void TDataQuery::FindOrderByIndex() {
  OrderByIndexed = false;
  OrderByIndexNo = 0;
  OrderByOnComputed = false;
  OrderByWalk = false;
  OrderByWalkIndexNo = 0;
  OrderByWalkBackward = false;
  if (OrderByFields.empty() || SourceTables.empty()) return;
  TIndexDescriptor wanted;
  bool any_string = false;
  for (const auto& item : OrderByFields) {
    const TResultField& field = *ResultFields[item->ColumnNumber - 1u];
    // An index of the first table can only order by that table's stored fields, so one computed,
    // aggregate or foreign column ends the search for the whole clause.
    if (field.Computed || field.AggregateKind != kAggregateNone ||
        field.SourceTable != SourceTables.front().get()) {
      OrderByOnComputed = true;
      return;
    }
    if (wanted.FieldCount >= wanted.FieldNumbers.size()) return;
    wanted.FieldNumbers[wanted.FieldCount] = static_cast<std::uint16_t>(field.SourceFieldNo);
    wanted.DescendingFields[wanted.FieldCount] = item->Descending;
    wanted.Descending = wanted.Descending || item->Descending;
    any_string = any_string || field.SourceType == kDataTypeString;
    ++wanted.FieldCount;
  }
  // The rows of a set operation come from several queries, so one table's index cannot order them.
  if (!SetQueries.empty()) return;
  wanted.CaseInsensitive = OrderByNoCase;
  TDataCursor& cursor = *SourceTables.front()->Cursor;
  // Returns the first index that fits, or -1. The loop includes GetIndexCount() itself, so a count
  // of 2 tries 0, 1 and 2. Case sensitivity has to agree only when a string column is among the
  // items.
  const auto matching_index = [&](const TIndexDescriptor& order) -> std::int32_t {
    for (std::int32_t index = 0; index <= cursor.GetIndexCount(); ++index) {
      const TIndexDescriptor& candidate = cursor.GetIndexDesc(index);
      if (candidate.FieldCount == 0) continue;
      if (any_string && candidate.CaseInsensitive != OrderByNoCase) continue;
      if (cursor.IndexMatchesFields(order, candidate, true, !ImplicitOrderBy)) return index;
    }
    return -1;
  };
  const std::int32_t forward = matching_index(wanted);
  if (forward >= 0) {
    OrderByIndexed = true;
    OrderByIndexNo = static_cast<std::uint8_t>(forward);
  }
  // The walk serves a single table only: with joins the driver may change and the order of
  // one table's index is not the order of the joined rows.
  if (SourceTables.size() != 1 || ImplicitOrderBy) return;
  if (forward >= 0) {
    OrderByWalk = true;
    OrderByWalkIndexNo = OrderByIndexNo;
    return;
  }
  // Turns every direction round, because an index read from its end gives the opposite order.
  // ORDER BY A DESC, B becomes A, B DESC; an index in that order, walked backward, yields the rows
  // as asked.
  TIndexDescriptor reversed = wanted;
  reversed.Descending = false;
  for (std::size_t i = 0; i < reversed.FieldCount; ++i) {
    reversed.DescendingFields[i] = !wanted.DescendingFields[i];
    reversed.Descending = reversed.Descending || reversed.DescendingFields[i];
  }
  const std::int32_t backward = matching_index(reversed);
  if (backward < 0) return;
  OrderByWalk = true;
  OrderByWalkIndexNo = static_cast<std::uint8_t>(backward);
  OrderByWalkBackward = true;
}

void TDataQuery::PrepareSelect() {
  if (IdentityQuery) {
    CreateResultTable();
    return;
  }
  if (Distinct && HasGroupBy) Distinct = false;
  OpenSourceTables();
  PrepareResultColumns();
  TExpressionVerifier& verifier = Statement->Verifier;
  if (!HasGroupBy) {
    if (HavingGiven) {
      verifier.ErrorAt(*Having, "A GROUP BY clause must exist in order to use the HAVING clause");
    }
    // Aggregates without any plain column make the whole input one group, as in SELECT SUM(Qty).
    // HasGroupBy is then set although GroupByFields is empty, so later code must test SingleGroup
    // before using that list.
    SingleGroup = AggregateSeen && !NonAggregateSeen;
    if (SingleGroup) HasGroupBy = true;
  }
  if (HasOrderBy) CheckOrderBy();
  FindOrderByIndex();
  if (Where != nullptr) VerifyCondition(*Where);
  for (const auto& join : JoinExpressions) VerifyCondition(*join->Condition);
  if (CanBeLive()) {
    PrepareLive();
    return;
  }
  // A table opened for a live result is read-only from here on only by convention: the
  // canned result reads it.
  if (HavingGiven) {
    // HAVING mixes two kinds of names: columns inside an aggregate belong to the source tables,
    // the others to the result. In SUM(Qty) > 10 this walk finds the SUM and verifies it against
    // the source columns; the whole tree is verified against the result columns afterwards.
    TExpressionVerifier& having_verifier = Statement->Verifier;
    std::vector<TExpToken*> pending{Having.get()};
    while (!pending.empty()) {
      TExpToken* node = pending.back();
      pending.pop_back();
      // The continue keeps the walk out of the aggregate's arguments, which Verify has just
      // covered.
      if (IsAggregateNode(*node)) {
        having_verifier.SetColumnCallback(this, &ResolveSourceColumn);
        having_verifier.Verify(*node, false, true);
        continue;
      }
      for (TExpToken* operand : {node->Left.get(), node->Right.get()}) {
        if (operand != nullptr) pending.push_back(operand);
      }
      for (const auto& argument : node->Arguments) {
        if (argument != nullptr) pending.push_back(argument.get());
      }
    }
    ResolveHavingAggregates();
    having_verifier.SetColumnCallback(this, &ResolveResultColumn);
    having_verifier.Verify(*Having, true, true);
  }
  if (HasGroupBy && !SingleGroup) {
    if (GroupByFields.size() > kMaxClauseItems) {
      verifier.ErrorAt(*GroupByFields[kMaxClauseItems]->Column,
                       "Maximum number of GROUP BY columns (1024) exceeded");
    }
    CheckGroupBy();
  } else if (Distinct) {
    CheckDistinct();
  }
  // CanBeLive needed this flag, so it cannot be cleared earlier. A canned result keeps it only
  // under TOP; the OrderByWalk answers stay as they are.
  if (TopCount < 0) OrderByIndexed = false;
  join_plan_ = std::make_unique<TJoinPlan>(*this);
  join_plan_->Prepare();
  CreateResultTable();
  OpenAutoIncTables();
}

// Creates no result table: the source table's own cursor serves the rows, with the columns defined
// over it. LiveResult is set first, and the destructor relies on it to detach the evaluator, even
// if a later step here fails.
void TDataQuery::PrepareLive() {
  LiveResult = true;
  TSourceTable& table = *SourceTables.front();
  join_plan_ = std::make_unique<TJoinPlan>(*this);
  join_plan_->Prepare();
  OpenAutoIncTables();
  DefineLiveColumns();
  live_evaluator_ = std::make_unique<TExpressionFieldEvaluator>(*table.Cursor, this);
  table.Cursor->ComputedFieldEvaluator = live_evaluator_.get();
}

}  // namespace dbe
