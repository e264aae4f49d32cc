/*
 * Decides where each WHERE and JOIN condition is tested, arranges the tables in a binary tree and
 * walks that tree as nested loops, one row combination at a time. Prepare runs once and takes the
 * conditions from the query into the plan's lists. Start then sets the table filters, builds the
 * tree and carries over join filters that still hold, before First, Next or ForEachRow walk it.
 * Tree nodes only point at conditions, so the lists must outlive the tree. StartLive is the
 * separate path that filters the first source table's cursor directly and builds no tree.
 */
#include "dbengine/query/join_plan.h"

#include <algorithm>
#include <utility>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/filters/cursor_filters.h"
#include "dbengine/filters/filter_flag_scope.h"
#include "dbengine/query/data_query.h"
#include "dbengine/query/join_clause_check.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/sql/expression_text.h"
#include "dbengine/sql/expression_tree.h"
#include "dbengine/sql/expression_tree_search.h"

namespace dbe {

// Either a leaf with a table and no children, or a join with both children and no table. The
// walking code tests table to tell them apart.
struct TJoinPlan::Node {
  TSourceTable* table = nullptr;  // a leaf
  std::unique_ptr<Node> left;
  std::unique_ptr<Node> right;
  TJoinKind kind = kJoinCartesian;
  std::vector<TExpToken*> conditions;  // owned by the plan's lists
  // Set while the right side stands on NULL rows for the current left row, which tells StepNext
  // that there is no further right row to look for.
  bool right_null = false;
  TFilter* filter = nullptr;  // the join filter on a leaf right side
  bool plan_written = false;  // the join's plan lines, written when its filter first exists
  // Compared with the current outer values before each probe, so that a filter is rebuilt only
  // when they change.
  std::vector<std::unique_ptr<TExpToken>> outer_values;  // what the filter was built for
};

namespace {

using Node = TJoinPlan::Node;

// The query's tables in their declared order, which they mostly have already: a run then
// allocates no sort buffer.
std::vector<TSourceTable*> DeclaredTables(const TDataQuery& query) {
  std::vector<TSourceTable*> tables;
  for (const auto& table : query.SourceTables) tables.push_back(table.get());
  if (!std::ranges::is_sorted(tables, {}, &TSourceTable::TableNumber)) {
    std::ranges::stable_sort(tables, {}, &TSourceTable::TableNumber);
  }
  return tables;
}

// Lists leaves from left to right, which is the order the nested loops enter the tables. The first
// is therefore the driver, and callers rely on this order.
void TablesOf(const Node& node, std::vector<TSourceTable*>& tables) {
  if (node.table != nullptr) {
    tables.push_back(node.table);
    return;
  }
  TablesOf(*node.left, tables);
  TablesOf(*node.right, tables);
}

// The right side of an outer join may itself be a join, so each table below the node is marked.
void SetNullRow(Node& node) {
  std::vector<TSourceTable*> tables;
  TablesOf(node, tables);
  for (TSourceTable* table : tables) table->NullRow = true;
}

// The copy of the condition for the target's filter: every column of another table becomes a
// constant with that column's current value, which values collects.
void FoldOuterColumns(TExpToken& original, TExpToken& copy, const TSourceTable& target,
                      std::vector<std::unique_ptr<TExpToken>>& values) {
  // Walks the original and its copy in step. The values are read through the original, whose
  // columns are still intact, and written into the copy. An explicit stack keeps long AND or OR
  // chains from deepening the call stack.
  std::vector<std::pair<TExpToken*, TExpToken*>> pending{{&original, &copy}};
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    if (from->Kind == kKindColumn && from->SourceTable != nullptr &&
        from->SourceTable != &target) {
      from->SourceTable->ReadColumn(*from);
      to->AssignValue(*from);
      // The node becomes a constant in place. For "Orders.CustNo = Customers.CustNo" with Orders
      // as target and a customer numbered 7, the copy reads "Orders.CustNo = 7".
      to->Kind = kKindConstant;
      to->ColumnName.clear();
      to->TableQualifier.clear();
      auto value = std::make_unique<TExpToken>();
      value->Kind = kKindConstant;
      value->AssignValue(*from);
      values.push_back(std::move(value));
      continue;
    }
    if (from->Left != nullptr && to->Left != nullptr) pending.push_back({from->Left.get(), to->Left.get()});
    if (from->Right != nullptr && to->Right != nullptr) {
      pending.push_back({from->Right.get(), to->Right.get()});
    }
    for (std::int32_t i = 0; i < from->ArgumentCount(); ++i) {
      TExpToken* a = from->GetArgument(i);
      TExpToken* b = to->GetArgument(i);
      if (a != nullptr && b != nullptr) pending.push_back({a, b});
    }
  }
}

// Both lists come from the same conditions walked in the same order, so comparing them position by
// position is enough.
bool SameValues(const std::vector<std::unique_ptr<TExpToken>>& a,
                const std::vector<std::unique_ptr<TExpToken>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!a[i]->IsSame(*b[i])) return false;
  }
  return true;
}

