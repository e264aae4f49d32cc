#include "dbengine/core/cursor/data_cursor.h"

#include <exception>

#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_table.h"

namespace dbe {

TDataCursor::TDataCursor(TDataDirectory& directory) : directory_(&directory) {
  directory_->AddCursor(this);
}

TDataCursor::~TDataCursor() {
  try {
    Close();
  } catch (const std::exception&) {
    // A destructor cannot report; the directory frees the table state when it goes.
  }
  if (directory_ != nullptr) directory_->RemoveCursor(this);
}

void TDataCursor::Open(const std::string& table_name, bool exclusive) {
  if (table_ != nullptr || directory_ == nullptr) return;
  table_ = &directory_->OpenTable(table_name, {}, exclusive, false, nullptr, nullptr, false, true);
}

void TDataCursor::Close() {
  if (table_ == nullptr) return;
  TDataTable& table = *table_;
  table_ = nullptr;
  if (directory_ != nullptr) directory_->ReleaseTable(table, false, false, nullptr, nullptr);
}

void TDataCursor::DetachDirectory() {
  table_ = nullptr;
  directory_ = nullptr;
}

}  // namespace dbe
