/*
 * Describes an open table well enough to create a second one like it, finds an unused name for
 * that second table, and renames or removes a table's data, index and BLOB files. The definition
 * is read from the cursor's live state, so the cursor must still be open then. The file operations
 * go by path alone and pass the directory's in-memory flag along, so memory tables take the same
 * route. The quiet variants swallow exceptions because they run while another failure is being
 * reported.
 */
#include "dbengine/core/maintenance/table_rebuild.h"

#include "dbengine/core/base/byte_functions.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/data_header.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/table_file_header.h"
#include "dbengine/core/maintenance/upgrade_files.h"

namespace dbe {
namespace {

// Works on a by-value copy, so the descriptor passed in keeps its key size.
TIndexDescriptor WithoutKeySize(TIndexDescriptor index) {
  index.KeySize = 0;
  return index;
}

TDataEngine& EngineOf(const TDataDirectory& directory) {
  return directory.Session().DataEngine();
}

}  // namespace

TOpenTableDefinition DefinitionOfOpenTable(TDataCursor& cursor) {
  TDataTable& table = *cursor.Table();
  const TDataFileHeader& state = table.DataFile().State();
  const TDataHeader& header = state.Header();
  TOpenTableDefinition result;
  TTableDefinition& definition = result.Definition;
  definition.LocaleId = header.LocaleId;
  definition.UserMajorVersion = header.UserMajorVersion;
  definition.UserMinorVersion = header.UserMinorVersion;
  definition.Encrypted = header.Encrypted;
  definition.Password = table.GetPassword();
  definition.Description = header.Description;
  definition.IndexPageSize = header.IndexPageSize;
  definition.BlobBlockSize = header.BlobBlockSize;
  definition.LastAutoInc = header.LastAutoInc;
  definition.Fields = state.Fields();
  // A default primary index leaves PrimaryIndex as constructed; an empty descriptor stands for the
  // RecordID index.
  if (!cursor.HasDefaultPrimaryIndex()) {
    definition.PrimaryIndex = WithoutKeySize(cursor.GetIndexDesc(0));
  }
  // Entry 0 is the primary index, so the secondary ones run from 1 up to and including the count:
  // with a count of 2, entries 1 and 2 are read.
  for (std::int32_t index = 1; index <= cursor.GetIndexCount(); ++index) {
    definition.SecondaryIndexes.push_back(WithoutKeySize(cursor.GetIndexDesc(index)));
  }
  definition.TextIndex = WithoutKeySize(cursor.GetIndexDesc(kTextIndexEntry));
  result.TextParams = cursor.GetTextIndexParams();
  result.LastRecordID = header.LastRecordID;
  return result;
}

// An exception leaving a destructor would end the program. A failed close is swallowed on the
// normal way out too, so an operation that must learn of it has to close the cursor itself.
TCloseOnExit::~TCloseOnExit() {
  try {
    cursor_.Close();
  } catch (...) {  // the failure on its way out matters more
  }
}

void DeleteTableQuietly(TDataDirectory& directory, const std::string& table_name) noexcept {
  try {
    // What the half-built table did not write yet is dropped, not written: a full disk would
    // refuse it and keep the state, and with it the files, open.
    if (TDataTable* state = directory.FindTable(table_name)) {
      state->Abandon();
      directory.ReleaseTable(*state, true, true, nullptr, nullptr);  // forgets the state
    }
    directory.DeleteTable(table_name);
  } catch (...) {  // the failure being reported matters more than a leftover file
  }
  // Stands outside the try block, so the files are removed by path even when releasing the state
  // or DeleteTable threw.
  TTableFiles(directory, table_name).DeleteQuietly();
}

// Only the data file's name is tested, and nothing reserves the name: it is taken once the caller
// creates the table. With prefix "p" and 42 drawn, the candidate is "p42".
std::string FreshTableName(TDataDirectory& directory, const std::string& prefix) {
  TDataEngine& engine = EngineOf(directory);
  const TUpgradeFiles files(engine, directory.IsMemory());
  for (;;) {
    const std::string name = prefix + std::to_string(engine.Random(1000000000));
    if (!files.Exists(directory.Path() + name + engine.DataExtension)) return name;
  }
}

TTableFiles::TTableFiles(TDataDirectory& directory, std::string table_name)
    : directory_(directory), table_name_(std::move(table_name)) {}

// The parts are joined as they are, so a separator or dot must already be in the path or
// extension.
std::string TTableFiles::PathOf(const std::string& extension) const {
  return directory_.Path() + table_name_ + extension;
}

std::string TTableFiles::Data() const { return PathOf(EngineOf(directory_).DataExtension); }
std::string TTableFiles::Index() const { return PathOf(EngineOf(directory_).IndexExtension); }
std::string TTableFiles::Blob() const { return PathOf(EngineOf(directory_).BlobExtension); }

void TTableFiles::RenameToBackup() const {
  TDataEngine& engine = EngineOf(directory_);
  const TUpgradeFiles files(engine, directory_.IsMemory());
  const std::pair<std::string, std::string> moves[] = {
      {Data(), PathOf(engine.DataBackupExtension)},
      {Index(), PathOf(engine.IndexBackupExtension)},
      {Blob(), PathOf(engine.BlobBackupExtension)}};
  for (const auto& [name, backup] : moves) {
    if (files.Exists(name)) files.Replace(name, backup);
  }
}

void TTableFiles::Delete() const {
  TDataEngine& engine = EngineOf(directory_);
  const TUpgradeFiles files(engine, directory_.IsMemory());
  for (const std::string& name : {Data(), Index(), Blob()}) {
    if (!files.Exists(name)) continue;
    const std::int32_t result = engine.DeleteFile(name, directory_.IsMemory());
    // DeleteFile reports failure as a negated error code: -5 would be raised as error 5. The first
    // failure ends the loop, leaving later files in place.
    if (result < 0) engine.RaiseError(static_cast<TErrorCode>(-result), {.TableName = name});
  }
}

void TTableFiles::DeleteQuietly() const noexcept {
  try {
    TUpgradeFiles(EngineOf(directory_), directory_.IsMemory()).DeleteQuietly(
        {Data(), Index(), Blob()});
  } catch (...) {  // the failure being reported matters more than a leftover file
  }
}

// This table's engine and in-memory flag serve both paths, so both directories must be of the same
// kind. A file missing here leaves the target's own file untouched, which is why those must be
// gone beforehand.
void TTableFiles::MoveTo(const TTableFiles& target) const {
  const TUpgradeFiles files(EngineOf(directory_), directory_.IsMemory());
  const std::pair<std::string, std::string> moves[] = {
      {Data(), target.Data()}, {Index(), target.Index()}, {Blob(), target.Blob()}};
  for (const auto& [name, destination] : moves) {
    if (files.Exists(name)) files.Replace(name, destination);
  }
}

}  // namespace dbe