bool Contains(const std::vector<TSourceTable*>& tables, const TSourceTable* table) {
  return std::ranges::find(tables, table) != tables.end();
}

}  // namespace

TJoinPlan::TJoinPlan(TDataQuery& query) : query_(query) {}
TJoinPlan::~TJoinPlan() = default;

// Takes ownership of the tree and cuts it at its top-level ANDs; an OR stays whole as one
// conjunct. A null tree adds nothing, which covers a query without WHERE. Each piece records the
// tables its columns read and whether it holds an IN with a sub-query, the two facts Prepare sorts
// by.
void TJoinPlan::SplitConjuncts(std::unique_ptr<TExpToken> tree, std::vector<Conjunct>& into) {
  std::vector<std::unique_ptr<TExpToken>> pending;
  pending.push_back(std::move(tree));
  while (!pending.empty()) {
    std::unique_ptr<TExpToken> node = std::move(pending.back());
    pending.pop_back();
    if (node == nullptr) continue;
    if (node->Kind == kKindBinary && node->Code == kCodeAnd) {
      // The right side is pushed first so that the left comes off the stack first: "a AND (b AND
      // c)" yields a, b, c as written.
      pending.push_back(std::move(node->Right));
      pending.push_back(std::move(node->Left));
      continue;
    }
    Conjunct conjunct;
    std::vector<const TExpToken*> walk{node.get()};
    while (!walk.empty()) {
      const TExpToken* part = walk.back();
      walk.pop_back();
      if (part->Kind == kKindList &&
          (part->Code == kCodeInSelect || part->Code == kCodeNotInSelect)) {
        conjunct.sub_query = true;
      }
      if (part->Kind == kKindColumn && part->SourceTable != nullptr &&
          !Contains(conjunct.tables, part->SourceTable)) {
        conjunct.tables.push_back(part->SourceTable);
      }
      for (const TExpToken* operand : {part->Left.get(), part->Right.get()}) {
        if (operand != nullptr) walk.push_back(operand);
      }
      for (const auto& argument : part->Arguments) {
        if (argument != nullptr) walk.push_back(argument.get());
      }
    }
    conjunct.tree = std::move(node);
    into.push_back(std::move(conjunct));
  }
}

// Sorts the conditions into four lists: per-table filters, join conditions between tables,
// conditions tested on finished rows, and whole JOIN conditions when there is an outer join. The
// clause check has to come first because it reads Where and the join conditions, which are moved
// out of the query below. A second call would find them gone.
void TJoinPlan::Prepare() {
  CheckJoinClauses(query_);
  std::vector<TSourceTable*> nullable;
  std::vector<TSourceTable*> declared = DeclaredTables(query_);
  std::vector<Conjunct> pool;
  for (const auto& join : query_.JoinExpressions) {
    // This needs its own pass: a LEFT JOIN written last also decides how the conditions of earlier
    // INNER JOINs are kept.
    if (join->JoinKind == kJoinLeftOuter || join->JoinKind == kJoinRightOuter) outer_joins_ = true;
  }
  for (const auto& join : query_.JoinExpressions) {
    // Collects the tables that an outer join may fill with NULLs: the joined table of a LEFT OUTER
    // JOIN, and each table declared before the joined one of a RIGHT OUTER JOIN.
    if (join->JoinKind == kJoinLeftOuter) nullable.push_back(join->Table);
    if (join->JoinKind == kJoinRightOuter) {
      for (TSourceTable* table : declared) {
        if (table->TableNumber < join->Table->TableNumber) nullable.push_back(table);
      }
    }
    if (outer_joins_) {
      // With an outer join present a JOIN condition stays whole and tied to its table, because it
      // decides which rows match and not which rows remain. Splitting it into the WHERE pool would
      // lose that difference.
      outer_conditions_.emplace_back(join->Table, std::move(join->Condition));
    } else {
      SplitConjuncts(std::move(join->Condition), pool);
    }
  }
  SplitConjuncts(std::move(query_.Where), pool);
  for (Conjunct& conjunct : pool) {
    const bool touches_nullable = std::ranges::any_of(
        conjunct.tables, [&](TSourceTable* table) { return Contains(nullable, table); });
    // A condition on a nullable table must wait for the joined row. If "B.x = 1" filtered B before
    // "A LEFT JOIN B", an A row whose only B row has x = 2 would appear with NULLs instead of
    // being dropped.
    if (conjunct.sub_query || conjunct.tables.empty() || touches_nullable) {
      scan_.push_back(std::move(conjunct));
    } else if (conjunct.tables.size() == 1) {
      table_conditions_.push_back(std::move(conjunct));
    } else if (!outer_joins_) {
      cross_.push_back(std::move(conjunct));
    } else {
      // Several tables with an outer join elsewhere: the declared tree takes no WHERE conditions,
      // so this one is tested on the finished row.
      scan_.push_back(std::move(conjunct));
    }
  }
}

