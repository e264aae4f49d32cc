// Execution of the table statements (each a thin layer over one engine operation on the target's
// cursor, after its IF EXISTS / IF NOT EXISTS test) and of START TRANSACTION, ROLLBACK and
// COMMIT on the statement's database.
#include <optional>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/transfer/delimited_text_values.h"
#include "dbengine/query/data_query.h"
#include "dbengine/query/forward_progress.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/query/target_table.h"

namespace dbe {
namespace {

// The text-index settings a statement passes: none when it gave none; otherwise each one not
// given is taken from base (the table's own, or the engine's defaults for a new table).
std::optional<TTextIndexParams> TextParams(const TDataQuery& query, TTextIndexParams base) {
  if (!query.HasTextOptions()) return std::nullopt;
  // The base is a copy, so overwriting it leaves the caller's settings alone. With only stop words
  // given, the space and include characters stay those of the base.
  if (query.HasStopWords) base.StopWords = query.StopWords;
  if (query.HasSpaceChars) base.SpaceChars = query.SpaceChars;
  if (query.HasIncludeChars) base.IncludeChars = query.IncludeChars;
  return base;
}

}  // namespace

void TDataQuery::ExecuteTableStatement() {
  RowsAffected = 0;
  // Transaction statements have no target table, so they must leave before Target() is used. The
  // test relies on their kinds being numbered after those of the table statements below.
  if (StatementType >= kStatementStartTransaction) {
    ExecuteTransactionStatement();
    return;
  }
  TTargetTable& target = Target();
  TDataCursor& cursor = target.Cursor();
  const bool exists = target.Exists();
  // Under IF EXISTS a missing table ends the statement quietly with RowsAffected still 0. Without
  // it execution goes on, and the engine operation meets the missing table itself.
  if (IfExists && !exists) return;
  // Limited to CREATE TABLE, because for CREATE INDEX the IF NOT EXISTS speaks of the index, and
  // its table has to exist. That case is tested once the table is open.
  if (IfNotExists && exists && StatementType == kStatementCreateTable) return;
  // Covers the paths that leave by an exception; the normal path closes explicitly at the end.
  TTargetCloser closer(target);
  cursor.CloseCursor();
  cursor.Exclusive = true;
  TForwardProgress reports(cursor, *Statement);
  switch (StatementType) {
    case kStatementCreateTable:
      cursor.CreateTable(TableDefinition, false, false,
                         TextParams(*this, DefaultTextIndexParams(TableDefinition.LocaleId)));
      break;
    case kStatementCreateIndex: {
      // Opened shared first, just to look for the index, so a statement that turns out to have
      // nothing to do never asks for exclusive access. The exclusive open follows only when the
      // index is to be built.
      target.Open(false);
      const bool index_exists = cursor.IndexExists(CreateIndexes.front()->IndexName);
      if (IfNotExists && index_exists) break;
      target.Open(true);
      TForwardProgress open_reports(cursor, *Statement);
      cursor.AddSecondaryIndex(TableDefinition.SecondaryIndexes.front(), false);
      break;
    }
    case kStatementAlterTable: {
      if (!AlterChanged) break;
      std::optional<TTextIndexParams> text;
      if (HasTextOptions()) {
        // The table is opened only to read its present text settings, which fill in the options
        // the statement left out. It is closed again before AlterTable runs. Without text options
        // nothing is opened and no settings are passed.
        target.Open(true);
        text = TextParams(*this, cursor.GetTextIndexParams());
        target.Close();
      }
      TForwardProgress closed_reports(cursor, *Statement);
      cursor.AlterTable(TableDefinition, text, NoBackup);
      break;
    }
    case kStatementEmptyTable:
      target.Open(true);
      // Counted before emptying, since afterwards the number of removed rows could no longer be
      // read from the table.
      RowsAffected = cursor.GetRecordCount();
      cursor.EmptyTable();
      break;
    case kStatementOptimizeTable:
      cursor.OptimizeTable(IndexName, NoBackup);
      // The rows it rewrote: every row of the table.
      target.Open(true);
      RowsAffected = cursor.GetRecordCount();
      break;
    case kStatementExportTable:
    case kStatementImportTable: ExecuteTransfer(); break;
    case kStatementVerifyTable:
    case kStatementRepairTable:
      // Verify and repair are the same engine call; the first argument is true for a verify.
      cursor.RepairTable(StatementType == kStatementVerifyTable, false,
                         reports.HasStepProgress(), reports.HasLog(), ForceIndexRebuild, false);
      break;
    case kStatementUpgradeTable: cursor.UpgradeTable(); break;
    case kStatementDropTable: cursor.DeleteTable(); break;
    case kStatementRenameTable: cursor.RenameTable(NewTableName); break;
    case kStatementDropIndex: {
      target.Open(true);
      // PRIMARY in any letter case means the primary index, which the engine calls take as an
      // empty name. It counts as present only when the table has one other than the default, so IF
      // EXISTS on a table with just the default does nothing.
      const bool primary = CompareIgnoreCase(IndexName, "PRIMARY") == 0;
      const std::string name = primary ? std::string() : IndexName;
      const bool present = primary ? !cursor.HasDefaultPrimaryIndex() : cursor.IndexExists(name);
      if (IfExists && !present) break;
      cursor.DeleteIndex(name);
      break;
    }
    default: break;
  }
  // An error from this close reaches the caller, whereas the closer's destructor would swallow it.
  target.Close();
}

void TDataQuery::ExecuteTransfer() {
  TTargetTable& target = Target();
  TDataCursor& cursor = target.Cursor();
  // Replaces the exclusive mode the caller set on the cursor with the one the statement asked for.
  // The caller also does the closing.
  target.Open(TransferExclusive);
  TForwardProgress reports(cursor, *Statement);
  std::vector<TFieldDescriptor> fields;
  // No column list means every field in table order, numbered from 1. A list gives the fields in
  // the order written, which need not be the table's.
  if (TransferColumns.empty()) {
    for (std::int32_t number = 1; number <= cursor.GetFieldCount(); ++number) {
      fields.push_back(cursor.GetFieldDesc(number));
    }
  } else {
    for (const std::string& name : TransferColumns) fields.push_back(cursor.FindField(name));
  }
  constexpr std::size_t kMaxTransferFields = 1023;
  // The list is cut rather than refused: with 1030 columns the first 1023 are transferred.
  if (fields.size() > kMaxTransferFields) fields.resize(kMaxTransferFields);
  const TDelimitedTextFormats formats{DateFormat, TimeFormat, DecimalSeparator};
  // A server reports the transfer's progress back only when asked to.
  const bool progress = static_cast<bool>(Statement->QueryProgress);
  // The file name is used exactly as written: no expansion of any kind.
  RowsAffected =
      StatementType == kStatementExportTable
          ? cursor.ExportTable(FileName, Delimiter, fields, formats, WithHeaders, progress)
          : cursor.ImportTable(FileName, Delimiter, fields, formats, WithHeaders, progress);
}

void TDataQuery::ExecuteTransactionStatement() {
  TDataDirectory& directory = Statement->Directory();
  const std::string path = directory.GetPath();
  switch (StatementType) {
    case kStatementStartTransaction:
      // The flag belongs to the directory, so the test is per database: START needs no transaction
      // open there, while ROLLBACK and COMMIT need one.
      if (directory.InTransaction) {
        Statement->RaiseExecutionError("Transaction already in progress for " + path +
                                       " database");
      }
      directory.StartTransaction(false, TransactionTables);
      break;
    case kStatementRollback:
      if (!directory.InTransaction) {
        Statement->RaiseExecutionError("No transaction in progress for " + path + " database");
      }
      directory.RollbackTransaction(false);
      break;
    case kStatementCommit:
      if (!directory.InTransaction) {
        Statement->RaiseExecutionError("No transaction in progress for " + path + " database");
      }
      directory.CommitTransaction(CommitFlush, true, false);
      break;
    default: break;
  }
}

}  // namespace dbe
