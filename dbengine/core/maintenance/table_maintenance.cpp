// The cursor's operations on a table as a whole: optimize, copy, empty, delete, rename and the
// index file's backup copy.
#include <algorithm>
#include <memory>
#include <vector>

#include "dbengine/core/cursor/cursor_progress.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/remote_call.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/maintenance/table_rebuild.h"
#include "dbengine/core/maintenance/table_record_copy.h"
#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/files/engine_paths.h"

namespace dbe {
namespace {

// A directory the session opened for a copy's destination, closed again at the end.
class TOpenedDirectory {
 public:
  // A null directory means that nothing was opened for the copy, and the destructor then closes
  // nothing.
  TOpenedDirectory(TDataSession& session, TDataDirectory* directory)
      : session_(session), directory_(directory) {}
  ~TOpenedDirectory() {
    if (directory_ != nullptr) session_.CloseDirectory(directory_, false);
  }
  TOpenedDirectory(const TOpenedDirectory&) = delete;
  TOpenedDirectory& operator=(const TOpenedDirectory&) = delete;

 private:
  TDataSession& session_;
  TDataDirectory* directory_;
};

bool IsDelimiter(char c) { return c == '\\' || c == '/'; }

// CopyTable adds one slash itself, so "data//" and "data" both end as "data/".
std::string TrimDelimiters(std::string text) {
  while (!text.empty() && IsDelimiter(text.back())) text.pop_back();
  return text;
}

// Leading delimiters and letter case do not count, so "/memory" names the in-memory directory too.
// Trailing delimiters must be trimmed beforehand, as CopyTable does.
bool NamesMemory(std::string text) {
  const auto start = std::find_if_not(text.begin(), text.end(), IsDelimiter);
  return CompareIgnoreCase(std::string(start, text.end()), "Memory") == 0;
}

}  // namespace

// Rebuilds the table under a temporary name and then puts the new files in place of the old ones.
// The table must be closed on entry; a local run opens it for the copy and closes it again before
// any of its files are replaced. A remote session leaves the whole work to the server.
void TDataCursor::OptimizeTable(const std::string& index_name, bool no_backup) {
  directory_->CommitBeforeMaintenance();
  CheckClosed();
  CheckExclusive();
  CheckWritable();
  if (IsRemote()) {
    const bool report_progress = static_cast<bool>(callbacks_.Progress);
    return RemoteRequest(REQUEST_OPTIMIZETABLE, false, [&](TRemoteCall& call) {
      call.WriteString(table_name_).WriteString(index_name).Write(no_backup).Write(report_progress);
    }, {});
  }
  OpenCursor();
  TOpenTableDefinition source;
  const std::string temp_name = FreshTableName(*directory_, "_optimize");
  const TTableFiles temp_files(*directory_, temp_name);
  {
    // Closes the source at the end of this block, on success and on error, so that the file
    // operations below do not meet an open table.
    TCloseOnExit close_source(*this);
    SetIndexName(index_name);
    source = DefinitionOfOpenTable(*this);
    try {
      TDataCursor target(*directory_);
      target.SetTableName(temp_name);
      target.SetDisplayName(table_name_);
      target.Exclusive = true;
      target.CreateTable(source.Definition, true, true, source.TextParams);
      CopyRecordsInto(*this, target, source);
      // Closed explicitly within the try, so an error on closing also removes the temporary table
      // and leaves the original in place.
      target.Close();
    } catch (...) {
      // The target cursor belongs to the try block and is already destroyed here, so the files are
      // no longer held by it when they are deleted.
      DeleteTableQuietly(*directory_, temp_name);
      throw;
    }
  }
  const TTableFiles files(*directory_, table_name_);
  // Reached only after a complete copy. The old files must leave their names first, deleted or
  // renamed to backups, before the temporary ones can take them.
  if (no_backup) {
    files.Delete();
  } else {
    files.RenameToBackup();
  }
  temp_files.MoveTo(files);
}

// Copies the open table, record by record, into a new one in the given directory, or in the
// cursor's own when the destination is empty. The read lock is held from before the definition is
// taken until the copy ends.
void TDataCursor::CopyTable(const std::string& destination, const std::string& table_name,
                            bool copy_indexes) {
  directory_->CommitBeforeMaintenance();
  if (!Active()) RaiseError(LEDRA_TABLEOPEN);
  if (IsRemote()) {
    const bool report_progress = static_cast<bool>(callbacks_.Progress);
    return RemoteRequest(
        REQUEST_COPYTABLE, false,
        [&](TRemoteCall& call) {
          call.WriteString(destination).WriteString(table_name).Write(copy_indexes).Write(
              report_progress);
        },
        [&](TReplyReader& reply) { ReadReplyPosition(reply); });
  }
  ReadLockTable();
  // The guard is set up after the lock succeeded, so a failed lock is not released. Its destructor
  // swallows errors because one thrown during unwinding would end the process.
  struct TReadUnlock {
    TDataCursor& cursor;
    ~TReadUnlock() {
      try {
        cursor.ReadUnlockTable();
      } catch (...) {  // the failure on its way out matters more
      }
    }
  } unlock{*this};
  TDataSession& session = GetSession();
  const std::string wanted = TrimDelimiters(destination);
  TDataDirectory* target_directory = directory_;
  TDataDirectory* opened = nullptr;
  if (!wanted.empty()) {
    opened = NamesMemory(wanted) ? session.OpenDirectory("Memory", "", 0, false, true)
                    : session.OpenDirectory("", wanted + "/", 0, false, false);
    target_directory = opened;
  }
  // Declared before the target cursor and therefore destroyed after it, so the directory is not
  // closed while the cursor still uses it.
  const TOpenedDirectory release(session, opened);
  TOpenTableDefinition source = DefinitionOfOpenTable(*this);
  TTableDefinition& definition = source.Definition;
  // A cursor with fields of its own (a live query result) is copied as it shows its records.
  std::vector<std::int32_t> shown;
  if (fields_.OwnFields()) {
    shown = DefineShownFieldCopy(*this, definition, copy_indexes);
  } else {
    // Counted before the hidden fields are erased: with 12 fields, 3 of them hidden,
    // KeepIndexesWithin gets 12 although 9 remain.
    const auto field_count = static_cast<std::int32_t>(definition.Fields.size());
    std::erase_if(definition.Fields, [](const TFieldDescriptor& field) { return field.Hidden; });
    KeepIndexesWithin(definition, field_count, copy_indexes);
  }
  TDataCursor target(*target_directory);
  target.SetTableName(table_name);
  target.SetDisplayName(table_name_);
  target.Exclusive = true;
  // A table of the name that was there before is replaced only by a complete copy; one the
  // create refused is left alone.
  const bool existed = target_directory->TableExists(table_name, false, false);
  bool created = false;
  try {
    target.CreateTable(definition, true, true, copy_indexes ? std::optional(source.TextParams)
                                                            : std::nullopt);
    // Set only once the create has returned, which lets the handler below tell a refused create
    // from a failed copy.
    created = true;
    CopyRecordsInto(*this, target, source, shown);
    target.Close();
  } catch (...) {
    try {
      target.Close();  // releases the table state even when its last writes fail
    } catch (...) {
    }
    // With no earlier table, whatever a failed create left is removed. With an earlier one and a
    // refused create, both conditions are false and that table stays. After a successful create
    // the partial copy goes in either case.
    if (created || !existed) DeleteTableQuietly(*target_directory, target.TableName());
    throw;
  }
}

void TDataCursor::EmptyTable() {
  directory_->CommitBeforeMaintenance();
  if (!Active()) RaiseError(LEDRA_TABLEOPEN);
  CheckExclusive();
  CheckWritable();
  if (IsRemote()) {
    RemoteRequest(REQUEST_EMPTYTABLE, false, {}, [&](TReplyReader& reply) {
      ReadReplyPosition(reply);
    });
    // The server has emptied the table, so a record still deferred here and the bytes of the
    // current one no longer belong to anything and are cleared.
    DropDeferredRecord();
    std::fill(current_record_.begin(), current_record_.end(), std::uint8_t{0});
    return;
  }
  // The text index's parameters stay with the cursor, uncopied, and go into the emptied file
  // with the next store (a canned result is emptied on every run); defaults still owed stay so.
  if (!TextIndexDefaultsOwed()) GetTextIndexParams();
  // The parameters have to be fetched before this call; the changed flag after it marks them for
  // writing.
  table_->EmptyTable();
  text_params_changed_ = true;
  // The cursor's state still describes the records just removed, so it is reset before the cursor
  // is placed at the beginning.
  ResetState();
  SetToBegin();
}

void TDataCursor::DeleteTable() {
  directory_->CommitBeforeMaintenance();
  CheckClosed();
  if (IsRemote()) {
    return RemoteRequest(REQUEST_DELETETABLE, false,
                         [&](TRemoteCall& call) { call.WriteString(table_name_); }, {});
  }
  std::array<std::uint8_t, 512> header{};
  std::string password;
  // Neither result is used. The call is made for its errors: an unreadable header, a wrong
  // signature or a missing password stops the deletion here, and so does an encrypted table of an
  // older format.
  GetDataHeader(header, password);
  directory_->DeleteTable(table_name_);
}

void TDataCursor::RenameTable(const std::string& new_name) {
  directory_->CommitBeforeMaintenance();
  CheckClosed();
  if (IsRemote()) {
    return RemoteRequest(REQUEST_RENAMETABLE, false, [&](TRemoteCall& call) {
      call.WriteString(table_name_).WriteString(new_name);
    }, {});
  }
  std::array<std::uint8_t, 512> header{};
  std::string password;
  // Serves as the same check as in DeleteTable, before any file is renamed.
  GetDataHeader(header, password);
  // Only a name: the files stay in the table's directory.
  const std::string name =
      ExtractFileBaseName(new_name, GetSession().DataEngine().DataExtension)
          .substr(0, TDataTable::kMaxNameLength);
  directory_->RenameTable(table_name_, *directory_, false, name);
}

// Works without the header check of RenameTable, so no password is asked for.
void TDataCursor::RenameToBackup() {
  directory_->CommitBeforeMaintenance();
  CheckClosed();
  TTableFiles(*directory_, table_name_).RenameToBackup();
}

// The name is passed on as given, neither reduced to its base name nor shortened as in
// RenameTable, so the caller has to supply it in its final form.
void TDataCursor::MoveTableTo(TDataDirectory& target, const std::string& name) {
  directory_->CommitBeforeMaintenance();
  CheckClosed();
  directory_->RenameTable(table_name_, target, false, name);
}

void TDataCursor::BeginIndexBackup(TDataDirectory& target) {
  if (!Active()) RaiseError(LEDRA_TABLEOPEN);
  table_->BeginIndexBackup(target);
}

void TDataCursor::EndIndexBackup(TDataDirectory& target, bool skip_restore, bool remove) {
  if (!Active()) RaiseError(LEDRA_TABLEOPEN);
  // The table's parameter has the opposite sense: skip_restore false is passed as true.
  table_->EndIndexBackup(target, !skip_restore, remove);
  // After a restore the cursor's view of the table may be out of date and is reloaded; with
  // skip_restore it is kept.
  if (!skip_restore) ReloadTableState(true, true, true);
}

}  // namespace dbe