// Verifies the conditions again where they now live, since the query no longer holds them after
// Prepare.
void TJoinPlan::VerifyConditions() {
  for (const std::vector<Conjunct>* list : {&table_conditions_, &cross_, &scan_}) {
    for (const Conjunct& conjunct : *list) query_.VerifyCondition(*conjunct.tree);
  }
  for (const auto& [table, condition] : outer_conditions_) {
    if (condition != nullptr) query_.VerifyCondition(*condition);
  }
}

// The pointers remain owned by table_conditions_. Looking at the first table is enough because
// Prepare puts only single-table conjuncts in that list.
std::vector<const TExpToken*> TJoinPlan::TableConditions(const TSourceTable& table) const {
  std::vector<const TExpToken*> conditions;
  for (const Conjunct& conjunct : table_conditions_) {
    if (conjunct.tables.front() == &table) conditions.push_back(conjunct.tree.get());
  }
  return conditions;
}

// Readies a run. Old join filters are taken off the nodes before the tree is dropped, and the
// table filters are set before the new tree is built, because the join order is chosen by filtered
// row counts. With keep_driver the tables stay in declared order.
void TJoinPlan::Start(bool keep_driver) {
  // One table joined to nothing: the tree the last run built is that table alone again.
  const bool same_single_table = !outer_joins_ && cross_.empty() &&
                                 query_.SourceTables.size() == 1 && root_ != nullptr &&
                                 root_->table == query_.SourceTables.front().get();
  std::vector<KeptJoinFilter> kept = TakeJoinFilters();
  if (!same_single_table) root_.reset();
  for (const auto& table : query_.SourceTables) {
    const std::vector<const TExpToken*> conditions = TableConditions(*table);
    const auto join = std::ranges::find(kept, table.get(), &KeptJoinFilter::table);
    const bool keeps = table->SetTableFilters(conditions, join != kept.end() ? join->filter : nullptr);
    if (join != kept.end() && !keeps) join->filter = nullptr;  // gone with the others
  }
  if (same_single_table) {
    order_.assign(1, root_->table);
    return;
  }
  root_ = outer_joins_ ? BuildDeclaredTree() : BuildOrderedTree(keep_driver);
  // Must precede RestoreJoinFilters, which recognises a join by its attached conditions.
  if (!outer_joins_) AttachCrossConjuncts(*root_);
  RestoreJoinFilters(kept);
  order_.clear();
  TablesOf(*root_, order_);
}

namespace {

// Nothing in the condition differs between runs but the outer tables' columns, whose values the
// join compares: no function, no bound value, no sub-query.
bool SameForSameOuterValues(const TExpToken& condition) {
  return !ContainsNodeWhere(&condition, [](const TExpToken& node) {
    switch (node.Kind) {
      case kKindFunction:
      case kKindOldConstant: return true;
      case kKindConstant: return node.SourceExpression != nullptr;
      case kKindList: return node.Code == kCodeInSelect || node.Code == kCodeNotInSelect;
      default: return false;
    }
  });
}

void CollectJoinNodes(Node& node, std::vector<Node*>& joins) {
  // Only a join with conditions and a single table on its right side is collected, as only such a
  // join gets a join filter.
  if (node.table != nullptr) return;
  if (node.right->table != nullptr && !node.conditions.empty()) joins.push_back(&node);
  CollectJoinNodes(*node.left, joins);
  CollectJoinNodes(*node.right, joins);
}

}  // namespace

// Gives one entry per join filter of the last run. An entry with a null filter means the filter
// may not be reused, and Start then passes no filter to keep for that table.
std::vector<TJoinPlan::KeptJoinFilter> TJoinPlan::TakeJoinFilters() {
  std::vector<KeptJoinFilter> kept;
  if (root_ == nullptr) return kept;
  std::vector<Node*> joins;
  CollectJoinNodes(*root_, joins);
  // Once the statement has parameters no join filter is reused, since a changed parameter would
  // not show in the stored outer values.
  const bool bound = !query_.Statement->Params.empty();
  for (Node* node : joins) {
    if (node->filter == nullptr) continue;
    const bool same = !bound && std::ranges::all_of(node->conditions, [](const TExpToken* c) {
      return SameForSameOuterValues(*c);
    });
    kept.push_back({node->right->table, node->conditions, same ? node->filter : nullptr,
                    std::move(node->outer_values)});
  }
  return kept;
}

