// What the operations that rebuild a table through a second one share: the open table's
// definition, a fresh name for the second table, the carried BLOB file and the exchange of the
// files once the second table is complete.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dbengine/core/textindex/text_index_params.h"
#include "dbengine/core/engine/data_table.h"

namespace dbe {

class TDataCursor;
class TDataDirectory;

// The open table's settings, stored fields and index definitions (key sizes left to the
// table creation), and its text-index parameters.
struct TOpenTableDefinition {
  TTableDefinition Definition;
  TTextIndexParams TextParams;
  std::int32_t LastRecordID = 0;
};
TOpenTableDefinition DefinitionOfOpenTable(TDataCursor& cursor);

// Closes the cursor on every way out of an operation that opened it.
class TCloseOnExit {
 public:
  explicit TCloseOnExit(TDataCursor& cursor) : cursor_(cursor) {}
  ~TCloseOnExit();
  TCloseOnExit(const TCloseOnExit&) = delete;
  TCloseOnExit& operator=(const TCloseOnExit&) = delete;

 private:
  TDataCursor& cursor_;
};

// Removes a half-built table while a failure is on its way out. A cursor whose close failed
// (its last writes did not fit) leaves the table state counted open: it is discarded here.
void DeleteTableQuietly(TDataDirectory& directory, const std::string& table_name) noexcept;

// A table name with no data file in the directory yet; prefix says what made it.
std::string FreshTableName(TDataDirectory& directory, const std::string& prefix);

// The files of one table of a directory, by name and extension kind.
class TTableFiles {
 public:
  TTableFiles(TDataDirectory& directory, std::string table_name);

  std::string Data() const;
  std::string Index() const;
  std::string Blob() const;
  // The three files under the backup extensions, replacing older backups.
  void RenameToBackup() const;
  void Delete() const;
  // Removes what exists of the three files; used while a failure is on its way out.
  void DeleteQuietly() const noexcept;
  // Each existing file takes the other table's name (whose files must be gone).
  void MoveTo(const TTableFiles& target) const;

 private:
  std::string PathOf(const std::string& extension) const;

  TDataDirectory& directory_;
  std::string table_name_;
};

}  // namespace dbe
