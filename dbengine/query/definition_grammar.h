// The CREATE TABLE, CREATE INDEX and ALTER TABLE grammars: columns with their options, indexes,
// the table options and ALTER's column and primary-key actions, read into a TDataQuery.
#pragma once

#include <string>

namespace dbe {

class TDataQuery;
class TExpressionParser;
struct TCreateField;
struct TCreateIndex;
struct TCreateIndexField;

class TDefinitionGrammar {
 public:
  explicit TDefinitionGrammar(TDataQuery& query);
  // Each from the token after the statement's keywords.
  void ParseCreateTable();
  void ParseCreateIndex();
  void ParseAlterTable();

 private:
  void ParseIfExists();
  void ParseIfNotExists();
  void ParseColumnDefinition(TCreateField& column, bool type_required);
  void ParseColumnOptions(TCreateField& column);
  // kind: 0 DEFAULT, 1 MIN, 2 MAX.
  std::string ParseLiteral(int kind);
  void ParseIndexFlags(TCreateIndex& index);
  void ParseIndexColumns(TCreateIndex& index);
  void ParseIndexColumn(TCreateIndexField& column);
  void ParseIndexCompression(TCreateIndex& index);
  void ParseNoKeyStats(TCreateIndex& index);
  // CONSTRAINT name, the flags, PRIMARY KEY and the columns of a primary index.
  void ParsePrimaryKey(TCreateIndex& index, bool with_flags_and_columns);
  void ParseCreateTableOptions();
  void ParseAlterTableOptions();
  void ParseTextIndex();
  void ParseDescription();
  void ParseIndexPageSize();
  void ParseBlobBlockSize();
  void ParseUserVersion();
  void ParseLastAutoInc();
  void ParseNoBackup();
  void ParseStopWords();
  // The text of SPACE CHARS and INCLUDE CHARS.
  std::string ParseCharsText();
  std::string ParseConstantText();
  void ParseAlterAction();
  TCreateField& AddField();
  TCreateIndex& AddIndex();

  TDataQuery& query_;
  TExpressionParser& parser_;
};

}  // namespace dbe
