// TJoinPlan: how a query walks its source rows. WHERE and ON conditions are split into
// conjuncts: a conjunct on one table becomes a filter of that table's cursor, one that links
// tables becomes the filter of the later table, recomputed from the earlier tables' current
// values for each of their rows (so an index on the key answers it), and the rest is evaluated
// per row combination. Tables are walked as nested loops over a join tree; an outer join's
// inner side without a match yields one row of NULLs. Inner joins start from the table with
// the fewest rows unless NOJOINOPTIMIZE was given.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbengine/sql/exp_token.h"

namespace dbe {

class TDataQuery;
class TFilter;
class TSourceTable;

class TJoinPlan {
 public:
  explicit TJoinPlan(TDataQuery& query);
  ~TJoinPlan();
  TJoinPlan(const TJoinPlan&) = delete;
  TJoinPlan& operator=(const TJoinPlan&) = delete;

  // Preparation: takes the WHERE and JOIN conditions (already verified) apart.
  void Prepare();
  // Type-checks the conditions again (their parameter markers got values).
  void VerifyConditions();
  // Execution: drops the filters of an earlier run, installs the single-table filters, orders
  // the tables and builds the tree. keep_driver leaves the first table first.
  void Start(bool keep_driver);
  // The conditions on the table alone, in the order Start makes them its filters.
  std::vector<const TExpToken*> TableConditions(const TSourceTable& table) const;
  // A live result: every condition becomes a filter of the one source table.
  void StartLive();
  // Row combinations that pass every condition; false when there are no more.
  bool First();
  bool Next();
  // Every row combination that passes, in First and Next's order, handed to take until it
  // returns false. The last table of an inner join gives its rows for each combination of the
  // others in one read (TSourceTable::TakeNextRows) instead of a step each.
  void ForEachRow(const std::function<bool()>& take);
  // The same backwards, for a plan of one table: the rows in its active index's reverse order.
  bool Last();
  bool Prior();
  // The conditions evaluated per row combination hold for the current rows.
  bool RowHolds() { return scan_.empty() || ScanHolds(); }
  // The driving table of the current order.
  TSourceTable& Driver() const;
  // The table the declared order starts from (before any reordering): the first table, or the
  // last one a RIGHT OUTER JOIN brings in, since that join is turned round to drive.
  static TSourceTable& DeclaredDriver(const TDataQuery& query);
  // A condition needs evaluation per row combination.
  bool HasScanExpression() const { return !scan_.empty(); }
  // Plan text pieces: the joins of the current order.
  std::string DescribeJoins() const { return DescribeJoins(*root_); }
  void WritePlan();

  struct Node;

 private:
  struct Conjunct {
    std::unique_ptr<TExpToken> tree;
    std::vector<TSourceTable*> tables;
    bool sub_query = false;
  };

  void SplitConjuncts(std::unique_ptr<TExpToken> tree, std::vector<Conjunct>& into);
  void Classify(Conjunct conjunct);
  std::unique_ptr<Node> BuildDeclaredTree();
  std::unique_ptr<Node> BuildOrderedTree(bool keep_driver);
  // The inner joins of the tables in this order, conditions not yet attached.
  static std::unique_ptr<Node> ChainTree(const std::vector<TSourceTable*>& order);
  static std::string DescribeJoins(const Node& root);
  void AttachCrossConjuncts(Node& root);
  bool ScanHolds();
  // A join filter of the last run, which a run on unchanged tables with the same outer values
  // takes over instead of building it again.
  struct KeptJoinFilter {
    TSourceTable* table = nullptr;
    std::vector<TExpToken*> conditions;
    TFilter* filter = nullptr;
    std::vector<std::unique_ptr<TExpToken>> outer_values;
  };
  // The last run's join filters whose conditions select the same rows for the same outer
  // values in every run.
  std::vector<KeptJoinFilter> TakeJoinFilters();
  // Hands each kept filter to the join of the new tree with its table and conditions; the
  // filters no join takes are dropped.
  void RestoreJoinFilters(std::vector<KeptJoinFilter>& kept);

  TDataQuery& query_;
  bool outer_joins_ = false;
  std::vector<Conjunct> table_conditions_;  // one table each
  std::vector<Conjunct> cross_;             // several tables, inner joins only
  std::vector<Conjunct> scan_;              // per row combination
  // ON conditions of outer joins stay with their join, by target table.
  std::vector<std::pair<TSourceTable*, std::unique_ptr<TExpToken>>> outer_conditions_;
  std::unique_ptr<Node> root_;
  std::vector<TSourceTable*> order_;
  bool reordered_ = false;
  // The joins in their declared order, as the plan shows them before the optimized order.
  std::string declared_description_;
};

}  // namespace dbe