// Hands each surviving filter to the join with the same table and the same condition pointers in
// the same order. A changed join order can leave a filter without such a join; it is dropped at
// the end, as it would otherwise go on restricting its table.
void TJoinPlan::RestoreJoinFilters(std::vector<KeptJoinFilter>& kept) {
  if (kept.empty()) return;
  std::vector<Node*> joins;
  CollectJoinNodes(*root_, joins);
  for (Node* node : joins) {
    for (KeptJoinFilter& entry : kept) {
      if (entry.filter == nullptr || entry.table != node->right->table ||
          entry.conditions != node->conditions) {
        continue;
      }
      // Emptying the entry marks it as used, so the loop below does not drop a filter that a node
      // now holds.
      node->filter = std::exchange(entry.filter, nullptr);
      node->outer_values = std::move(entry.outer_values);
      break;
    }
  }
  for (KeptJoinFilter& entry : kept) {
    if (entry.filter != nullptr) TCursorFilters::Of(*entry.table->Cursor).DropFilter(entry.filter);
  }
}

// Puts the table and scan conditions together on the first source table's cursor and sets order_
// but not root_. Driver, Last and Prior can be used afterwards, while First, Next and ForEachRow
// need the tree that Start builds.
void TJoinPlan::StartLive() {
  TSourceTable& table = *query_.SourceTables.front();
  // A live result navigates its source cursor: filters reposition it and keep its key list.
  if (table.Cursor != nullptr && table.Cursor->FilterHooks() != nullptr) {
    TCursorFilters::Of(*table.Cursor).DeferKeyList = false;
    TCursorFilters::Of(*table.Cursor).TestWhileWalking = false;
  }
  std::vector<const TExpToken*> conditions;
  for (const std::vector<Conjunct>* list : {&table_conditions_, &scan_}) {
    for (const Conjunct& conjunct : *list) conditions.push_back(conjunct.tree.get());
  }
  table.SetTableFilters(conditions);
  order_ = {&table};
}

// Used when there is an outer join, where changing the order could change the result. Each table
// joins everything declared before it, and its whole JOIN condition sits on that node.
std::unique_ptr<Node> TJoinPlan::BuildDeclaredTree() {
  std::vector<TSourceTable*> declared = DeclaredTables(query_);
  auto leaf = [](TSourceTable* table) {
    auto node = std::make_unique<Node>();
    node->table = table;
    return node;
  };
  std::unique_ptr<Node> root = leaf(declared.front());
  for (std::size_t i = 1; i < declared.size(); ++i) {
    TSourceTable* table = declared[i];
    const TJoinExpression* join = nullptr;
    for (const auto& expression : query_.JoinExpressions) {
      if (expression->Table == table) join = expression.get();
    }
    TExpToken* condition = nullptr;
    for (auto& [target, tree] : outer_conditions_) {
      if (target == table) condition = tree.get();
    }
    auto node = std::make_unique<Node>();
    if (join != nullptr && join->JoinKind == kJoinRightOuter) {
      // A RIGHT OUTER JOIN is turned into a LEFT one by swapping sides, so the walk knows only one
      // outer kind. "A LEFT JOIN B RIGHT JOIN C" becomes C on the left, with the join of A and B
      // as its right side.
      node->left = leaf(table);
      node->right = std::move(root);
      node->kind = kJoinLeftOuter;
    } else {
      node->left = std::move(root);
      node->right = leaf(table);
      node->kind = join != nullptr ? join->JoinKind : kJoinCartesian;
    }
    if (condition != nullptr) node->conditions.push_back(condition);
    root = std::move(node);
  }
  return root;
}

