#include "dbengine/query/join_clause_check.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dbengine/query/data_query.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/query/source_table.h"
#include "dbengine/query/statement_model.h"
#include "dbengine/sql/expression_tree_search.h"

namespace dbe {
namespace {

bool Has(const std::vector<TSourceTable*>& tables, const TSourceTable* table) {
  return std::ranges::find(tables, table) != tables.end();
}

bool OwnTable(const TDataQuery& query, const TSourceTable* table) {
  return std::ranges::any_of(query.SourceTables,
                             [&](const auto& own) { return own.get() == table; });
}

// The query's own tables whose columns the tree reads (an outer query's columns are values).
std::vector<TSourceTable*> TablesOf(const TDataQuery& query, const TExpToken* tree) {
  std::vector<TSourceTable*> tables;
  std::vector<const TExpToken*> walk;
  if (tree != nullptr) walk.push_back(tree);
  while (!walk.empty()) {
    const TExpToken* node = walk.back();
    walk.pop_back();
    if (node->Kind == kKindColumn && node->SourceTable != nullptr &&
        OwnTable(query, node->SourceTable) && !Has(tables, node->SourceTable)) {
      tables.push_back(node->SourceTable);
    }
    for (const TExpToken* operand : {node->Left.get(), node->Right.get()}) {
      if (operand != nullptr) walk.push_back(operand);
    }
    for (const auto& argument : node->Arguments) {
      if (argument != nullptr) walk.push_back(argument.get());
    }
  }
  return tables;
}

TSourceTable* Later(TSourceTable* a, TSourceTable* b) {
  if (a == nullptr) return b;
  if (b == nullptr) return a;
  return b->TableNumber > a->TableNumber ? b : a;
}

// The latest of the tables other than the target.
TSourceTable* LatestOther(const std::vector<TSourceTable*>& tables, const TSourceTable* target) {
  TSourceTable* latest = nullptr;
  for (TSourceTable* table : tables) {
    if (table != target) latest = Later(latest, table);
  }
  return latest;
}

bool IsComparison(const TExpToken& node) {
  return (node.Kind == kKindBinary || node.Kind == kKindCompare) && IsComparisonCode(node.Code);
}

// The table a JOIN clause's condition joins its target to: a comparison's other side, the later
// partner of AND and OR, a NOT's operand's, the first other table among a function's arguments.
// Partners are found with an explicit stack: an AND or OR chain may be long.
TSourceTable* FindJoinPartner(const TDataQuery& query, const TExpToken& condition,
                              const TSourceTable* target) {
  TSourceTable* partner = nullptr;
  std::vector<const TExpToken*> walk{&condition};
  while (!walk.empty()) {
    const TExpToken& node = *walk.back();
    walk.pop_back();
    if (node.Kind == kKindBinary && (node.Code == kCodeAnd || node.Code == kCodeOr)) {
      for (const TExpToken* side : {node.Left.get(), node.Right.get()}) {
        if (side != nullptr) walk.push_back(side);
      }
    } else if (node.Kind == kKindUnary && node.Code == kCodeNot) {
      if (node.Left != nullptr) walk.push_back(node.Left.get());
    } else if (IsComparison(node)) {
      const std::vector<TSourceTable*> left = TablesOf(query, node.Left.get());
      const std::vector<TSourceTable*> right = TablesOf(query, node.Right.get());
      if (Has(left, target)) partner = Later(partner, LatestOther(right, target));
      else if (Has(right, target)) {
        partner = Later(partner, LatestOther(left, target));
      }
    } else if (node.Kind == kKindFunction || node.Kind == kKindList) {
      for (const auto& argument : node.Arguments) {
        const std::vector<TSourceTable*> tables = TablesOf(query, argument.get());
        const auto other = std::ranges::find_if(
            tables, [&](const TSourceTable* table) { return table != target; });
        if (other != tables.end()) {
          partner = Later(partner, *other);
          break;
        }
      }
    }
  }
  return partner;
}

[[noreturn]] void RaiseAt(TDataQuery& query, std::int32_t line, std::int32_t column,
                          const std::string& message) {
  query.Statement->RaiseAt(line, column, message);
}

void CheckClauseConditions(TDataQuery& query) {
  for (const auto& join : query.JoinExpressions) {
    const TSourceTable* target = join->Table;
    const TExpToken* condition = join->Condition.get();
    const std::int32_t line = condition != nullptr ? condition->Line : target->Line;
    const std::int32_t column = condition != nullptr ? condition->Column : target->Column;
    const TSourceTable* partner =
        condition != nullptr ? FindJoinPartner(query, *condition, target) : nullptr;
    if (partner == nullptr) {
      RaiseAt(query, line, column,
              "JOIN clause expression for table " + target->CorrelationName + " is invalid");
    }
    const std::vector<TSourceTable*> used = TablesOf(query, condition);
    const bool later_used = std::ranges::any_of(used, [&](const TSourceTable* table) {
      return table->TableNumber > target->TableNumber;
    });
    if (partner->TableNumber >= target->TableNumber || later_used) {
      RaiseAt(query, line, column,
              "Table correlation name " + partner->CorrelationName + " in JOIN clause " +
                  "expression is invalid");
    }
  }
}

bool HasRightJoin(const TDataQuery& query) {
  return std::ranges::any_of(query.JoinExpressions,
                             [](const auto& join) { return join->JoinKind == kJoinRightOuter; });
}

// A RIGHT OUTER JOIN would make the changed table's rows the optional side.
void CheckRightJoinTarget(TDataQuery& query) {
  const bool changes = query.StatementType == kStatementUpdate ||
                       query.StatementType == kStatementDelete;
  if (!changes || query.Role != kRoleStatement || !HasRightJoin(query)) return;
  const TSourceTable& changed = *query.SourceTables.front();
  RaiseAt(query, changed.Line, changed.Column,
          changed.TableName + " table cannot be the " + "target of a RIGHT OUTER JOIN");
}

// A WHERE comparison of a column side of one table with a column side of a later table joins
// the two. When the later table is already a LEFT OUTER JOIN's target from another table, it
// would be the target of a second join condition. A side that computes with a constant is
// evaluated per row instead, as is a comparison with the join's own partner.
void CheckWhereJoins(TDataQuery& query) {
  if (query.Where == nullptr || HasRightJoin(query)) return;
  std::vector<const TExpToken*> walk{query.Where.get()};
  while (!walk.empty()) {
    const TExpToken& node = *walk.back();
    walk.pop_back();
    if (node.Kind == kKindBinary && node.Code == kCodeAnd) {
      for (const TExpToken* side : {node.Left.get(), node.Right.get()}) {
        if (side != nullptr) walk.push_back(side);
      }
      continue;
    }
    if (!IsComparison(node)) continue;
    const std::vector<TSourceTable*> left = TablesOf(query, node.Left.get());
    const std::vector<TSourceTable*> right = TablesOf(query, node.Right.get());
    if (left.size() != 1 || right.size() != 1 || left.front() == right.front()) continue;
    const bool right_later = right.front()->TableNumber > left.front()->TableNumber;
    TSourceTable* earlier = right_later ? left.front() : right.front();
    TSourceTable* later = right_later ? right.front() : left.front();
    if (ContainsConstant(right_later ? node.Right.get() : node.Left.get())) continue;
    for (const auto& join : query.JoinExpressions) {
      if (join->Table != later || join->JoinKind != kJoinLeftOuter || join->Condition == nullptr) {
        continue;
      }
      if (FindJoinPartner(query, *join->Condition, later) == earlier) continue;
      RaiseAt(query, node.Line, node.Column,
              "Table correlation name " + later->CorrelationName + " is the target of multiple " +
                  "join conditions in the WHERE or JOIN clause");
    }
  }
}

}  // namespace

void CheckJoinClauses(TDataQuery& query) {
  CheckClauseConditions(query);
  CheckRightJoinTarget(query);
  CheckWhereJoins(query);
}

}  // namespace dbe
