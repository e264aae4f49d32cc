/*
 * Supplies a table's names, falling back when the preferred one is empty. The directory is held by
 * pointer and must outlive the table.
 */
#include "dbengine/core/data_table.h"

#include "dbengine/core/data_directory.h"

namespace dbe {

TDataTable::TDataTable(TDataDirectory& directory, const std::string& name)
    : directory_(&directory), name_(name.substr(0, kMaxNameLength)) {}

std::string TDataTable::GetTableName() const {
  return DisplayName.empty() ? name_ : DisplayName;
}

std::string TDataTable::GetDatabaseName() const {
  return directory_->Name().empty() ? directory_->GetPath() : directory_->Name();
}

}  // namespace dbe
