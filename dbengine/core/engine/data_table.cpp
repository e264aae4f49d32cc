#include "dbengine/core/engine/data_table.h"

#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_session.h"

namespace dbe {

TDataTable::TDataTable(TDataDirectory& directory, const std::string& name)
    : directory_(&directory), name_(name.substr(0, kMaxNameLength)) {}

std::string TDataTable::GetTableName() const {
  return DisplayName.empty() ? name_ : DisplayName;
}

std::string TDataTable::GetDatabaseName() const {
  return directory_->Name().empty() ? directory_->GetPath() : directory_->Name();
}

bool TDataTable::ForceBufferFlush() const { return directory_->Session().ForceBufferFlush(); }

bool TDataTable::StrictChangeDetection() const {
  return directory_->Session().StrictChangeDetection();
}

}  // namespace dbe
