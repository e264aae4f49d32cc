/*
 * Ties a data set to a database component for as long as something needs the connection. Each need
 * is one bit in connection_flags_: the first bit set opens the database through the session and
 * registers the data set as its client, and clearing the last one hands it back. Cursor handling
 * and the provider methods each hold their own bit, so neither can release the database under the
 * other. The rest keeps the one-to-one link with an update object and applies provider changes
 * through its SQL.
 */
#include "dbengine/components/db_data_set.h"

#include <algorithm>

#include "dbengine/components/component_unit.h"
#include "dbengine/components/database_component.h"
#include "dbengine/components/engine_settings.h"
#include "dbengine/components/provider_params.h"
#include "dbengine/components/query_component.h"
#include "dbengine/components/session_component.h"
#include "dbengine/components/update_object.h"
#include "platform/classlib/message_text.h"
#include "platform/os/code_page.h"

namespace dbc {

TLEDRADBDataSet::~TLEDRADBDataSet() {
  Destroying();
  SetUpdateObject(nullptr);
  try {
    Close();
  } catch (...) {
    // The cursor is closed whatever the engine reports.
  }
  // database_ is still set when a flag other than the cursor's was held, or when Close failed
  // before releasing it.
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
  ReleasePrepared();
  // A database that is still set after the prepared statement is released means that some
  // connection flag remains, so the name cannot change.
  if (database_ != nullptr) {
    classlib::DatabaseError("Cannot perform this operation on an open database");
  }
  database_name_ = value;
  DataEvent(classlib::dePropertyChange);
}

void TLEDRADBDataSet::SetSessionName(const std::string& name) {
  if (name == session_name_) return;
  CheckInactive();
  ReleasePrepared();
  session_name_ = name;
  DataEvent(classlib::dePropertyChange);
}

// Moves a database component waiting in the default session to its own. If "Sales" names the
// session "Work" but was loaded before "Work" existed, ResolveSession(false) left it where it was.
// Without this step, a search for "Sales" in "Work" would miss that component.
void TLEDRADBDataSet::PrepareSessionBinding() {
  if (session_name_.empty() || database_name_.empty()) return;
  TLEDRAEngineInstance* settings = GetLEDRAEngineInstance();
  if (settings == nullptr) return;
  TLEDRASession* session = settings->FindSession(session_name_);
  if (session == nullptr || session->FindDatabase(database_name_) != nullptr) return;
  TLEDRASession* default_session = GetDefaultSession();
  if (default_session == nullptr || default_session == session) return;
  if (TLEDRADatabase* designed = default_session->FindDatabase(database_name_)) {
    designed->ResolveSession(true);
  }
}

// Returns whether the flag was set before, so that callers can restore it. Setting flag 0 gives
// 0x0001 and opens the database; setting flag 3 gives 0x0009. Clearing flag 0 leaves 0x0008 and
// the database open; clearing flag 3 gives 0 and releases it. Flags outside 0 to 15 do not fit the
// 16-bit mask and are ignored.
bool TLEDRADBDataSet::SetConnectionFlag(int flag, bool on) {
  if (flag < 0 || flag > 15) return false;
  const auto bit = static_cast<std::uint16_t>(1u << flag);
  const bool was_set = (connection_flags_ & bit) != 0;
  if (on && !was_set) {
    if (connection_flags_ == 0) {
      PrepareSessionBinding();
      TLEDRAEngineInstance* settings = GetLEDRAEngineInstance();
      if (settings == nullptr) classlib::DatabaseError("No engine component exists");
      TLEDRADatabase& database = settings->GetSession(session_name_).OpenDatabase(database_name_);
      database_ = &database;
      database.RegisterClient(*this);
    }
    // Set only after opening, so if OpenDatabase raises an error the mask stays 0 and the next
    // call tries again.
    connection_flags_ |= bit;
  } else if (!on && was_set) {
    connection_flags_ &= static_cast<std::uint16_t>(~bit);
    if (connection_flags_ == 0 && database_ != nullptr) {
      TLEDRADatabase* database = database_;
      // Cleared first, and CloseDatabase comes last, because the session may free a temporary
      // database there; the pointer must not be used afterwards.
      database_ = nullptr;
      database->UnregisterClient(*this);
      if (database->Session() != nullptr) database->Session()->CloseDatabase(*database);
    }
  }
  return was_set;
}

void TLEDRADBDataSet::OpenCursor() {
  // The base class opens its cursor on the database, so the connection comes first and is given
  // back if opening fails. CloseCursor goes the opposite way.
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

// --- Update object ---------------------------------------------------------------------------

void TLEDRADBDataSet::SetUpdateObject(TLEDRADataSetUpdateObject* update_object) {
  if (update_object == update_object_) return;
  if (update_object_ != nullptr) {
    // The back link is cleared only if it still points here; the object may already belong to
    // another data set.
    if (update_object_->GetDataSet() == this) update_object_->SetDataSet(nullptr);
    RemoveFreeNotification(update_object_);
  }
  update_object_ = update_object;
  if (update_object_ == nullptr) return;
  TLEDRADBDataSet* previous = update_object_->GetDataSet();
  // The previous owner releases the object through its own setter, which clears both sides of the
  // old link before the new one is made.
  if (previous != nullptr && previous != this) previous->SetUpdateObject(nullptr);
  update_object_->SetDataSet(this);
  FreeNotification(update_object_);
}

void TLEDRADBDataSet::Notification(classlib::TComponent* component,
                                   classlib::TOperation operation) {
  TLEDRADataSet::Notification(component, operation);
  if (operation == classlib::opRemove && component != nullptr && component == update_object_) {
    // Only the pointer is dropped, with no call into the object being removed.
    update_object_ = nullptr;
  }
}

// --- Provider support ------------------------------------------------------------------------

void TLEDRADBDataSet::PSStartTransaction() {
  // The flag stays set after success and keeps the database open until PSEndTransaction clears it.
  SetConnectionFlag(kFlagProvider, true);
  try {
    database_->StartTransaction();
  } catch (...) {
    SetConnectionFlag(kFlagProvider, false);
    throw;
  }
}

void TLEDRADBDataSet::PSEndTransaction(bool commit) {
  try {
    if (database_ == nullptr) {
      classlib::DatabaseError("Database '%s' has no active transaction", {database_name_});
    }
    database_->EndTransaction(commit);
  } catch (...) {
    // The provider's hold ends even when the commit or rollback fails.
    SetConnectionFlag(kFlagProvider, false);
    throw;
  }
  SetConnectionFlag(kFlagProvider, false);
}

bool TLEDRADBDataSet::PSInTransaction() {
  TLEDRAEngineInstance* settings = GetLEDRAEngineInstance();
  if (settings == nullptr) return false;
  // Only looks the database up and never opens it: one that is not found or not connected has no
  // transaction.
  const TLEDRADatabase* database =
      settings->GetSession(session_name_).FindNamedDatabase(database_name_);
  return database != nullptr && database->Handle() != nullptr && database->InTransaction();
}

int TLEDRADBDataSet::PSExecuteStatement(const std::string& sql, const classlib::TParams& params,
                                        std::unique_ptr<classlib::TDataSet>* result_set) {
  // The earlier state is restored on both ways out. Inside a provider transaction the flag was
  // already set and stays set; outside one the database is held for this statement only.
  const bool was_set = SetConnectionFlag(kFlagProvider, true);
  try {
    std::unique_ptr<TLEDRAQuery> query;
    // Without a wanted result set the pointer stays null, and Execute uses a query of its own.
    if (result_set != nullptr) query = std::make_unique<TLEDRAQuery>();
    std::int32_t rows = 0;
    if (params.Count() == 0) {
      rows = database_->Execute(sql, nullptr, query.get());
    } else {
      const TLEDRAParams copy = ToLEDRAParams(params);
      rows = database_->Execute(sql, &copy, query.get());
    }
    if (result_set != nullptr) *result_set = std::move(query);
    SetConnectionFlag(kFlagProvider, was_set);
    return rows;
  } catch (...) {
    SetConnectionFlag(kFlagProvider, was_set);
    throw;
  }
}

bool TLEDRADBDataSet::PSUpdateRecord(classlib::TUpdateKind kind, classlib::TDataSet& delta) {
  // The base class gets the first chance; the update object's SQL is used only when it did not
  // handle the change.
  if (TLEDRADataSet::PSUpdateRecord(kind, delta)) return true;
  const auto* sql_object = dynamic_cast<const TLEDRASQLUpdateObject*>(update_object_);
  if (sql_object == nullptr) return false;
  std::string text;
  for (const std::string& line : sql_object->GetSQL(kind)) {
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  if (text.empty()) return false;
  TLEDRAParams parsed;
  TScriptPosition position;
  // Parsed only to learn the parameter names; the statement itself runs from the original text.
  ParseSQL(text, position, &parsed);
  classlib::TParams params;
  ToProviderParams(parsed, params);
  for (std::size_t i = 0; i < params.Count(); ++i) {
    classlib::TParam& param = params[i];
    // The prefix picks the value: "OLD_Id" takes the old value of the field "Id", while "Id" takes
    // its new value. Letter case is ignored.
    const bool old_value =
        param.Name.size() >= 4 && os::Cp1252SameText(param.Name.substr(0, 4), "OLD_");
    const classlib::TField* field = delta.FindField(old_value ? param.Name.substr(4) : param.Name);
    // A parameter without a matching field keeps the state it got from parsing.
    if (field == nullptr) continue;
    classlib::TVariant value = old_value ? field->OldValue() : field->NewValue();
    // With an empty new value the old one is used, so the statement writes back what the record
    // already held.
    if (!old_value && value.IsEmpty()) value = field->OldValue();
    param.DataType = field->DataType();
    param.Value = std::move(value);
    param.Bound = true;
  }
  // No affected row means that the statement's conditions matched nothing, which is reported as a
  // conflict.
  if (PSExecuteStatement(text, params, nullptr) == 0) {
    classlib::DatabaseError("Record not found or changed by another user");
  }
  return true;
}

}  // namespace dbc
