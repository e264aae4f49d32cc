/*
 * Caches the master's linked fields and turns master events into one of two callbacks for the
 * detail. ActiveChanged rebuilds the cache, and RecordChanged filters by it.
 */
#include "platform/classlib/master_data_link.h"

#include <algorithm>

#include "platform/classlib/data_set.h"

namespace classlib {

void TMasterDataLink::SetFieldNames(const std::string& names) {
  if (names == field_names_) return;
  field_names_ = names;
  ActiveChanged();
}

void TMasterDataLink::ActiveChanged() {
  // Emptied first, so an inactive master leaves no field pointers behind.
  fields_.clear();
  if (Active() && DataSet() != nullptr) fields_ = DataSet()->GetFieldList(field_names_);
  if (!detail_.Active() || detail_.HasState(csDestroying)) return;
  if (Active() && !fields_.empty()) {
    if (OnMasterChange) OnMasterChange();
  } else if (OnMasterDisable) {
    OnMasterDisable();
  }
}

void TMasterDataLink::CheckBrowseMode() {
  if (detail_.Active()) detail_.CheckBrowseMode();
}

void TMasterDataLink::RecordChanged(TField* field) {
  if (DataSource() == nullptr || DataSource()->State() == dsSetKey) return;
  if (!detail_.Active() || fields_.empty()) return;
  // A null field skips this filter and counts as a change of the whole record.
  if (field != nullptr && std::find(fields_.begin(), fields_.end(), field) == fields_.end()) {
    return;
  }
  if (OnMasterChange) OnMasterChange();
}

}  // namespace classlib
