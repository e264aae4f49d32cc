// TLEDRATable: creating, altering and indexing the table from its definitions, and the
// maintenance runs on the closed table, each through a cursor of its own.
#include <algorithm>
#include <optional>

#include "dbengine/components/cursor_events.h"
#include "dbengine/components/database_component.h"
#include "dbengine/components/table_component.h"
#include "dbengine/core/base/engine_strings.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/data_header_rebuild.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/format/index_descriptor.h"
#include "dbengine/core/values/field_data_type.h"
#include "platform/classlib/message_text.h"
#include "platform/os/code_page.h"

namespace dbc {
namespace {

// The number is passed in because callers number differently: by list position for a new table and
// for known fields, by the kept FieldNo when altering.
dbe::TFieldDescriptor DescriptorOf(const TLEDRAFieldDef& def, std::uint16_t number) {
  using namespace classlib;
  dbe::TFieldDescriptor field;
  field.FieldNumber = number;
  field.Name = def.Name;
  field.Description = def.Description;
  field.DataType = dbe::FieldTypeToDataType[def.DataType()];
  field.SubType = dbe::FieldTypeToSubType[def.DataType()];
  // Only these types take their size from the definition. A GUID is fixed at 38 whatever
  // def.Size() says, and for BCD the definition's size is the number of decimals, so it goes into
  // Scale.
  switch (def.DataType()) {
    case ftString: case ftBytes: case ftVarBytes: case ftFixedChar: case ftWideString:
      field.Size = static_cast<std::uint16_t>(def.Size());
      break;
    case ftGuid: field.Size = 38; break;
    case ftBCD: field.Scale = static_cast<std::uint8_t>(def.Size()); break;
    default: break;
  }
  field.Required = def.Required();
  field.CharCase = def.CharCase;
  field.MinValue = def.MinValue;
  field.MaxValue = def.MaxValue;
  field.DefaultValue = def.DefaultValue;
  field.Compression = def.Compression;
  // Runs after type, size and scale are set, since it works on the descriptor as filled so far.
  dbe::ComputePhysicalSize(field);
  return field;
}

// Holds a connection flag for one operation; a flag already held stays held.
class ScopedConnectionFlag {
 public:
  // SetConnectionFlag's result is kept as "was already set". In nested scopes on the same flag
  // only the outermost one therefore clears it, and it does so on exceptions too.
  ScopedConnectionFlag(TLEDRADBDataSet& data_set, int flag)
      : data_set_(data_set), flag_(flag), held_(data_set.SetConnectionFlag(flag, true)) {}
  ~ScopedConnectionFlag() {
    if (!held_) data_set_.SetConnectionFlag(flag_, false);
  }
  // A copy would clear the flag a second time, possibly while another operation holds it.
  ScopedConnectionFlag(const ScopedConnectionFlag&) = delete;
  ScopedConnectionFlag& operator=(const ScopedConnectionFlag&) = delete;