// Picks the tables greedily: the smallest first, then repeatedly the smallest one a condition
// links to those already placed. With A 1000 rows, B 10 and C 50, and conditions A-B and A-C, the
// order is B, A, C: C is smaller than A but has no link until A is placed. Equal counts keep the
// declared order.
std::unique_ptr<Node> TJoinPlan::BuildOrderedTree(bool keep_driver) {
  std::vector<TSourceTable*> remaining = DeclaredTables(query_);
  const std::vector<TSourceTable*> declared = remaining;
  std::vector<TSourceTable*> order;
  const bool optimize = !keep_driver && !query_.NoJoinOptimize && remaining.size() > 1;
  std::vector<std::int32_t> counts;
  if (optimize) {
    for (TSourceTable* table : remaining) counts.push_back(table->FilteredRowCount());
  }
  // Counts are looked up by declared position because remaining shrinks as tables are placed.
  const auto count_of = [&](TSourceTable* table) {
    const auto at = std::ranges::find(declared, table) - declared.begin();
    return counts[static_cast<std::size_t>(at)];
  };
  while (!remaining.empty()) {
    // Stays the choice when no table is linked or no optimizing is wanted: the first remaining
    // table in declared order.
    auto pick = remaining.begin();
    if (optimize && !order.empty()) {
      // Next: a table linked to the tables placed so far, the smallest first.
      auto linked = remaining.end();
      for (auto it = remaining.begin(); it != remaining.end(); ++it) {
        const bool joins = std::ranges::any_of(cross_, [&](const Conjunct& conjunct) {
          return Contains(conjunct.tables, *it) &&
                 std::ranges::all_of(conjunct.tables, [&](TSourceTable* table) {
                   return table == *it || Contains(order, table);
                 });
        });
        if (joins && (linked == remaining.end() || count_of(*it) < count_of(*linked))) linked = it;
      }
      if (linked != remaining.end()) pick = linked;
    } else if (optimize) {
      pick = std::ranges::min_element(remaining, {}, count_of);
    }
    order.push_back(*pick);
    remaining.erase(pick);
  }
  reordered_ = order != declared;
  declared_description_.clear();
  if (reordered_ && query_.PlanRequested()) {
    // The plan text shows the declared order too, so a throwaway tree is built and described; only
    // its text outlives this block.
    std::unique_ptr<Node> as_declared = ChainTree(declared);
    AttachCrossConjuncts(*as_declared);
    declared_description_ = DescribeJoins(*as_declared);
  }
  return ChainTree(order);
}

// Builds a left-deep chain, so each join has a single table on its right. Every join starts as
// cartesian and becomes an inner join when AttachCrossConjuncts gives it a condition.
std::unique_ptr<TJoinPlan::Node> TJoinPlan::ChainTree(const std::vector<TSourceTable*>& order) {
  auto root = std::make_unique<Node>();
  root->table = order.front();
  for (std::size_t i = 1; i < order.size(); ++i) {
    auto node = std::make_unique<Node>();
    node->left = std::move(root);
    node->right = std::make_unique<Node>();
    node->right->table = order[i];
    node->kind = kJoinCartesian;
    root = std::move(node);
  }
  return root;
}

// Hangs each cross-table condition on the join where the last of its tables comes in, the first
// point at which its other columns have a current row. In the order B, A, C a condition on A and C
// goes to the join that adds C.
void TJoinPlan::AttachCrossConjuncts(Node& root) {
  std::vector<TSourceTable*> order;
  TablesOf(root, order);
  for (Conjunct& conjunct : cross_) {
    // The table entered last among the conjunct's tables takes it as its join filter.
    TSourceTable* last = nullptr;
    for (TSourceTable* table : order) {
      if (Contains(conjunct.tables, table)) last = table;
    }
    // Going down the left side reaches every join, as the trees passed here are left-deep chains.
    for (Node* node = &root; node != nullptr && node->table == nullptr; node = node->left.get()) {
      if (node->right->table == last) {
        node->conditions.push_back(conjunct.tree.get());
        node->kind = kJoinInner;
        break;
      }
    }
  }
}

