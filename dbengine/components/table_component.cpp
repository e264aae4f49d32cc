#include "dbengine/components/table_component.h"

#include "dbengine/components/database_component.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "platform/classlib/message_text.h"

namespace dbc {

TLEDRATable::TLEDRATable(classlib::TComponent* owner) : TLEDRADBDataSet(owner) {}

TLEDRATable::~TLEDRATable() {
  Destroying();
  try {
    Close();
  } catch (...) {
    // The cursor is closed whatever the engine reports.
  }
}

void TLEDRATable::SetTableName(const std::string& name) {
  if (name == table_name_) return;
  CheckInactive();
  table_name_ = name;
}

void TLEDRATable::SetIndexName(const std::string& name) {
  if (name == index_name_) return;
  if (!Active()) {
    index_name_ = name;
    return;
  }
  CheckBrowseMode();
  cursor_->SetIndexName(name);
  index_name_ = name;
  UpdateBufferLayout();
  RecordSizeChanged();
  First();
}

void TLEDRATable::SetExclusive(bool on) {
  CheckInactive();
  exclusive_ = on;
}

void TLEDRATable::SetReadOnly(bool on) {
  CheckInactive();
  read_only_ = on;
}

bool TLEDRATable::GetCanModify() const { return !read_only_ && TLEDRADBDataSet::GetCanModify(); }

std::unique_ptr<dbe::TDataCursor> TLEDRATable::CreateCursor() {
  if (table_name_.empty()) classlib::DatabaseError("Table name is missing");
  auto cursor = std::make_unique<dbe::TDataCursor>(*Database()->Handle());
  cursor->ReadOnly = read_only_;
  cursor->Open(table_name_, exclusive_);
  return cursor;
}

void TLEDRATable::SetupIndexAndRange() {
  if (!index_name_.empty()) cursor_->SetIndexName(index_name_);
}

std::int32_t TLEDRATable::GetLastAutoIncValue() {
  if (cursor_ != nullptr) return cursor_->GetLastAutoIncValue();
  const bool held = SetConnectionFlag(kFlagTableOperation, true);
  try {
    dbe::TDataCursor cursor(*Database()->Handle());
    cursor.SetTableName(table_name_);
    const std::int32_t value = cursor.GetLastAutoIncValue();
    if (!held) SetConnectionFlag(kFlagTableOperation, false);
    return value;
  } catch (...) {
    if (!held) SetConnectionFlag(kFlagTableOperation, false);
    throw;
  }
}

}  // namespace dbc
