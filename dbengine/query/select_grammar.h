// The SELECT grammar: select list, INTO, FROM, WHERE, GROUP BY, HAVING, ORDER BY, the trailing
// clauses and the set operations, read into a TDataQuery.
#pragma once

namespace dbe {

class TDataQuery;
class TExpressionParser;

class TSelectGrammar {
 public:
  explicit TSelectGrammar(TDataQuery& query);
  // From the token after SELECT.
  void ParseSelect();

 private:
  void ParseSelectItem();
  void ParseInto();
  void ParseGroupBy();
  void ParseHaving();
  void ParseOrderBy();
  void AddImplicitOrderBy();
  void ParseSetOperations();

  TDataQuery& query_;
  TExpressionParser& parser_;
};

}  // namespace dbe