namespace {

// Declared ahead because the two steps, MatchRight and Settle call one another down the tree.
bool StepFirst(Node& node, TDataQuery& query);
bool StepNext(Node& node, TDataQuery& query);

// Holds for a node without conditions, so a cartesian join accepts every pair of rows.
bool ConditionsHold(Node& node, TDataQuery& query) {
  return std::ranges::all_of(node.conditions,
                             [&](TExpToken* condition) { return query.ConditionHolds(*condition); });
}

// Makes the right table's filter for the current left row: all conditions are copied, the other
// tables' columns replaced by their values, and the copies joined into one tree. The left side
// must already stand on a row.
void RebuildJoinFilter(Node& node) {
  TSourceTable& target = *node.right->table;
  std::vector<std::unique_ptr<TExpToken>> values;
  std::unique_ptr<TExpToken> folded;
  for (TExpToken* condition : node.conditions) {
    std::unique_ptr<TExpToken> copy = CopyExpressionTree(condition);
    FoldOuterColumns(*condition, *copy, target, values);
    AddConjunct(folded, std::move(copy));
  }
  // Left rows with equal join values share one filter. If two orders in a row have customer 7, the
  // second reuses the filter built for the first.
  if (node.filter != nullptr && SameValues(values, node.outer_values)) return;
  if (node.filter != nullptr) {
    // The new filter's activation builds the view's key list: none for the view in between.
    TCursorFilters& filters = TCursorFilters::Of(*target.Cursor);
    const TFilterFlagScope deferred(filters.DeferKeyList);
    filters.DropFilter(node.filter);
    node.filter = nullptr;
  }
  // The values are stored with the filter they belong to; the next probe compares against them.
  node.outer_values = std::move(values);
  node.filter = &target.AddJoinFilter(std::move(folded));
}

// The join's lines of the join execution section, once per execution.
void WriteJoinFilterPlan(Node& node, TDataQuery& query) {
  if (node.plan_written || node.filter == nullptr || !query.PlanRequested()) return;
  // Set on the node, so a plan line appears once per tree however many times the filter is
  // rebuilt.
  node.plan_written = true;
  static const char* const kLevels[] = {"UN-OPTIMIZED", "PARTIALLY-OPTIMIZED", "OPTIMIZED"};
  std::string text;
  for (std::size_t i = 0; i < node.conditions.size(); ++i) {
    std::string condition;
    ExpressionToText(node.conditions[i], condition);
    text += (i > 0 ? " AND " : "") + condition;
  }
  query.AddPlanLine("The expression:");
  query.AddPlanLine("");
  query.AddPlanLine(text);
  query.AddPlanLine("");
  // The level is capped at 2 to stay within the three labels.
  query.AddPlanLine("is " + std::string(kLevels[std::min<std::uint8_t>(node.filter->Level(), 2)]));
  query.AddPlanLine("");
}

// Finds the first or next right row for the current left row. With one table on the right and
// conditions on the node, the join filter already limits the rows and nothing more is tested.
// Otherwise, as with the swapped side of a RIGHT OUTER JOIN, the right side is walked and the
// conditions are tested on each row.
bool MatchRight(Node& node, TDataQuery& query, bool first) {
  if (node.right->table != nullptr && !node.conditions.empty()) {
    // The filter is made only at the first probe for a left row, since the following rows belong
    // to the same left values.
    if (first) {
      RebuildJoinFilter(node);
      WriteJoinFilterPlan(node, query);
    }
    return first ? StepFirst(*node.right, query) : StepNext(*node.right, query);
  }
  bool found = first ? StepFirst(*node.right, query) : StepNext(*node.right, query);
  while (found && !ConditionsHold(node, query)) found = StepNext(*node.right, query);
  return found;
}

// Requires the left side to stand on a row. Moves it forward until a right row matches, and
// returns false once the left side runs out. A LEFT OUTER JOIN never skips a left row: without a
// match it gives that row once, with the right tables set to NULL rows.
bool Settle(Node& node, TDataQuery& query) {
  for (;;) {
    if (MatchRight(node, query, true)) {
      node.right_null = false;
      return true;
    }
    if (node.kind == kJoinLeftOuter) {
      SetNullRow(*node.right);
      node.right_null = true;
      return true;
    }
    if (!StepNext(*node.left, query)) return false;
  }
}

// An empty left side ends the join at once, without the right side being touched.
bool StepFirst(Node& node, TDataQuery& query) {
  if (node.table != nullptr) return node.table->FirstRow();
  if (!StepFirst(*node.left, query)) return false;
  return Settle(node, query);
}

// Advances the innermost side first, like the inner loop of a nested loop. After a NULL row the
// right side is not asked again, because it had no match for this left row; the left side moves on
// instead.
bool StepNext(Node& node, TDataQuery& query) {
  if (node.table != nullptr) return node.table->NextRow();
  if (!node.right_null && MatchRight(node, query, false)) return true;
  if (!StepNext(*node.left, query)) return false;
  return Settle(node, query);
}

}  // namespace

// Tests the conditions that had to wait for a complete row, including those on tables an outer
// join may fill with NULLs. An empty list lets every row pass.
bool TJoinPlan::ScanHolds() {
  return std::ranges::all_of(scan_, [&](Conjunct& conjunct) {
    return query_.ConditionHolds(*conjunct.tree);
  });
}

// Stands on the first combination that also passes the scan conditions. Start must have built the
// tree.
bool TJoinPlan::First() {
  bool found = StepFirst(*root_, query_);
  while (found && !ScanHolds()) found = StepNext(*root_, query_);
  return found;
}

bool TJoinPlan::Next() {
  bool found = StepNext(*root_, query_);
  while (found && !ScanHolds()) found = StepNext(*root_, query_);
  return found;
}

// Gives every passing row to take until it returns false. The rows and their order are those of
// First and Next, but where the last join is an inner or cartesian one onto a single table, that
// table's rows are run through in bulk.
void TJoinPlan::ForEachRow(const std::function<bool()>& take) {
  Node& root = *root_;
  // A lone table, an outer join at the top or a joined right side goes row by row through First
  // and Next, which handle the NULL rows.
  if (root.table != nullptr || root.right->table == nullptr ||
      (root.kind != kJoinInner && root.kind != kJoinCartesian)) {
    for (bool found = First(); found; found = Next()) {
      if (!take()) return;
    }
    return;
  }
  // As Settle and StepNext walk it: the inner rows that match each outer combination, the join
  // filter (if any) made for that combination; a leaf needs no conditions tested beside it.
  TSourceTable& inner = *root.right->table;
  // A row that fails the scan conditions answers true, meaning go on; only take itself can end the
  // walk.
  const auto take_passing = [&] { return !ScanHolds() || take(); };
  // Without per-row conditions the inner rows go to take itself: one call a row, not two.
  const std::function<bool()> passing = take_passing;
  const std::function<bool()>& inner_take = scan_.empty() ? take : passing;
  for (bool outer = StepFirst(*root.left, query_); outer; outer = StepNext(*root.left, query_)) {
    // No inner row for this outer combination: an inner join gives nothing, so the next
    // combination is tried.
    if (!MatchRight(root, query_, true)) continue;
    root.right_null = false;
    // MatchRight already stands on the first inner row, so that row is offered here and
    // TakeNextRows continues after it. A false from either ends the whole walk, not just the inner
    // loop.
    if (!take_passing() || !inner.TakeNextRows(inner_take)) return;
  }
}

