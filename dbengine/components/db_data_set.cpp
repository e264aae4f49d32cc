#include "dbengine/components/db_data_set.h"

#include <algorithm>

#include "dbengine/components/database_component.h"
#include "dbengine/components/engine_settings.h"
#include "dbengine/components/session_component.h"
#include "platform/classlib/message_text.h"

namespace dbc {

TLEDRADBDataSet::~TLEDRADBDataSet() {
  Destroying();
  try {
    Close();
  } catch (...) {
    // The cursor is closed whatever the engine reports.
  }
  if (database_ != nullptr) {
    connection_flags_ = 0;
    database_->UnregisterClient(*this);
  }
}

void TLEDRADBDataSet::SetDatabaseName(const std::string& name) {
  std::string value = name;
  std::replace(value.begin(), value.end(), '\\', '/');
  if (HasState(classlib::csReading)) {
    database_name_ = value;
    return;
  }
  if (value == database_name_) return;
  CheckInactive();
  if (database_ != nullptr) {
    classlib::DatabaseError("Cannot perform this operation on an open database");
  }
  database_name_ = value;
  DataEvent(classlib::dePropertyChange);
}

void TLEDRADBDataSet::SetSessionName(const std::string& name) {
  if (name == session_name_) return;
  CheckInactive();
  session_name_ = name;
  DataEvent(classlib::dePropertyChange);
}

bool TLEDRADBDataSet::SetConnectionFlag(int flag, bool on) {
  if (flag < 0 || flag > 15) return false;
  const auto bit = static_cast<std::uint16_t>(1u << flag);
  const bool was_set = (connection_flags_ & bit) != 0;
  if (on && !was_set) {
    if (connection_flags_ == 0) {
      TLEDRAEngineInstance* settings = GetLEDRAEngineInstance();
      if (settings == nullptr) classlib::DatabaseError("No engine component exists");
      TLEDRADatabase& database = settings->GetSession(session_name_).OpenDatabase(database_name_);
      database_ = &database;
      database.RegisterClient(*this);
    }
    connection_flags_ |= bit;
  } else if (!on && was_set) {
    connection_flags_ &= static_cast<std::uint16_t>(~bit);
    if (connection_flags_ == 0 && database_ != nullptr) {
      TLEDRADatabase* database = database_;
      database_ = nullptr;
      database->UnregisterClient(*this);
      if (database->Session() != nullptr) database->Session()->CloseDatabase(*database);
    }
  }
  return was_set;
}

void TLEDRADBDataSet::OpenCursor() {
  SetConnectionFlag(kFlagCursor, true);
  try {
    TLEDRADataSet::OpenCursor();
  } catch (...) {
    SetConnectionFlag(kFlagCursor, false);
    throw;
  }
}

void TLEDRADBDataSet::CloseCursor() {
  TLEDRADataSet::CloseCursor();
  SetConnectionFlag(kFlagCursor, false);
}

}  // namespace dbc
