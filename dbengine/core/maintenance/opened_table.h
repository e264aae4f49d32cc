// A table state that a backup opens for itself, released when the scope ends, also when an
// error passes.
#pragma once

#include <string>

#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_table.h"

namespace dbe {

class TOpenedTable {
 public:
  TOpenedTable(TDataDirectory& directory, const std::string& name)
      : directory_(directory),
        table_(directory.OpenTable(name, "", false, false, nullptr, nullptr, false, true)) {}
  ~TOpenedTable() {
    try {
      directory_.ReleaseTable(table_, false, false, nullptr, nullptr);
    } catch (...) {
      // The backup's own error, if any, is the one reported.
    }
  }
  TOpenedTable(const TOpenedTable&) = delete;
  TOpenedTable& operator=(const TOpenedTable&) = delete;

  TDataTable& Table() const { return table_; }

 private:
  TDataDirectory& directory_;
  TDataTable& table_;
};

}  // namespace dbe
