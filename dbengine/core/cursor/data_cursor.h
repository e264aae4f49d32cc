// A cursor on one table of a database directory. It registers with its directory when made and
// unregisters when freed; the directory closes it when the directory goes first. This far it
// opens and closes its table through the directory; navigation, record changes, field access
// and the rest of its operations come with the cursor's own layer.
// Used from one thread at a time, as its directory.
#pragma once

#include <string>

#include "dbengine/core/engine/directory_client.h"

namespace dbe {

class TDataDirectory;
class TDataTable;

class TDataCursor final : public TDirectoryClient {
 public:
  explicit TDataCursor(TDataDirectory& directory);
  // Closes (errors are not passed on from here) and unregisters.
  ~TDataCursor();

  // The directory's state of the table, opened counted with a reference. Nothing while open.
  void Open(const std::string& table_name, bool exclusive);
  // Releases the table through the directory; nothing while closed or after the directory
  // went.
  void Close();

  bool Active() const { return table_ != nullptr; }
  TDataTable* Table() const { return table_; }
  TDataDirectory* Directory() const { return directory_; }

 private:
  void CloseForDirectory() override { Close(); }
  void DetachDirectory() override;

  TDataDirectory* directory_;
  TDataTable* table_ = nullptr;
};

}  // namespace dbe
