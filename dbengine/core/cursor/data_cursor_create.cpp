// Creating a table through the cursor: the definition checks, then the directory's create.
#include <utility>

#include "dbengine/core/base/byte_functions.h"
#include "dbengine/core/base/engine_strings.h"
#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/cursor/table_definition_checks.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {

// Creates a table through a cursor that must be closed, exclusive and writable. CreateTable rounds
// the page and block sizes, passes the definition through CheckTableDefinition, then either hands
// the work to the server or has the directory make the table and attaches it to this cursor. The
// field and index checks return a fault instead of raising, and RaiseFault turns that into an
// engine error carrying the database, table, field and index names.
void TDataCursor::RaiseFault(const TDefinitionFault& fault) const {
  GetSession().DataEngine().RaiseError(fault.Code, {.DatabaseName = directory_->GetPath(),
                                                    .TableName = GetTableName(),
                                                    .FieldName = fault.FieldName,
                                                    .IndexName = fault.IndexName});
}

void TDataCursor::CheckClosed() const {
  if (Active()) RaiseError(LEDRA_TABLEOPEN);
}
void TDataCursor::CheckExclusive() const {
  if (!Exclusive) RaiseError(LEDRA_NEEDEXCLACCESS);
}
void TDataCursor::CheckWritable() const {
  if (ReadOnly) RaiseError(LEDRA_OSEACCES);
}

// Active() is tested first, so a closed cursor answers false without touching table_.
bool TDataCursor::IndexExists(const std::string& name) const {
  return Active() && table_->IndexFile().IndexNameExists(name);
}

// The first failing check raises, so a definition with several mistakes reports just one.
void TDataCursor::CheckTableDefinition(TTableDefinition& definition) const {
  const std::string password = TrimBlanks(definition.Password);
  // A password matters only for an encrypted table. One made of blanks alone counts as missing,
  // because the trimmed text is measured.
  if (definition.Encrypted && (password.empty() || password.size() > kMaxPasswordLength)) {
    RaiseError(LEDRA_INVALIDPASSWORD);
  }
  // Locale 0 passes without a lookup.
  if (definition.LocaleId != 0 && !IsInstalledLocale(definition.LocaleId)) {
    RaiseError(LEDRA_CANNOTLOADLDDRV);
  }
  if (definition.Fields.empty() ||
      definition.Fields.size() > static_cast<std::size_t>(kMaxTableFields)) {
    RaiseError(LEDRA_FLDLIMIT);
  }
  if (definition.IndexPageSize < TIndexFile::kMinPageSize ||
      definition.IndexPageSize > TIndexFile::kMaxPageSize ||
      definition.SecondaryIndexes.size() > static_cast<std::size_t>(kMaxSecondaryIndexes)) {
    RaiseError(LEDRA_INDEXLIMIT);
  }
  if (definition.BlobBlockSize < kMinBlobBlockSize ||
      definition.BlobBlockSize > kMaxBlobBlockSize) {
    RaiseError(LEDRA_BLOBLIMIT);
  }
  if (auto fault = CheckFieldDefinitions(definition.Fields, true, false)) RaiseFault(*fault);
  if (auto fault = CheckIndexDefinitions(definition.IndexPageSize, definition.PrimaryIndex,
                                         definition.SecondaryIndexes, definition.TextIndex,
                                         definition.Fields)) {
    RaiseFault(*fault);
  }
}

void TDataCursor::CreateTable(TTableDefinition definition, bool replace_existing,
                              bool open_afterwards,
                              const std::optional<TTextIndexParams>& text_params) {
  directory_->CommitBeforeMaintenance();
  CheckClosed();
  CheckExclusive();
  CheckWritable();
  // Rounding precedes the checks, so the limits apply to the sizes the table will really get: 4097
  // becomes 4104 and is tested as 4104.
  definition.IndexPageSize = RoundUpToMultiple(definition.IndexPageSize, 8);
  definition.BlobBlockSize = RoundUpToMultiple(definition.BlobBlockSize, 8);
  CheckTableDefinition(definition);
  if (remote_) {
    // The server holds the files: it tests for an existing table and replaces it.
    RemoteCreateTable(definition, replace_existing, text_params);
    if (open_afterwards) OpenCursor();
    return;
  }
  // The exchange clears the flag on each local create, so one earlier name check spares one test
  // here and no more.
  const bool name_checked = std::exchange(TempNameChecked, false) && TemporaryTable;
  if (!name_checked && directory_->TableExists(table_name_, false, TemporaryTable)) {
    if (!replace_existing) RaiseError(LEDRA_TABLEEXISTS);
    directory_->DeleteTable(table_name_);
  }
  table_ = &directory_->CreateTable(table_name_, definition, TemporaryTable);
  // From here the cursor holds the new table, so a failure must close it before the error travels
  // on.
  try {
    // Without parameters given, the new table owes the defaults (TextIndexDefaultsOwed).
    if (text_params) SetTextIndexParams(*text_params);
    text_params_changed_ = true;
    if (open_afterwards) {
      OpenOnTable();
    } else {
      // The create has already attached the table, so a caller who did not ask for it open needs
      // it let go.
      CloseCursor(false);
    }
  } catch (...) {
    CloseCursor(false);
    throw;
  }
}

}  // namespace dbe
