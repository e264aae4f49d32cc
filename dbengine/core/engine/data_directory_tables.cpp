// The directory's table operations: create, open, release, rename and delete.
#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"

namespace dbe {

namespace {

// A table counts as busy even with OpenCount 0 while its own transaction runs, because uncommitted
// state still hangs on the object.
bool InUse(const TDataTable& table) { return table.OpenCount > 0 || table.InTransaction; }

}  // namespace

TDataTable& TDataDirectory::CreateTable(const std::string& name, const TTableDefinition& definition,
                                        bool temporary) {
  if (ReadOnly) Raise(LEDRA_OSEACCES, name);
  if (IsRemote()) RefuseTableFiles();
  // A name already in the list reuses its object instead of adding a second entry. A busy table is
  // refused first, and kept files are closed before the object creates the table again.
  if (TDataTable* existing = FindTable(name)) {
    if (InUse(*existing)) Raise(LEDRA_OSEACCES, existing->GetTableName());
    CloseKeptFiles(*existing);
    existing->Exclusive = true;
    existing->CreateTable(definition, temporary);
    return *existing;
  }
  auto table = std::make_unique<TDataTable>(*this, name);
  table->Exclusive = true;
  table->CreateTable(definition, temporary);
  // The reference is taken before the move because table is empty afterwards. The object itself
  // stays where it is on the heap, so the reference remains valid.
  TDataTable& created = *table;
  Insert(std::move(table));
  return created;
}

TDataTable& TDataDirectory::OpenTable(const std::string& name, const std::string& display_name,
                                      bool exclusive, bool temporary,
                                      const TDirectoryClient* statement_result,
                                      const TDirectoryClient* statement_source, bool not_counted,
                                      bool check_headers) {
  // Equal pointers, including two nulls, mean the open takes a reference. ReleaseTable makes the
  // same comparison before Release, so callers must pass matching pairs to both.
  const bool add_reference = statement_source == statement_result;
  const bool joins_transaction =
      InTransaction && !LimitedTransaction && statement_result == nullptr;
  if (TDataTable* existing = FindTable(name)) {
    // An uncounted request takes the listed table exactly as it is: no check for exclusive use, no
    // Open and no reference.
    if (not_counted) return *existing;
    if (existing->OpenCount > 0 || existing->InTransaction || KeepTablesOpen) {
      // Exclusive use on either side refuses the open, except for a table with OpenCount 0 that is
      // still in a transaction, which may be opened again whatever the flags say.
      if ((existing->Exclusive || exclusive) &&
          (existing->OpenCount > 0 || !existing->InTransaction)) {
        Raise(LEDRA_OSEACCES, existing->GetTableName());
      }
      existing->Open(false, check_headers);
    } else {
      existing->Exclusive = exclusive;
      existing->Temporary = temporary;
      existing->Open(false, check_headers);
      if (joins_transaction) existing->StartTransaction();
    }
    if (add_reference) existing->AddRef();
    return *existing;
  }
  // The new table enters the list only after Open, AddRef and StartTransaction have succeeded. If
  // one of them throws, the unique_ptr frees the object and the list is unchanged.
  auto table = std::make_unique<TDataTable>(*this, name);
  table->DisplayName = display_name;
  table->Exclusive = exclusive;
  table->Temporary = temporary;
  table->ReadOnly = ReadOnly;
  table->Open(not_counted, check_headers);
  if (add_reference && !not_counted) table->AddRef();
  if (joins_transaction) table->StartTransaction();
  TDataTable& opened = *table;
  Insert(std::move(table));
  return opened;
}

void TDataDirectory::ReleaseTable(TDataTable& table, bool discard, bool not_counted,
                                  const TDirectoryClient* statement_source,
                                  const TDirectoryClient* statement_result) {
  if (PositionOf(table) == tables_.size()) Raise(LEDRA_OSENOENT, table.GetTableName());
  // The uncounted path ignores KeepTablesOpen: a table with no opens and no transaction leaves the
  // list at once. The list entry owns the table, so callers must not use their reference after a
  // release.
  if (not_counted) {
    table.Close(discard, true);
    if (table.OpenCount == 0 && !table.InTransaction) Remove(table);
    return;
  }
  if (table.OpenCount > 0) table.Close(discard, false);
  // KeepTablesOpen spares a table with no opens left only when it is not exclusive. Release is
  // called just for a table that stays listed.
  if (table.OpenCount == 0 && !table.InTransaction && (!KeepTablesOpen || table.Exclusive)) {
    Remove(table);
  } else if (statement_source == statement_result) {
    table.Release();
  }
}

void TDataDirectory::CloseKeptFiles(TDataTable& table) {
  if (table.OpenCount > 0) Raise(LEDRA_OSEACCES, table.GetTableName());
  if (KeepTablesOpen && table.IsOpen && !table.InTransaction) {
    // KeepTablesOpen belongs to the whole directory, so it is off only while this one Close runs,
    // and the saved value returns on the throwing path too.
    const bool keep = KeepTablesOpen;
    KeepTablesOpen = false;
    try {
      table.Close(false, true);
    } catch (...) {
      KeepTablesOpen = keep;
      throw;
    }
    KeepTablesOpen = keep;
  }
}

void TDataDirectory::RenameTable(const std::string& old_name, TDataDirectory& target,
                                 bool to_upgrade_names, const std::string& new_name) {
  if (ReadOnly) Raise(LEDRA_OSEACCES, old_name);
  if (IsRemote()) RefuseTableFiles();
  if (TDataTable* existing = FindTable(old_name)) {
    CloseKeptFiles(*existing);
    existing->RenameTable(target, new_name, to_upgrade_names);
    // The entry is taken out before its name changes and goes back through Insert, so its place is
    // worked out from the new name.
    const std::size_t at = PositionOf(*existing);
    std::unique_ptr<TDataTable> moved = std::move(tables_[at]);
    tables_.erase(tables_.begin() + static_cast<std::ptrdiff_t>(at));
    moved->SetName(new_name);
    Insert(std::move(moved));
    return;
  }
  // A table that is not listed gets a local object just for the file work; it never enters the
  // list.
  TDataTable temporary(*this, old_name);
  temporary.RenameTable(target, new_name, to_upgrade_names);
}

void TDataDirectory::DeleteTable(const std::string& name) {
  if (ReadOnly) Raise(LEDRA_OSEACCES, name);
  if (IsRemote()) RefuseTableFiles();
  if (TDataTable* existing = FindTable(name)) {
    // This raises while the table has opens, before DeleteTable can touch its files. The entry is
    // removed last, so a failed delete leaves it listed.
    CloseKeptFiles(*existing);
    existing->DeleteTable();
    Remove(*existing);
    return;
  }
  TDataTable temporary(*this, name);
  temporary.DeleteTable();
}

}  // namespace dbe