// Last and Prior move the driver table alone and test the scan conditions, without entering the
// join tree. They suit a plan of one table, such as the one StartLive sets up.
bool TJoinPlan::Last() {
  bool found = Driver().LastRow();
  while (found && !ScanHolds()) found = Driver().PriorRow();
  return found;
}

bool TJoinPlan::Prior() {
  bool found = Driver().PriorRow();
  while (found && !ScanHolds()) found = Driver().PriorRow();
  return found;
}

// Valid after Start or StartLive, which fill order_.
TSourceTable& TJoinPlan::Driver() const { return *order_.front(); }

// Tells the driver from the query's joins alone, without a built tree. With several RIGHT OUTER
// JOINs the last declared one wins, since each puts its table to the left of all before it.
TSourceTable& TJoinPlan::DeclaredDriver(const TDataQuery& query) {
  // As BuildDeclaredTree puts them: a table a RIGHT OUTER JOIN brings in becomes the leftmost.
  const std::vector<TSourceTable*> declared = DeclaredTables(query);
  TSourceTable* driver = declared.front();
  for (std::size_t i = 1; i < declared.size(); ++i) {
    for (const auto& join : query.JoinExpressions) {
      if (join->Table == declared[i] && join->JoinKind == kJoinRightOuter) driver = declared[i];
    }
  }
  return *driver;
}

// Puts the joins into words, from the driver outwards, for any tree passed in, including the
// temporary one for the declared order.
std::string TJoinPlan::DescribeJoins(const Node& root) {
  const auto name = [](const TSourceTable* table) {
    return table->TableName + " table (" + table->CorrelationName + ")";
  };
  std::vector<TSourceTable*> order;
  TablesOf(root, order);
  std::string text = "The driver table is the " + name(order.front());
  std::vector<const Node*> pending;
  for (const Node* node = &root; node != nullptr && node->table == nullptr;
       node = node->left.get()) {
    // The walk starts at the top join, which runs last, so each node is put in front to get the
    // joins in the order they are entered.
    pending.insert(pending.begin(), node);
  }
  for (const Node* node : pending) {
    std::vector<TSourceTable*> left;
    TablesOf(*node->left, left);
    std::vector<TSourceTable*> right;
    TablesOf(*node->right, right);
    // Names the table entered just before as the partner, which need not be the one the condition
    // mentions.
    text += "\r\n\r\nThe " + name(left.back()) + " is joined to the " + name(right.front());
    if (node->conditions.empty()) {
      text += " with a CARTESIAN JOIN";
      continue;
    }
    text += node->kind == kJoinLeftOuter ? " with the LEFT OUTER JOIN expression:\r\n\r\n"
                                         : " with the INNER JOIN expression:\r\n\r\n";
    for (std::size_t i = 0; i < node->conditions.size(); ++i) {
      std::string condition;
      ExpressionToText(node->conditions[i], condition);
      text += (i > 0 ? " AND " : "") + condition;
    }
  }
  return text;
}

