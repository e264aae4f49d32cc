/*
 * Parses the tail of the whole-table and transaction statements straight into the fields of the
 * query, from which execution later reads them. Parse picks a routine by statement kind, and each
 * routine consumes tokens from the statement's shared parser in one fixed clause order. Optional
 * clauses that are absent mostly leave the query's field as it was. The end-of-statement check
 * runs last for every kind, so the routines handle only their own clauses.
 */
#include "dbengine/query/table_statement_grammar.h"

#include "dbengine/query/data_query.h"
#include "dbengine/query/grammar_words.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/sql/node_values.h"

namespace dbe {

TTableStatementGrammar::TTableStatementGrammar(TDataQuery& query)
    : query_(query), parser_(query.Statement->Parser) {}

void TTableStatementGrammar::Parse() {
  switch (query_.StatementType) {
    case kStatementOptimizeTable: ParseOptimizeTable(); break;
    case kStatementExportTable: ParseTransfer(false); break;
    case kStatementImportTable: ParseTransfer(true); break;
    case kStatementRepairTable:
      ParseIfExistsAndTable();
      if (SkipKeyword(parser_, "FORCEINDEXREBUILD")) query_.ForceIndexRebuild = true;
      break;
    case kStatementRenameTable: ParseRenameTable(); break;
    case kStatementDropIndex: ParseDropIndex(); break;
    case kStatementStartTransaction: ParseStartTransaction(); break;
    case kStatementRollback: SkipKeyword(parser_, "WORK"); break;
    case kStatementCommit: ParseCommit(); break;
    default: ParseIfExistsAndTable(); break;  // EMPTY, VERIFY, UPGRADE, DROP TABLE
  }
  query_.ParseEndOfStatement();
}

void TTableStatementGrammar::ParseIfExistsAndTable() {
  // Once IF is read, EXISTS is compulsory. The flag is only ever set here, never reset.
  if (SkipKeyword(parser_, "IF")) {
    RequireKeyword(parser_, "EXISTS");
    query_.IfExists = true;
  }
  query_.TargetTableName = query_.ParseTableNameText();
}

void TTableStatementGrammar::ParseOptimizeTable() {
  ParseIfExistsAndTable();
  // Cleared first, so that without ON the optimize call gets an empty index name instead of a
  // leftover one.
  query_.IndexName.clear();
  if (SkipKeyword(parser_, "ON")) {
    if (!IsNameToken(parser_)) parser_.ErrorExpected("index name", false);
    query_.IndexName = parser_.TokenString();
    parser_.NextToken();
  }
  if (SkipKeyword(parser_, "NOBACKUP")) query_.NoBackup = true;
}

void TTableStatementGrammar::ParseTransfer(bool import) {
  ParseIfExistsAndTable();
  if (SkipKeyword(parser_, "EXCLUSIVE")) query_.TransferExclusive = true;
  RequireKeyword(parser_, import ? "FROM" : "TO");
  // A path is a quoted or bracketed name, taken as written.
  if (!IsNameToken(parser_)) parser_.ErrorExpected("file name", false);
  query_.FileName = parser_.TokenString();
  parser_.NextToken();
  // The clauses are tried once each in this order, so a DATE written before COLUMNS is not picked
  // up by the column list, and COLUMNS is then left unread for the end-of-statement check.
  ParseDelimiter();
  ParseWithHeaders();
  ParseTransferColumns();
  ParseTransferFormats();
}

void TTableStatementGrammar::ParseDelimiter() {
  // The comma is set before the clause is looked for, so it holds unless DELIMITER replaces it.
  query_.Delimiter = ',';
  if (SkipKeyword(parser_, "DELIMITER")) query_.Delimiter = ParseSingleChar();
}

void TTableStatementGrammar::ParseWithHeaders() {
  if (!SkipKeyword(parser_, "WITH")) return;
  RequireKeyword(parser_, "HEADERS");
  query_.WithHeaders = true;
}

void TTableStatementGrammar::ParseTransferColumns() {
  // Without the clause the list stays empty, which execution takes as all columns. Once the
  // parenthesis is open at least one name is needed, so an empty list cannot be written as ().
  if (!SkipKeyword(parser_, "COLUMNS")) return;
  parser_.ExpectAndSkip('(');
  do {
    if (!IsNameToken(parser_)) parser_.ErrorExpected("column name", false);
    query_.TransferColumns.push_back(parser_.TokenString());
    parser_.NextToken();
  } while (parser_.SkipChar(','));
  parser_.ExpectAndSkip(')');
}

void TTableStatementGrammar::ParseTransferFormats() {
  if (SkipKeyword(parser_, "DATE")) {
    if (!parser_.IsStringToken()) parser_.ErrorExpected("date format string", false);
    query_.DateFormat = parser_.TokenString();
    parser_.NextToken();
  }
  if (SkipKeyword(parser_, "TIME")) {
    if (!parser_.IsStringToken()) parser_.ErrorExpected("time format string", false);
    query_.TimeFormat = parser_.TokenString();
    parser_.NextToken();
  }
  if (SkipKeyword(parser_, "DECIMAL")) query_.DecimalSeparator = ParseSingleChar();
}

// Parses a primary expression and insists on a plain string constant, then takes its first
// character: ';' gives a semicolon, and a longer text gives only its first character. NULL and the
// empty string both give the character 0. The text is viewed inside the token, so the token has to
// outlive the last use of it.
char TTableStatementGrammar::ParseSingleChar() {
  TExpressionVerifier& verifier = query_.Statement->Verifier;
  parser_.MarkItemStart();
  const std::unique_ptr<TExpToken> token = parser_.ParsePrimary(0);
  verifier.CheckType(*token, {kDataTypeString}, false, {kSubTypeNone});
  verifier.CheckConstant(*token);
  const std::string_view text = token->IsNull ? std::string_view() : NodeText(*token);
  return text.empty() ? '\0' : text.front();
}

void TTableStatementGrammar::ParseRenameTable() {
  ParseIfExistsAndTable();
  RequireKeyword(parser_, "TO");
  query_.NewTableName = query_.ParseTableNameText();
}

void TTableStatementGrammar::ParseDropIndex() {
  ParseIfExistsAndTable();
  query_.IndexName.clear();
  // The form is table.index, with the table read first. Without the dot the index name stays
  // empty.
  if (!parser_.SkipChar('.')) return;
  if (!IsNameToken(parser_)) parser_.ErrorExpected("index name", false);
  query_.IndexName = parser_.TokenString();
  parser_.NextToken();
}

void TTableStatementGrammar::ParseStartTransaction() {
  // The table list is optional; without WITH the query's list is passed on untouched.
  if (!SkipKeyword(parser_, "WITH")) return;
  query_.TransactionTables.clear();
  do {
    query_.TransactionTables.push_back(query_.ParseTableNameText());
  } while (parser_.SkipChar(','));
}

void TTableStatementGrammar::ParseCommit() {
  // Both words are optional but ordered: COMMIT, COMMIT WORK, COMMIT FLUSH and COMMIT WORK FLUSH
  // are read in full.
  SkipKeyword(parser_, "WORK");
  if (SkipKeyword(parser_, "FLUSH")) query_.CommitFlush = true;
}

}  // namespace dbe
