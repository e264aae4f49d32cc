// Creating the clip and group tables, and upgrading older ones field by field. There is no
// schema version: each field later versions brought is offered again on every start, and a
// field the table has already makes its step fail quietly.
#include "clipstore/clip_schema.h"

#include "clipstore/clip_store.h"
#include "clipstore/connection_failed.h"
#include "platform/classlib/exception.h"
#include "platform/classlib/text_compare.h"

namespace clipstore {

using classlib::ftAutoInc;
using classlib::ftBlob;
using classlib::ftBoolean;
using classlib::ftDateTime;
using classlib::ftFloat;
using classlib::ftInteger;
using classlib::ftMemo;
using classlib::ftString;

namespace {

constexpr FieldSpec kClipFields[] = {
    {"Index", ftAutoInc, 0, true},
    {"UserKeywords", ftString, 80, false},
    {"ClipType", ftString, 80, false},
    {"ParentId", ftInteger, 0, false},
    {"ParentGroup", ftString, 80, false},
    {"OtherGroups", ftString, 255, false},
    {"Application", ftString, 128, false},
    {"FullApplicationPath", ftString, 255, false},
    {"WindowTitle", ftString, 128, false},
    {"Title", ftString, 160, false},
    {"Description", ftMemo, 0, false},
    {"ImageIndex", ftInteger, 0, false},
    {"ExcerptText", ftString, 255, false},
    {"ClipText", ftMemo, 0, false},
    {"CreationDateTime", ftDateTime, 0, true},
    {"ModificationDateTime", ftDateTime, 0, true},
    {"ViewDateTime", ftDateTime, 0, true},
    {"MarkDateTime", ftDateTime, 0, true},
    {"DueDateTime", ftDateTime, 0, true},
    {"IsFavorite", ftBoolean, 0, false},
    {"UserFlag", ftString, 60, false},
    {"UserCheckbox", ftBoolean, 0, false},
    {"UserRating", ftString, 60, false},
    {"Protected", ftBoolean, 0, false},
    {"Ordering", ftFloat, 0, false},
    {"ClipFormatNum", ftInteger, 0, false},
    {"DataSize", ftInteger, 0, false},
    {"FileList", ftMemo, 0, false},
    {"FileCount", ftInteger, 0, false},
    {"HashText", ftInteger, 0, false},
    {"ClipBlobInfo", ftString, 80, false},
    {"ClipBlob", ftBlob, 0, false},
    {"Formats", ftString, 80, false},
    {"BlobSize", ftInteger, 0, false},
};

constexpr FieldSpec kGroupFields[] = {
    {"Index", ftAutoInc, 0, true},
    {"ParentId", ftInteger, 0, false},
    {"ParentGroup", ftString, 80, false},
    {"ImageIndex", ftInteger, 0, false},
    {"StateIndex", ftInteger, 0, false},
    {"Title", ftString, 160, false},
    {"Description", ftMemo, 0, false},
    {"ChildrenProper", ftInteger, 0, false},
    {"ChildrenAll", ftInteger, 0, false},
    {"Protected", ftBoolean, 0, false},
    {"CreationDateTime", ftDateTime, 0, true},
    {"ModificationDateTime", ftDateTime, 0, true},
    {"IsVirtual", ftBoolean, 0, false},
    {"VirtualOrderString", ftString, 100, false},
    {"VirtualFilterString", ftString, 500, false},
    {"VirtualFilterStringM", ftMemo, 0, false},
    {"ColumnCustomization", ftString, 500, false},
    {"VirtualOrderLimit", ftInteger, 0, false},
    {"Ordering", ftFloat, 0, false},
    {"HotkeyId", ftInteger, 0, false},
};

constexpr dbc::TIndexOptions kPrimaryUnique = dbc::ixPrimary | dbc::ixUnique;

constexpr IndexSpec kIndexes[] = {
    {true, "ByIndex", "Index", kPrimaryUnique},
    {false, "ByIndex", "Index", kPrimaryUnique},
    {true, "ByParentId", "ParentId", 0},
    // The group table's ByParentId covers Index: ordering groups by it gives Index order.
    {false, "ByParentId", "Index", 0},
    {true, "ByModificationDateTime", "ModificationDateTime", 0},
    {true, "ByOrdering", "Ordering", 0},
    {true, "ByCreationDateTime", "CreationDateTime", 0},
    {true, "ByClipFormatNum", "ClipFormatNum", 0},
    {true, "ByHashText", "HashText", 0},
};

// Index attempts: each range of kIndexes is tried as one; a failure skips the rest of it.
constexpr struct {
  int first;
  int count;
} kIndexAttempts[] = {{0, 2}, {2, 2}, {4, 1}, {5, 2}, {7, 1}, {8, 1}};

// Runs one upgrade step; an exception ends only that step.
template <typename Step>
void Guarded(Step step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

// As Guarded, but only the class library's exceptions are absorbed.
template <typename Step>
void GuardedClasslib(Step step) {
  try {
    step();
  } catch (const classlib::Exception&) {
  }
}

}  // namespace

dbc::TCreateTableOptions TableOptions(std::uint32_t locale_id) {
  dbc::TCreateTableOptions options;
  options.LocaleID = locale_id;
  return options;
}

std::span<const FieldSpec> ClipTableFields() { return kClipFields; }
std::span<const FieldSpec> GroupTableFields() { return kGroupFields; }
std::span<const IndexSpec> ClipStoreIndexes() { return kIndexes; }

void DefineFields(dbc::TLEDRAFieldDefs& defs, std::span<const FieldSpec> fields) {
  defs.Clear();
  for (const FieldSpec& field : fields) defs.Add(field.name, field.type, field.size, field.required);
}

namespace {

// Adds a field definition unless the list has one of that name (letter case ignored): a table
// that already has the field skips its step.
void AddField(dbc::TLEDRAFieldDefs& defs, const char* name, classlib::TFieldType type,
              std::int32_t size = 0) {
  if (defs.FindDef(name) != nullptr) {
    throw classlib::Exception(std::string("Duplicate field name '") + name + "'");
  }
  defs.Add(name, type, size);
}

}  // namespace

bool ClipStore::CreateOrUpgradeTables() {
  try {
    LEDRADatabase.SetConnected(true);
  } catch (const std::exception&) {
    host_.ShowMessage(
        "ERROR: Unable to connect to database - is program already running in the tray?\r\n\r\n"
        "Exiting.");
    host_.ExitProcess(-1);
    throw ConnectionFailed();
  }
  CreateOrUpgradeClipTable();
  if (!TableClips.Exists()) host_.ShowMessage("Error Creating TableClips");
  CreateOrUpgradeGroupTable();
  if (!TableClips.Exists()) host_.ShowMessage("Error Creating TableClips");
  AddMissingIndexes();
  TableClips.SetActive(true);
  TableGroups.SetActive(true);
  CreateGroupRootIfNesc();
  return AddOrFixBuiltinVirtualGroups();
}

void ClipStore::CreateOrUpgradeClipTable() {
  TableClips.SetActive(false);
  dbc::TLEDRAFieldDefs& defs = TableClips.TableFieldDefs();
  if (!TableClips.Exists()) {
    MoveAsideFilesOfMissingTable(kClipTableName, "clip table");
    DefineFields(defs, kClipFields);
    TableClips.CreateTable(TableOptions(0));
    return;
  }
  TableClips.UpdateDefinitions();
  bool changed = false;
  Guarded([&] {
    AddField(defs, "WindowTitle", ftString, 128);
    changed = true;
  });
  Guarded([&] {
    dbc::TLEDRAFieldDef& excerpt = defs.Find("ExcerptText");
    if (excerpt.Size() != 255) {
      excerpt.SetSize(255);
      changed = true;
    }
  });
  Guarded([&] {
    AddField(defs, "FileCount", ftInteger);
    changed = true;
  });
  Guarded([&] {
    AddField(defs, "FileList", ftMemo);
    AddField(defs, "ExtendedData", ftMemo);
    changed = true;
  });
  static constexpr FieldSpec kLaterFields[] = {
      {"Ordering", ftFloat, 0, false},          {"FullApplicationPath", ftString, 255, false},
      {"ClipFormatNum", ftInteger, 0, false},   {"DataSize", ftInteger, 0, false},
      {"HashText", ftInteger, 0, false},
  };
  for (const FieldSpec& field : kLaterFields) {
    Guarded([&] {
      AddField(defs, field.name, field.type, field.size);
      changed = true;
    });
  }
  GuardedClasslib([&] {
    AddField(defs, "ClipBlobInfo", ftString, 80);
    changed = true;
    AddField(defs, "ClipBlob", ftBlob);
  });
  GuardedClasslib([&] {
    AddField(defs, "Formats", ftString, 80);
    changed = true;
  });
  GuardedClasslib([&] {
    AddField(defs, "BlobSize", ftInteger);
    changed = true;
  });
  if (!changed) return;
  host_.ShowInformationMessage("Quillvane", "Updating database, please wait..");
  TableClips.AlterTable(TableOptions(TableClips.GetLocaleID()), false);
  TableClips.VerifyTable();
  TableClips.RepairTable(false);
  TableClips.UpgradeTable();
  TableClips.OptimizeTable({}, false);
  TableClips.UpdateDefinitions();
}

void ClipStore::CreateOrUpgradeGroupTable() {
  TableGroups.SetActive(false);
  dbc::TLEDRAFieldDefs& defs = TableGroups.TableFieldDefs();
  if (!TableGroups.Exists()) {
    MoveAsideFilesOfMissingTable(kGroupTableName, "group table");
    DefineFields(defs, kGroupFields);
    TableGroups.CreateTable(TableOptions(0));
    return;
  }
  TableGroups.UpdateDefinitions();
  bool changed = false;
  Guarded([&] {
    AddField(defs, "HotkeyId", ftInteger);
    // Tables from before hotkeys kept clips much longer; the aging moves now run weekly.
    for (const char* name : {"acNumberEditMoveOldToRecycleDays", "acNumberEditRecycleDays"}) {
      if (host_.OptionNumber(name) > 7) host_.SetOptionNumber(name, 7);
    }
    for (const char* name : {"CheckBoxMoveOldDays", "CheckBoxMoveOldRecyle", "CheckBoxRecycleDays"}) {
      if (!host_.OptionChecked(name)) host_.SetOptionChecked(name, true);
    }
    changed = true;
  });
  if (defs.FindDef("VirtualFilterStringM") != nullptr) {
    // Found on every start once the field exists: the small group table is restructured each
    // time.
    changed = true;
  } else {
    try {
      defs.Add("VirtualFilterStringM", ftMemo);
      changed = true;
      TableGroups.AlterTable(TableOptions(0), false);
      TableGroups.UpdateDefinitions();
      changed = false;
      LEDRAQueryGroups.Close();
      LEDRAQueryGroups.SQL().SetText("UPDATE " + TableGroups.TableName() +
                                     " SET VirtualFilterStringM = VirtualFilterString");
      LEDRAQueryGroups.ExecSQL();
      LEDRAQueryGroups.Close();
      TableGroups.SetActive(false);
    } catch (const classlib::Exception& error) {
      host_.ShowMessage("Error upgrading VirtualFilterStringM: " + error.Message());
    }
  }
  if (changed) {
    TableGroups.AlterTable(TableOptions(0), false);
    TableGroups.UpgradeTable();
    TableGroups.UpdateDefinitions();
  }
}

namespace {

// Whether the table has the index already. The engine keeps a primary index without its name,
// so a primary one counts as present when the primary index covers its field: adding it again
// would rebuild the primary index (and rewrite the table's files) on every start.
bool HasIndex(const dbc::TLEDRAIndexDefs& existing, const IndexSpec& index) {
  for (int i = 0; i < existing.Count(); ++i) {
    const dbc::TLEDRAIndexDef& def = existing[i];
    if ((index.options & dbc::ixPrimary) != 0) {
      if ((def.Options() & dbc::ixPrimary) != 0 && def.Fields() == index.field) return true;
    } else if (classlib::AnsiCompareText(def.Name, index.name) == 0) {
      return true;
    }
  }
  return false;
}

// The table's indexes as stored, read through a component of its own so that the table
// component's own index list (the one it is created and restructured with) stays as it is.
void ReadIndexes(const dbc::TLEDRATable& table, dbc::TLEDRATable& reader) {
  reader.SetDatabaseName(table.DatabaseName());
  reader.SetSessionName(table.SessionName());
  reader.SetTableName(table.TableName());
  reader.UpdateDefinitions();
}

}  // namespace

void ClipStore::AddMissingIndexes() {
  dbc::TLEDRATable clip_indexes, group_indexes;
  Guarded([&] { ReadIndexes(TableClips, clip_indexes); });
  Guarded([&] { ReadIndexes(TableGroups, group_indexes); });
  for (const auto& attempt : kIndexAttempts) {
    Guarded([&] {
      for (int i = attempt.first; i < attempt.first + attempt.count; ++i) {
        const IndexSpec& index = kIndexes[i];
        dbc::TLEDRATable& table = index.clip_table ? TableClips : TableGroups;
        dbc::TLEDRATable& stored = index.clip_table ? clip_indexes : group_indexes;
        // Present already: the attempt fails as the engine would fail it.
        if (HasIndex(stored.IndexDefs(), index)) {
          throw classlib::Exception(std::string("Index '") + index.name + "' exists");
        }
        table.AddIndex(index.name, index.field, index.options);
      }
    });
  }
}

}  // namespace clipstore