// Writes the filter, join order, scan and join sections, each only where it applies. It reads the
// filters and order_ left by Start, so it belongs after it.
void TJoinPlan::WritePlan() {
  if (!query_.PlanRequested()) return;
  if (!table_conditions_.empty()) {
    query_.AddPlanLine("WHERE Clause Execution");
    query_.AddPlanLine("----------------------");
    query_.AddPlanLine("");
    for (const Conjunct& conjunct : table_conditions_) {
      TSourceTable& table = *conjunct.tables.front();
      std::string text;
      ExpressionToText(conjunct.tree.get(), text);
      const TFilter* filter = nullptr;
      TCursorFilters& filters = TCursorFilters::Of(*table.Cursor);
      for (std::int32_t i = 0; i < filters.FilterCount(); ++i) {
        // Several filters may sit on the cursor; the last one with an empty text is used for the
        // level and the estimates. If there is none, the level stays 0.
        if (filters.FilterAt(i).Text().empty()) filter = &filters.FilterAt(i);
      }
      static const char* const kLevels[] = {"UN-OPTIMIZED", "PARTIALLY-OPTIMIZED", "OPTIMIZED"};
      const std::uint8_t level = filter != nullptr ? filter->Level() : 0;
      query_.AddPlanLine("The expression:");
      query_.AddPlanLine("");
      query_.AddPlanLine(text);
      query_.AddPlanLine("");
      if (level == 0 && order_.size() == 1) {
        // Without joins an unoptimized condition is a test of every row.
        query_.AddPlanLine("is UN-OPTIMIZED and will be applied to each candidate row in the " +
                           table.TableName + " table (" + table.CorrelationName +
                           ") as the result set is generated");
      } else if (filter != nullptr && filter->Tree() != nullptr) {
        // The optimizer's estimates for the whole condition: the rows or index keys it reads
        // and what reading them costs.
        const TExpToken& tree = *filter->Tree();
        // The estimates are for the filter's whole tree, so two conditions on one table show the
        // same figures.
        query_.AddPlanLine(std::string(filter->Reordered() ? "has been rewritten and is " : "is ") +
                           kLevels[level] + ", covers " + std::to_string(tree.RowEstimate) +
                           " rows or index keys, costs " + std::to_string(tree.CostEstimate) +
                           " bytes, and will be applied to the " + table.TableName + " table (" +
                           table.CorrelationName + ") before any joins");
      } else {
        query_.AddPlanLine("is " + std::string(kLevels[level]) + " and will be applied to the " +
                           table.TableName + " table (" + table.CorrelationName +
                           ") before any joins");
      }
      query_.AddPlanLine("");
    }
  }
  if (order_.size() > 1) {
    query_.AddPlanLine("Join Ordering");
    query_.AddPlanLine("-------------");
    query_.AddPlanLine("");
    // The declared order is printed first; after a reordering it comes from the text saved while
    // ordering, because the current tree no longer has that shape.
    query_.AddPlanLine(reordered_ && !declared_description_.empty() ? declared_description_
                                                                    : DescribeJoins());
    query_.AddPlanLine("");
    if (!query_.NoJoinOptimize) {
      query_.AddPlanLine("Optimizer will attempt to re-order the joins to a more optimal order");
      query_.AddPlanLine(
          "Use the NOJOINOPTIMIZE clause at the end of the SQL statement to force the optimizer "
          "to leave the joins in their declared order");
      query_.AddPlanLine("");
    }
    if (query_.NoJoinOptimize) {
      query_.AddPlanLine(
          "The joins have not been attempted to be optimized due to the inclusion of the "
          "NOJOINOPTIMIZE clause");
    } else if (reordered_) {
      query_.AddPlanLine("Optimized Join Ordering");
      query_.AddPlanLine("-----------------------");
      query_.AddPlanLine("");
      query_.AddPlanLine(DescribeJoins());
    } else {
      query_.AddPlanLine(
          "The joins are already in optimal order and cannot be optimized any further");
    }
    query_.AddPlanLine("");
  }
  // These are the conditions ScanHolds tests on each joined row, so no filter level is looked up
  // for them.
  if (!scan_.empty()) {
    query_.AddPlanLine("Scan Expression Execution");
    query_.AddPlanLine("-------------------------");
    query_.AddPlanLine("");
    for (const Conjunct& conjunct : scan_) {
      std::string text;
      ExpressionToText(conjunct.tree.get(), text);
      query_.AddPlanLine("The expression:");
      query_.AddPlanLine("");
      query_.AddPlanLine(text);
      query_.AddPlanLine("");
      query_.AddPlanLine(
          "is UN-OPTIMIZED and will be applied to each candidate row in the result set as the "
          "result set is generated");
      query_.AddPlanLine("");
    }
  }
  // Only a SELECT over more than one table gets this section; a joined UPDATE or DELETE ends its
  // plan with the sections above.
  if (order_.size() > 1 && query_.StatementType == kStatementSelect) {
    query_.AddPlanLine("Join Execution");
    query_.AddPlanLine("--------------");
    query_.AddPlanLine("");
    if (query_.JoinOptimizeCosts) {
      query_.AddPlanLine("Costs ARE being taken into account when executing this join");
      query_.AddPlanLine(
          "Remove the JOINOPTIMIZECOSTS clause at the end of the SQL statement to force the "
          "optimizer to stop considering costs when optimizing this join");
    } else {
      query_.AddPlanLine("Costs ARE NOT being taken into account when executing this join");
      query_.AddPlanLine(
          "Use the JOINOPTIMIZECOSTS clause at the end of the SQL statement to force the "
          "optimizer to consider costs when optimizing this join");
    }
    query_.AddPlanLine("");
  }
}

}  // namespace dbe
