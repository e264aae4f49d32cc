// The shared state of one table inside an open database directory: what every cursor of the
// session on that table has in common. This declaration carries what the buffered files ask of
// their table: its names for messages, whether it takes part in a transaction, and whether any
// of its files has been written since it was opened.
// Used from one thread at a time, as its directory.
#pragma once

#include <cstddef>
#include <string>

namespace dbe {

class TDataDirectory;

class TDataTable {
 public:
  // name: at most 60 characters are kept.
  TDataTable(TDataDirectory& directory, const std::string& name);
  TDataTable(const TDataTable&) = delete;
  TDataTable& operator=(const TDataTable&) = delete;

  static constexpr std::size_t kMaxNameLength = 60;

  TDataDirectory& Directory() const { return *directory_; }
  const std::string& Name() const { return name_; }
  // DisplayName, else Name: the name every message about the table carries.
  std::string GetTableName() const;
  // The directory's database name, else its path.
  std::string GetDatabaseName() const;

  std::string DisplayName;  // empty: Name
  bool InTransaction = false;  // takes part in the directory's transaction
  bool Written = false;        // a header or buffer was written since the files were opened

 private:
  TDataDirectory* directory_;
  std::string name_;
};

}  // namespace dbe
