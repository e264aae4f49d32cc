// The grammars of the whole-table statements (EMPTY, OPTIMIZE, EXPORT, IMPORT, VERIFY, REPAIR,
// UPGRADE, DROP TABLE, RENAME, DROP INDEX) and of START TRANSACTION, ROLLBACK and COMMIT.
#pragma once

namespace dbe {

class TDataQuery;
class TExpressionParser;

class TTableStatementGrammar {
 public:
  explicit TTableStatementGrammar(TDataQuery& query);
  // From the token after the statement's keywords, by the query's statement kind.
  void Parse();

 private:
  void ParseIfExistsAndTable();
  void ParseOptimizeTable();
  // import: FROM instead of TO.
  void ParseTransfer(bool import);
  void ParseDelimiter();
  void ParseWithHeaders();
  void ParseTransferColumns();
  void ParseTransferFormats();
  // A one-character string constant; the character 0 for an empty one.
  char ParseSingleChar();
  void ParseRenameTable();
  void ParseDropIndex();
  void ParseStartTransaction();
  void ParseCommit();

  TDataQuery& query_;
  TExpressionParser& parser_;
};

}  // namespace dbe
