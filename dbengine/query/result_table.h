// TResultTable: the table a canned SELECT fills (its columns, primary index and file settings,
// created as a temporary table of the session's private folder) and the field definitions a
// live result gives its source cursor.
#pragma once

namespace dbe {

class TDataQuery;

class TResultTable {
 public:
  explicit TResultTable(TDataQuery& query) : query_(query) {}
  // Creates the result table and opens the query's result cursor on it.
  void Create();
  void DefineLiveColumns();

 private:
  TDataQuery& query_;
};

}  // namespace dbe
