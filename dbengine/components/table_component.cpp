/*
 * Keeps a table's name, index choice and master link while closed, and turns them into cursor
 * state when it opens: CreateCursor opens the table, then SetupIndexAndRange selects the index and
 * the master's range. Changing the index or the master while open works on the same cursor. The
 * field and index definitions are cached and marked stale by a property change, and the index
 * definitions by opening too. Operations that also work on a closed table borrow a temporary
 * cursor under a connection flag.
 */
#include "dbengine/components/table_component.h"

#include <algorithm>
#include <utility>

#include "dbengine/components/cursor_events.h"
#include "dbengine/components/database_component.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "platform/classlib/data_source.h"
#include "platform/classlib/filer.h"
#include "platform/classlib/message_text.h"
#include "platform/classlib/stream.h"

namespace dbc {

TLEDRATable::TLEDRATable(classlib::TComponent* owner) : TLEDRADBDataSet(owner) {
  master_link_.OnMasterChange = [this] { MasterChanged(); };
  master_link_.OnMasterDisable = [this] { MasterDisabled(); };
  field_defs_.OnChange = [this] { DefChanged(); };
  index_defs_.OnChange = [this] { DefChanged(); };
  // The field definitions are checked for being current here because UpdateDefinitions always
  // reads again; UpdateIndexDefs makes that check itself.
  field_defs_.OnUpdate = [this] {
    if (!field_defs_.Updated()) UpdateDefinitions();
  };
  index_defs_.OnUpdate = [this] { UpdateIndexDefs(); };
}

TLEDRATable::~TLEDRATable() {
  Destroying();
  master_link_.SetDataSource(nullptr);
  // Close has to run in this destructor: once it ends, virtual calls no longer reach this class's
  // overrides, such as DestroyCursor. An exception leaving a destructor would end the program.
  try {
    Close();
  } catch (...) {
    // The cursor is closed whatever the engine reports.
  }
}

void TLEDRATable::SetTableName(const std::string& name) {
  // While properties are being read the name is kept exactly as stored: no folder is split off and
  // no change is announced.
  if (HasState(classlib::csReading)) {
    table_name_ = name;
    return;
  }
  std::string value = name;
  std::replace(value.begin(), value.end(), '\\', '/');
  if (value == table_name_) return;
  CheckInactive();
  // "C:\data\orders" has become "C:/data/orders" by now, giving the database "C:/data" and the
  // table "orders". For "/orders" the slash is at 0, and the database is "/" rather than an empty
  // name.
  const std::size_t slash = value.rfind('/');
  if (slash != std::string::npos) {
    SetDatabaseName(slash == 0 ? std::string("/") : value.substr(0, slash));
    value.erase(0, slash + 1);
  }
  table_name_ = value;
  DataEvent(classlib::dePropertyChange);
}

// An index name passes through unchanged. Field lists are looked up in the index definitions,
// which must be current first.
std::string TLEDRATable::GetIndexParams(const std::string& text, bool by_fields) {
  if (text.empty() || !by_fields) return text;
  UpdateIndexDefs();
  return index_defs_.FindIndexForFields(text).Name;
}

void TLEDRATable::SetIndex(const std::string& text, bool by_fields) {
  if (Active()) CheckBrowseMode();
  if (text == index_text_ && by_fields == index_by_fields_) return;
  // The cursor switches before the new text is stored, so an unknown index leaves the old setting
  // in place. The master's range is set again because its bounds belong to the index in use. On a
  // closed table the text is only stored, for SetupIndexAndRange to apply.
  if (Active()) {
    SwitchToIndex(GetIndexParams(text, by_fields));
    CheckMasterRange();
  }
  index_text_ = text;
  index_by_fields_ = by_fields;
  if (Active()) First();
}

void TLEDRATable::SetExclusive(bool on) {
  // The flag reaches the engine only when a cursor is opened, so it may not change while one is
  // open.
  CheckInactive();
  exclusive_ = on;
}

void TLEDRATable::SetReadOnly(bool on) {
  CheckInactive();
  read_only_ = on;
}

bool TLEDRATable::GetCanModify() const { return !read_only_ && TLEDRADBDataSet::GetCanModify(); }

std::unique_ptr<dbe::TDataCursor> TLEDRATable::CreateCursor() {
  if (table_name_.empty()) classlib::DatabaseError("Missing table name");
  if (DesigningInMemory()) CreateDesignTimeTable();
  // Marked stale after the design-time table is made, so that the next use reads the indexes of
  // the table actually opened.
  index_defs_.SetUpdated(false);
  auto cursor = std::make_unique<dbe::TDataCursor>(*Database()->Handle());
  cursor->ReadOnly = read_only_;
  OpenHearingDataLost(*cursor, exclusive_);
  // The engine opens a table it may not write read-only whatever was asked.
  read_only_ = cursor->ReadOnly;
  return cursor;
}

void TLEDRATable::DestroyCursor() {
  // The base class lets go of the dataset's cursor first, since the delete below asks for
  // exclusive use of the table.
  TLEDRADBDataSet::DestroyCursor();
  if (!DesigningInMemory()) return;
  // The designer's scratch table lives only while open; a failure leaves it to the engine.
  try {
    dbe::TDataCursor cursor(*Database()->Handle());
    cursor.SetTableName(table_name_);
    cursor.Exclusive = true;
    cursor.DeleteTable();
  } catch (...) {
  }
}

bool TLEDRATable::DesigningInMemory() {
  if (!HasState(classlib::csDesigning)) return false;
  const dbe::TDataDirectory* directory = Database()->Handle();
  return directory != nullptr && directory->IsMemory();
}

void TLEDRATable::CreateDesignTimeTable() {
  if (field_defs_.Count() == 0) {
    classlib::DatabaseError(
        "You must define at least one field before you can open an in-memory table at "
        "design-time");
  }
  // A table already there is opened as it is, even if its fields differ from the definitions.
  if (Database()->Handle()->TableExists(table_name_, false, false)) return;
  // Opening reports whatever kept the table from being made.
  try {
    WriteNewTable({});
  } catch (...) {
  }
}

void TLEDRATable::SetupIndexAndRange() {
  const std::string name = GetIndexParams(index_text_, index_by_fields_);
  // An empty name keeps the order the cursor opened with. The master's range is still applied
  // below, since a link can also follow that order.
  if (!name.empty()) {
    cursor_->SetIndexName(name);
    UpdateBufferLayout();
    GetIndexInfo();
  }
  CheckMasterRange();
}

void TLEDRATable::DefineProperties(classlib::TFiler& filer) {
  TLEDRADBDataSet::DefineProperties(filer);
  filer.DefineBinaryProperty(
      "FieldDefs", [this](classlib::TStream& stream) { field_defs_.ReadDefinitions(stream); },
      [this](classlib::TStream& stream) { field_defs_.WriteDefinitions(stream); },
      store_defs_ && field_defs_.Count() > 0);
  filer.DefineBinaryProperty(
      "IndexDefs", [this](classlib::TStream& stream) { index_defs_.ReadDefinitions(stream); },
      [this](classlib::TStream& stream) { index_defs_.WriteDefinitions(stream); },
      store_defs_ && index_defs_.Count() > 0);
}

void TLEDRATable::DefChanged() {
  // The collections report a refill from the table just like a change by hand; the two guards tell
  // them apart. Without them, merely reading the definitions would make DefineProperties store
  // them.
  if (!loading_defs_ && !clearing_defs_) store_defs_ = true;
}

void TLEDRATable::DataEvent(classlib::TDataEvent event, classlib::TDataEventInfo info) {
  if (event == classlib::dePropertyChange) {
    // Marked stale before the event goes on, so that whoever hears it and asks for definitions
    // gets fresh ones.
    field_defs_.SetUpdated(false);
    index_defs_.SetUpdated(false);
  }
  TLEDRADBDataSet::DataEvent(event, info);
}

void TLEDRATable::OpenHearingDataLost(dbe::TDataCursor& cursor, bool exclusive) {
  TCursorEventScope events(cursor, *this, {.DataLost = &OnDataLost});
  cursor.Open(table_name_, exclusive);
}

// Runs the operation on the open table's cursor, else on a temporary one.
void TLEDRATable::WithWorkingCursor(bool open,
                                    const std::function<void(dbe::TDataCursor&)>& operation) {
  if (cursor_ != nullptr) {
    operation(*cursor_);
    return;
  }
  // The result tells whether an outer operation already held the flag; only the call that raised
  // it lowers it again. The cursor lives inside the try block, so it is gone before the flag drops
  // on either path.
  const bool held = SetConnectionFlag(kFlagTableOperation, true);
  try {
    dbe::TDataCursor cursor(*Database()->Handle());
    cursor.ReadOnly = read_only_;
    if (open) {
      OpenHearingDataLost(cursor, false);
    } else {
      cursor.SetTableName(table_name_);
    }
    operation(cursor);
  } catch (...) {
    if (!held) SetConnectionFlag(kFlagTableOperation, false);
    throw;
  }
  if (!held) SetConnectionFlag(kFlagTableOperation, false);
}

std::int32_t TLEDRATable::GetLastAutoIncValue() {
  std::int32_t value = 0;
  // False means a closed table is only named on the temporary cursor, not opened.
  WithWorkingCursor(false, [&](dbe::TDataCursor& cursor) { value = cursor.GetLastAutoIncValue(); });
  return value;
}

std::uint32_t TLEDRATable::GetLocaleID() {
  std::uint32_t value = 0;
  WithWorkingCursor(false, [&](dbe::TDataCursor& cursor) { value = cursor.GetLocaleID(); });
  return value;
}

bool TLEDRATable::Exists() {
  if (Active()) return true;
  if (table_name_.empty()) return false;
  // The flag is raised before the directory is fetched. A failing lookup is passed on as an error
  // instead of being reported as a missing table.
  const bool held = SetConnectionFlag(kFlagTableOperation, true);
  bool exists = false;
  try {
    dbe::TDataDirectory* directory = Database()->Handle();
    exists = directory != nullptr && directory->TableExists(table_name_, false, false);
  } catch (...) {
    if (!held) SetConnectionFlag(kFlagTableOperation, false);
    throw;
  }
  if (!held) SetConnectionFlag(kFlagTableOperation, false);
  return exists;
}

// --- Ranges ----------------------------------------------------------------------------------

void TLEDRATable::SetRangeStart() { SetKeyBuffer(kiRangeStart, true); }
void TLEDRATable::SetRangeEnd() { SetKeyBuffer(kiRangeEnd, true); }

void TLEDRATable::ApplyRange() {
  CheckBrowseMode();
  // An unchanged range leaves the current record where it is.
  if (ApplyKeyRange()) First();
}

void TLEDRATable::CancelRange() {
  CheckBrowseMode();
  // The cursor is brought to the current record before the range goes, so that Resync reloads
  // around it instead of jumping to the first record as ApplyRange does.
  UpdateCursorPos();
  if (ResetKeyRange()) Resync(0);
}

// --- Master-detail ---------------------------------------------------------------------------

void TLEDRATable::SetMasterSource(classlib::TDataSource* source) {
  if (source == MasterSource()) return;
  if (IsLinkedTo(source)) classlib::DatabaseError("Circular data links are not allowed");
  master_link_.SetDataSource(source);
}

void TLEDRATable::SetMasterFields(const std::string& names) { master_link_.SetFieldNames(names); }

void TLEDRATable::SaveAndClearFilters() {
  TLEDRADBDataSet::SaveAndClearFilters();
  // Names and source are copied before either is cleared. Each save needs its restore before the
  // next one, or the emptied link would overwrite the saved one.
  saved_master_fields_ = master_link_.FieldNames();
  saved_master_source_ = master_link_.DataSource();
  master_link_.SetFieldNames({});
  master_link_.SetDataSource(nullptr);
}

void TLEDRATable::RestoreFilters() {
  TLEDRADBDataSet::RestoreFilters();
  master_link_.SetFieldNames(saved_master_fields_);
  // The source comes last, so the link attaches with its field names already in place. The
  // exchange leaves no pointer to a source that may be freed later.
  master_link_.SetDataSource(std::exchange(saved_master_source_, nullptr));
}

// Sets the range without moving to a record, which is left to the callers: SetIndex calls First
// afterwards, and SetupIndexAndRange runs while opening.
void TLEDRATable::CheckMasterRange() {
  if (!master_link_.Active() || master_link_.Fields().empty()) return;
  SetLinkRanges(master_link_.Fields());
  ApplyKeyRange();
}

// Going through ApplyRange moves the detail to its first record only when the range differs, so a
// master record with the same linked values leaves the detail's position alone.
void TLEDRATable::MasterChanged() {
  CheckBrowseMode();
  SetLinkRanges(master_link_.Fields());
  ApplyRange();
}

void TLEDRATable::MasterDisabled() { CancelRange(); }

void TLEDRATable::DoOnNewRecord() {
  if (master_link_.Active() && !master_link_.Fields().empty()) {
    const std::vector<classlib::TField*>& masters = master_link_.Fields();
    // Master fields pair with index fields by position, up to the shorter list: two master fields
    // over a three-field index fill the first two and leave the third. This runs before the base
    // class's step, which therefore sees the linked values.
    for (std::size_t i = 0; i < masters.size() && static_cast<int>(i) < IndexFieldCount(); ++i) {
      GetIndexField(static_cast<int>(i)).SetValue(masters[i]->Value());
    }
  }
  TLEDRADBDataSet::DoOnNewRecord();
}

}  // namespace dbc
