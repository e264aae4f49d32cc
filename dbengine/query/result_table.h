// TResultTable: the table a canned SELECT fills (its columns, primary index and file settings,
// created as a temporary table of the session's private folder, or as the permanent INTO table) and the field definitions a
// live result gives its source cursor. Only its statement sees the result table, so its writes
// keep nothing to roll back with: a generation that fails empties it instead.
#pragma once

#include <functional>
#include <string>

namespace dbe {

class TDataDirectory;
class TDataQuery;

class TResultTable {
 public:
  explicit TResultTable(TDataQuery& query) : query_(query) {}
  // Creates the result table and opens the query's result cursor on it.
  void Create();
  // Runs the generation of the result's rows; when it fails, the result is left empty.
  void Fill(const std::function<void()>& generate);
  void DefineLiveColumns();

 private:
  // The folder the result table goes in; a directory opened here is the query's to close.
  TDataDirectory& OpenResultDirectory();

  TDataQuery& query_;
  std::string into_table_name_;  // the INTO table's name without folder and extension
};

}  // namespace dbe
