// A folder inside the database folder where a restore writes a backup's tables and checks them
// before they replace the live ones, so that a bad backup never touches the live tables.
// PutInPlace moves the tables' files in as one step: the live files go aside first and all of
// them come back when any move fails. The folder and whatever is left in it go with the object.
#pragma once

#include <string>
#include <vector>

namespace clipstore {

class RestoreStaging {
 public:
  // Makes the empty folder (a leftover of an interrupted restore is cleared first).
  explicit RestoreStaging(const std::string& database_folder);
  // Removes the folder; never throws.
  ~RestoreStaging();
  RestoreStaging(const RestoreStaging&) = delete;
  RestoreStaging& operator=(const RestoreStaging&) = delete;

  // Ends with a delimiter.
  const std::string& Folder() const { return folder_; }
  // Whether the folder holds the table's data file (the name's letter case ignored).
  bool HoldsTable(const std::string& table_name) const;
  // Replaces the tables' data, index and BLOB files in the database folder by those in this
  // folder; a file the live table has and the staged one lacks goes too. Throws
  // std::filesystem::filesystem_error after putting every live file back.
  void PutInPlace(const std::vector<std::string>& table_names);

 private:
  // The path of the staged file whose name equals the given one, letter case ignored; empty
  // when there is none.
  std::string FindStaged(const std::string& file_name) const;

  std::string database_folder_;
  std::string folder_;
};

}  // namespace clipstore