 private:
  TLEDRADBDataSet& data_set_;
  int flag_;
  bool held_;
};

// The three settings travel together: if one is given, the other two go along as they are, even
// when empty. With none given the engine receives no parameters at all.
std::optional<dbe::TTextIndexParams> TextParams(const TCreateTableOptions& options) {
  if (options.TextIndexStopWords.empty() && options.TextIndexSpaceChars.empty() &&
      options.TextIndexIncludeChars.empty()) {
    return std::nullopt;
  }
  dbe::TTextIndexParams params;
  params.StopWords = options.TextIndexStopWords;
  params.SpaceChars = dbe::StrToCharSet(options.TextIndexSpaceChars);
  params.IncludeChars = dbe::StrToCharSet(options.TextIndexIncludeChars);
  return params;
}

// The stored form of the known definitions, numbered in their order.
std::vector<dbe::TFieldDescriptor> KnownDescriptors(TLEDRAFieldDefs& defs) {
  std::vector<dbe::TFieldDescriptor> fields;
  for (int i = 0; i < defs.Count(); ++i) {
    fields.push_back(DescriptorOf(defs[i], static_cast<std::uint16_t>(i + 1)));
  }
  return fields;
}

}  // namespace

// Rereads the stored structure and replaces both definition lists, so edits made to field_defs_
// and not yet written to the table are lost. The open table's cursor is used if there is one,
// otherwise a temporary one that closes with this call.
void TLEDRATable::UpdateDefinitions() {
  ScopedConnectionFlag flag(*this, kFlagFieldDefs);
  std::unique_ptr<dbe::TDataCursor> own;
  dbe::TDataCursor* cursor = cursor_.get();
  if (cursor == nullptr) {
    own = std::make_unique<dbe::TDataCursor>(*Database()->Handle());
    OpenHearingDataLost(*own, false);
    cursor = own.get();
  }
  {
    // The clearing guard ends with this block, before the loading guard starts, so the two states
    // never overlap.
    TDefsGuard clearing(clearing_defs_);
    field_defs_.Clear();
  }
  {
    TDefsGuard loading(loading_defs_);
    // Field descriptors are counted from 1, so the last one is GetFieldCount() itself.
    for (std::int32_t number = 1; number <= cursor->GetFieldCount(); ++number) {
      const dbe::TFieldDescriptor& descriptor = cursor->GetFieldDesc(number);
      std::int32_t field_no = 0;
      std::string name, default_value, min_value, max_value, description;
      classlib::TFieldType type = classlib::ftUnknown;
      std::uint16_t size = 0;
      bool required = false;
      TFieldCharCase char_case = dbe::fcNoChange;
      std::uint8_t compression = 0;
      dbe::FieldDescriptorToFieldDef(descriptor, field_no, name, type, size, required,
                                     default_value, min_value, max_value, description, char_case,
                                     compression);
      // The stored field number goes in as the last argument. BuildIndexDescriptor later turns
      // field names into these numbers, which need not match the positions in the list.
      field_defs_.Add(name, type, size, required, default_value, min_value, max_value,
                      description, char_case, compression, field_no);
    }
  }
  field_defs_.SetUpdated(true);
  // Uses the same cursor, so fields and indexes come from one opening of the table.
  ReadIndexDefs(*cursor);
}

// Does nothing while the list is marked as current. The methods that create, alter or delete the
// table, or add an index, drop that mark, and the next call here reads the indexes again.
void TLEDRATable::UpdateIndexDefs() {
  if (index_defs_.Updated()) return;
  ScopedConnectionFlag flag(*this, kFlagIndexDefs);
  // Reading the fields reads the indexes with them.
  if (!field_defs_.Updated()) {
    UpdateDefinitions();
    return;
  }
  WithWorkingCursor(true, [this](dbe::TDataCursor& cursor) { ReadIndexDefs(cursor); });
}

void TLEDRATable::ReadIndexDefs(dbe::TDataCursor& cursor) {
  // These two numbers belong to built-in columns with no field descriptor, so they are named here
  // instead of being looked up. BuildIndexDescriptor makes the reverse translation.
  auto field_name = [&](std::uint16_t number) -> std::string {
    if (number == dbe::kRecordIDFieldNumber) return "RecordID";
    if (number == dbe::kRecordHashFieldNumber) return "RecordHash";
    return cursor.FindFieldDescByNumber(number).Name;
  };
  {
    TDefsGuard clearing(clearing_defs_);
    index_defs_.Clear();
  }
  TDefsGuard loading(loading_defs_);
  // Index 0 is the primary and the secondary ones follow, hence the inclusive bound: a count of 2
  // visits 0, 1 and 2. A default primary index is left out, so the list then has no ixPrimary
  // entry.
  for (std::int32_t index = 0; index <= cursor.GetIndexCount(); ++index) {
    if (index == 0 && cursor.HasDefaultPrimaryIndex()) continue;
    const dbe::TIndexDescriptor& descriptor = cursor.GetIndexDesc(index);
    std::string fields;
    std::string desc_fields;
    // Builds the two name lists side by side. For fields City and Name with only the second
    // descending, fields becomes "City;Name" and desc_fields "Name".
    for (int i = 0; i < descriptor.FieldCount; ++i) {
      const std::string name = field_name(descriptor.FieldNumbers[static_cast<std::size_t>(i)]);
      fields += (i > 0 ? ";" : "") + name;
      if (descriptor.DescendingFields[static_cast<std::size_t>(i)]) {
        desc_fields += (desc_fields.empty() ? "" : ";") + name;
      }
    }
    TIndexOptions options = index == 0 ? ixPrimary : 0;
    if (descriptor.Unique) options |= ixUnique;
    if (descriptor.CaseInsensitive) options |= ixCaseInsensitive;
    index_defs_.Add(descriptor.Name, fields, options, desc_fields,
                    static_cast<TIndexCompression>(descriptor.Compression),
                    descriptor.NoKeyStatistics);
  }
  index_defs_.SetUpdated(true);
}

void TLEDRATable::InitFieldDefs() {
  ScopedConnectionFlag flag(*this, kFlagFieldDefs);
  // Raised before any cursor is opened; the flag set above is released as the exception leaves.
  if (table_name_.empty()) classlib::DatabaseError("Missing table name");
  WithWorkingCursor(true, [this](dbe::TDataCursor& cursor) { LoadFieldDescs(cursor); });
  // Two lists are marked here, the one behind FieldDefs() and the table's own field_defs_. With
  // the second marked, UpdateIndexDefs reads only the indexes and leaves the fields alone.
  FieldDefs().SetUpdated(true);
  field_defs_.SetUpdated(true);
}

// Each definition goes to the base class and into field_defs_ as well, which keeps the two in
// step. The argument order differs: field_no comes first for the base class and last for
// field_defs_.Add.
void TLEDRATable::AddFieldDesc(std::int32_t field_no, const std::string& name,
                               classlib::TFieldType type, std::int32_t size, bool required,
                               const std::string& default_value, const std::string& min_value,
                               const std::string& max_value, const std::string& description,
                               dbe::TFieldCharCase char_case, std::uint8_t compression) {
  TLEDRADBDataSet::AddFieldDesc(field_no, name, type, size, required, default_value, min_value,
                                max_value, description, char_case, compression);
  TDefsGuard loading(loading_defs_);
  field_defs_.Add(name, type, size, required, default_value, min_value, max_value, description,
                  char_case, compression, field_no);
}

// The counterpart of AddFieldDesc: both lists are emptied together, otherwise the next load would
// append to the old entries of field_defs_.
void TLEDRATable::ClearFieldDescs() {
  TLEDRADBDataSet::ClearFieldDescs();
  TDefsGuard clearing(clearing_defs_);
  field_defs_.Clear();
}

namespace {

// Turns names into field numbers, so the definitions in fields must have their FieldNo set before
// this is called. WriteNewTable and AlterTable number them first, and AddIndex rereads them from
// the table.
dbe::TIndexDescriptor BuildIndexDescriptor(const TLEDRAIndexDef& def,
                                           const TLEDRAFieldDefs& fields) {
  dbe::TIndexDescriptor index;
  index.Name = def.Name;
  index.Descending = (def.Options() & ixDescending) != 0;
  index.CaseInsensitive = (def.Options() & ixCaseInsensitive) != 0;
  // A primary index is unique even if its definition does not carry ixUnique.
  index.Unique = (def.Options() & (ixUnique | ixPrimary)) != 0;
  for (const std::string& name : classlib::SplitFieldNames(def.Fields())) {
    // Fields beyond the engine's limit are dropped without an error.
    if (index.FieldCount >= dbe::kMaxIndexFields) break;
    std::uint16_t number;
    if (os::Cp1252SameText(name, "RecordID")) {
      number = dbe::kRecordIDFieldNumber;
    } else if (os::Cp1252SameText(name, "RecordHash")) {
      number = dbe::kRecordHashFieldNumber;
    } else {
      number = static_cast<std::uint16_t>(fields.Find(name).FieldNo);
    }
    index.FieldNumbers[index.FieldCount++] = number;
  }
  for (const std::string& name : classlib::SplitFieldNames(def.DescFields())) {
    const TLEDRAFieldDef* field = fields.FindDef(name);
    if (field == nullptr) continue;
    // Marks the key position, not the field number. With Fields "A;B" numbered 4 and 7 and
    // DescFields "B", the 7 is found at i = 1 and DescendingFields[1] is set. A name that is not
    // part of the key changes nothing.
    for (int i = 0; i < index.FieldCount; ++i) {
      if (index.FieldNumbers[static_cast<std::size_t>(i)] == field->FieldNo) {
        index.DescendingFields[static_cast<std::size_t>(i)] = true;
      }
    }
  }
  index.Compression = static_cast<std::uint8_t>(def.Compression);
  index.NoKeyStatistics = def.NoKeyStatistics;
  return index;
}

// The definition with the primary index first; "Only one primary index allowed per table".
void FillIndexes(const TLEDRAIndexDefs& defs, const TLEDRAFieldDefs& fields,
                 dbe::TTableDefinition& definition) {
  // The first pass only looks for the primary, so a second one raises the error before the
  // definition has received any index. If none is found, primary stays -1, every index becomes a
  // secondary one and PrimaryIndex keeps its initial value.
  int primary = -1;
  for (int i = 0; i < defs.Count(); ++i) {
    if ((defs[i].Options() & ixPrimary) == 0) continue;
    if (primary >= 0) classlib::DatabaseError("Only one primary index allowed per table");
    primary = i;
  }
  for (int i = 0; i < defs.Count(); ++i) {
    const dbe::TIndexDescriptor index = BuildIndexDescriptor(defs[i], fields);
    if (i == primary) {
      definition.PrimaryIndex = index;
    } else {
      definition.SecondaryIndexes.push_back(index);
    }
  }
}

// The table-wide settings of a definition; fields and indexes are the caller's to add.
dbe::TTableDefinition DefinitionHeader(const TCreateTableOptions& options) {
  dbe::TTableDefinition definition;
  definition.LocaleId = options.LocaleID;
  definition.UserMajorVersion = options.UserMajorVersion;
  definition.UserMinorVersion = options.UserMinorVersion;
  definition.Encrypted = options.Encrypted;
  definition.Password = options.Password;
  definition.Description = options.Description;
  definition.IndexPageSize = options.IndexPageSize;
  definition.BlobBlockSize = options.BlobBlockSize;
  definition.LastAutoInc = options.LastAutoIncValue;
  return definition;
}

}  // namespace

void TLEDRATable::CreateTable(const TCreateTableOptions& options) {
  CheckInactive();
  WriteNewTable(options);
}

// Builds the whole definition from the lists in memory, then has a cursor of its own write it. It
// does not check that the dataset is closed; CreateTable does that before calling.
void TLEDRATable::WriteNewTable(const TCreateTableOptions& options) {
  ScopedConnectionFlag flag(*this, kFlagTableOperation);
  dbe::TTableDefinition definition = DefinitionHeader(options);
  for (int i = 0; i < field_defs_.Count(); ++i) {
    // Numbers are given afresh as 1, 2, 3 in list order and stored in field_defs_, because
    // FillIndexes below looks field names up there.
    field_defs_[i].FieldNo = i + 1;
    definition.Fields.push_back(DescriptorOf(field_defs_[i], static_cast<std::uint16_t>(i + 1)));
  }
  FillIndexes(index_defs_, field_defs_, definition);
  // The text index is described like any other index, so the same function resolves its field
  // names, but it is kept apart from the primary and secondary ones.
  if (!options.TextIndexFields.empty()) {
    TLEDRAIndexDef text;
    text.Name = "Sys Text";
    text.SetFields(options.TextIndexFields);
    text.Compression = icFull;
    definition.TextIndex = BuildIndexDescriptor(text, field_defs_);
  }
  dbe::TDataCursor cursor(*Database()->Handle());
  cursor.SetTableName(table_name_);
  cursor.Exclusive = true;
  cursor.CreateTable(definition, false, false, TextParams(options));
  // The list now holds what was asked for, not what was read back from the table. If the creation
  // throws, this line is not reached and the mark stays as it was.
  index_defs_.SetUpdated(false);
}

// The definition describes the table as it should become. Field numbers link its fields to the
// stored ones, which is why existing numbers are kept here while WriteNewTable gives new ones.
void TLEDRATable::AlterTable(const TCreateTableOptions& options, bool suppress_backups) {
  CheckInactive();
  ScopedConnectionFlag flag(*this, kFlagTableOperation);
  std::int32_t highest = 0;
  // The highest number must be known before any new field is numbered, since a new field may stand
  // ahead of old ones in the list.
  for (int i = 0; i < field_defs_.Count(); ++i) highest = std::max(highest, field_defs_[i].FieldNo);
  dbe::TTableDefinition definition = DefinitionHeader(options);
  for (int i = 0; i < field_defs_.Count(); ++i) {
    // A zero marks a field that has no number yet. Numbers 1, 4, 0, 0 become 1, 4, 5, 6: the gap
    // is not filled, so a new field does not take a number missing from the list.
    if (field_defs_[i].FieldNo == 0) field_defs_[i].FieldNo = ++highest;
    definition.Fields.push_back(
        DescriptorOf(field_defs_[i], static_cast<std::uint16_t>(field_defs_[i].FieldNo)));
  }
  FillIndexes(index_defs_, field_defs_, definition);
  dbe::TDataCursor cursor(*Database()->Handle());
  cursor.SetTableName(table_name_);
  cursor.Exclusive = true;
  // Declared after the cursor and so destroyed before it; the events are detached while the cursor
  // still exists. The other maintenance methods rely on the same order.
  TCursorEventScope events(cursor, *this, {.Progress = &OnAlterProgress, .DataLost = &OnDataLost});
  cursor.AlterTable(definition, TextParams(options), suppress_backups);
  index_defs_.SetUpdated(false);
}

// Works on an open table through its own cursor and on a closed one through a temporary cursor.
// Unlike the other structure changes it does not require the dataset to be inactive.
void TLEDRATable::AddIndex(const std::string& name, const std::string& fields,
                           TIndexOptions options, const std::string& desc_fields,
                           TIndexCompression compression, bool no_key_statistics) {
  ScopedConnectionFlag flag(*this, kFlagIndexDefs);
  // Brings field_defs_ in line with the stored table, so that the names resolve to the numbers
  // really in use.
  UpdateDefinitions();
  TLEDRAIndexDef def;
  def.Name = name;
  def.SetFields(fields);
  def.SetDescFields(desc_fields);
  // Naming descending fields is enough to make the index descending; the caller need not pass
  // ixDescending as well.
  def.SetOptions(options | (desc_fields.empty() ? 0 : ixDescending));
  def.Compression = compression;
  def.NoKeyStatistics = no_key_statistics;
  const dbe::TIndexDescriptor descriptor = BuildIndexDescriptor(def, field_defs_);
  std::unique_ptr<dbe::TDataCursor> own;
  dbe::TDataCursor* cursor = cursor_.get();
  if (cursor != nullptr) {
    // A record being edited has to be dealt with before the index is built on the shared cursor,
    // and the dataset is told that the cursor's position can no longer be relied on.
    CheckBrowseMode();
    CursorPosChanged();
  } else {
    own = std::make_unique<dbe::TDataCursor>(*Database()->Handle());
    OpenHearingDataLost(*own, true);
    cursor = own.get();
  }
  TCursorEventScope events(*cursor, *this, {.Progress = &OnIndexProgress, .DataLost = &OnDataLost});
  if ((options & ixPrimary) != 0) {
    cursor->AddPrimaryIndex(descriptor, false);
  } else {
    cursor->AddSecondaryIndex(descriptor, false);
  }
  // The table's indexes are no longer those read.
  index_defs_.SetUpdated(false);
}

void TLEDRATable::DeleteTable() {
  CheckInactive();
  ScopedConnectionFlag flag(*this, kFlagTableOperation);
  dbe::TDataCursor cursor(*Database()->Handle());
  cursor.SetTableName(table_name_);
  cursor.Exclusive = true;
  cursor.DeleteTable();
  // Only the index list is marked for rereading. The field definitions stay, and CreateTable can
  // build a table from them again.
  index_defs_.SetUpdated(false);
}

void TLEDRATable::OptimizeTable(const std::string& index_name, bool suppress_backups) {
  CheckInactive();
  ScopedConnectionFlag flag(*this, kFlagTableOperation);
  dbe::TDataCursor cursor(*Database()->Handle());
  cursor.SetTableName(table_name_);
  cursor.Exclusive = true;
  TCursorEventScope events(cursor, *this, {.Progress = &OnOptimizeProgress});
  cursor.OptimizeTable(index_name, suppress_backups);
}

// Makes the same engine call as RepairTable, with the first argument true to check only.
bool TLEDRATable::VerifyTable() {
  CheckInactive();
  ScopedConnectionFlag flag(*this, kFlagTableOperation);
  dbe::TDataCursor cursor(*Database()->Handle());
  cursor.SetTableName(table_name_);
  cursor.Exclusive = true;
  TCursorEventScope events(cursor, *this,
                           {.StepProgress = &OnVerifyProgress, .Log = &OnVerifyLog});
  cursor.KnownFields = KnownDescriptors(known_field_defs_);
  // The engine is told whether progress and log handlers are attached, so both are asked of the
  // event scope, which must exist by now.
  return cursor.RepairTable(true, false, events.HasStepProgress(), events.HasLog(), false, false);
}

// Differs from VerifyTable in the first argument, the handlers used and force_index_rebuild, which
// is passed where VerifyTable gives a fixed false.
bool TLEDRATable::RepairTable(bool force_index_rebuild) {
  CheckInactive();
  ScopedConnectionFlag flag(*this, kFlagTableOperation);
  dbe::TDataCursor cursor(*Database()->Handle());
  cursor.SetTableName(table_name_);
  cursor.Exclusive = true;
  TCursorEventScope events(cursor, *this,
                           {.StepProgress = &OnRepairProgress, .Log = &OnRepairLog});
  cursor.KnownFields = KnownDescriptors(known_field_defs_);
  return cursor.RepairTable(false, false, events.HasStepProgress(), events.HasLog(),
                            force_index_rebuild, false);
}

// Only the five settings listed in the call are taken from options; its description, password and
// last autoinc value are not used. The engine's result is returned unchanged.
std::int32_t TLEDRATable::RebuildDataHeader(const TCreateTableOptions& options) {
  CheckInactive();
  ScopedConnectionFlag flag(*this, kFlagTableOperation);
  dbe::TDataCursor cursor(*Database()->Handle());
  cursor.SetTableName(table_name_);
  cursor.Exclusive = true;
  TCursorEventScope events(cursor, *this, {.Log = &OnRepairLog});
  cursor.KnownFields = KnownDescriptors(known_field_defs_);
  return cursor.RebuildDataHeader({.BlobBlockSize = options.BlobBlockSize,
                                   .IndexPageSize = options.IndexPageSize,
                                   .LocaleId = options.LocaleID,
                                   .UserMajorVersion = options.UserMajorVersion,
                                   .UserMinorVersion = options.UserMinorVersion});
}

void TLEDRATable::UpgradeTable() {
  CheckInactive();
  ScopedConnectionFlag flag(*this, kFlagTableOperation);
  dbe::TDataCursor cursor(*Database()->Handle());
  cursor.SetTableName(table_name_);
  cursor.Exclusive = true;
  TCursorEventScope events(cursor, *this,
                           {.StepProgress = &OnUpgradeProgress, .Log = &OnUpgradeLog});
  cursor.UpgradeTable();
}

}  // namespace dbc
