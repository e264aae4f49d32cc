/*
 * Reads the text of CREATE TABLE, CREATE INDEX and ALTER TABLE into the query's definition lists
 * and option fields; nothing is created or changed here. The statement's entry method walks the
 * clauses in a fixed order, and the clause readers share one parser whose current token is the
 * only position they have. An optional clause whose first word is absent reads nothing, so a
 * clause written out of order stays unread until a later step refuses it. Where a Has flag goes
 * with a value, it tells a clause that was given from a default left alone.
 */
#include "dbengine/query/definition_grammar.h"

#include "dbengine/core/values/whole_number_text.h"
#include "dbengine/query/data_query.h"
#include "dbengine/query/grammar_words.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/sql/expression_evaluator.h"
#include "dbengine/sql/expression_tree.h"
#include "dbengine/sql/expression_tree_search.h"
#include "dbengine/sql/node_values.h"

namespace dbe {

// Reads an unsigned count or size and moves past it. Nine digits give at most 999999999, below the
// 32-bit limit of 2147483647. The length counts leading zeros too, so 0000000001 is refused. The
// text is taken before NextToken, which replaces the current token.
std::int32_t ReadIntegerToken(TExpressionParser& parser) {
  const std::string digits = parser.CurrentTokenText();
  // Past nine digits the value may leave the 32-bit range: no count or size the engine takes.
  if (!parser.TokenIs(kTokenInteger) || digits.size() > 9) parser.ErrorExpected("Integer", false);
  const std::int32_t value = StrToInteger(digits);
  parser.NextToken();
  return value;
}

namespace {

struct TKeywordValue {
  const char* word;
  std::uint8_t value;
};

// The numbers go into the column definition's CharCase as they stand, so the order of the entries
// is free but the values are not.
constexpr TKeywordValue kCharCaseWords[] = {{"UPPER", 2}, {"LOWER", 1}, {"NOCHANGE", 0}};
constexpr TKeywordValue kCompressionWords[] = {
    {"FULL", 3}, {"DUPBYTE", 1}, {"TRAILBYTE", 2}, {"NONE", 0}};

// The value of the keyword the current token is, read past; the expected-item error otherwise.
template <std::size_t N>
std::uint8_t ReadKeywordValue(TExpressionParser& parser, const TKeywordValue (&words)[N],
                              std::string_view what) {
  // SkipKeyword moves the parser only on a match, so failed tries leave the token for the next
  // entry. Nothing is returned after the loop: this relies on ErrorExpected not coming back.
  for (const TKeywordValue& entry : words) {
    if (SkipKeyword(parser, entry.word)) return entry.value;
  }
  parser.ErrorExpected(what, false);
}

}  // namespace

// The parser is the statement's own, the one the query's shared clause readers also advance, so
// calls to query_ and to parser_ can be mixed freely.
TDefinitionGrammar::TDefinitionGrammar(TDataQuery& query)
    : query_(query), parser_(query.Statement->Parser) {}

// The list holds pointers, so the returned reference stays valid when later columns make the list
// grow.
TCreateField& TDefinitionGrammar::AddField() {
  query_.CreateFields.push_back(std::make_unique<TCreateField>());
  return *query_.CreateFields.back();
}

// Line and Column are those of the current token, so call this before reading past the first word
// of the index clause; otherwise the recorded position is too far on.
TCreateIndex& TDefinitionGrammar::AddIndex() {
  auto index = std::make_unique<TCreateIndex>();
  index->Line = parser_.LineNo();
  index->Column = parser_.TokenColumn();
  query_.CreateIndexes.push_back(std::move(index));
  return *query_.CreateIndexes.back();
}

void TDefinitionGrammar::ParseIfExists() {
  if (!SkipKeyword(parser_, "IF")) return;
  RequireKeyword(parser_, "EXISTS");
  query_.IfExists = true;
}

void TDefinitionGrammar::ParseIfNotExists() {
  if (!SkipKeyword(parser_, "IF")) return;
  RequireKeyword(parser_, "NOT");
  RequireKeyword(parser_, "EXISTS");
  query_.IfNotExists = true;
}

// --- CREATE TABLE ---------------------------------------------------------------------------

void TDefinitionGrammar::ParseCreateTable() {
  // A comma leads back to the loop's test, where a table-level word ends the column list: in (a
  // INTEGER, PRIMARY KEY (a)) the second entry is not read as a column named PRIMARY. Without a
  // comma the loop breaks, and the table options may follow the last column directly.
  ParseIfNotExists();
  query_.TargetTableName = query_.ParseTableNameText();
  parser_.ExpectAndSkip('(');
  while (!parser_.TokenIs(')') &&
         !IsAnyKeyword(parser_, {"CONSTRAINT", "PRIMARY", "UNIQUE", "NOCASE", "TEXT",
                                 "DESCRIPTION", "BLOB", "LOCALE", "ENCRYPTED", "USER"})) {
    TCreateField& column = AddField();
    ParseColumnDefinition(column, true);
    if (!parser_.TokenIs(',')) ParseColumnOptions(column);
    if (!parser_.SkipChar(',')) break;
  }
  // One table-level key at most is read here, after the columns and before the options.
  if (IsAnyKeyword(parser_, {"CONSTRAINT", "PRIMARY", "UNIQUE", "NOCASE"})) {
    ParsePrimaryKey(AddIndex(), true);
  }
  ParseCreateTableOptions();
  parser_.ExpectAndSkip(')');
  query_.ParseEndOfStatement();
}

// With the flag false, as for DROP, only the words PRIMARY KEY are read, since no columns are
// needed to name the key. A constraint's name is read past and not kept.
void TDefinitionGrammar::ParsePrimaryKey(TCreateIndex& index, bool with_flags_and_columns) {
  if (SkipKeyword(parser_, "CONSTRAINT")) parser_.NextToken();  // the constraint's name
  if (with_flags_and_columns) ParseIndexFlags(index);
  RequireKeyword(parser_, "PRIMARY");
  RequireKeyword(parser_, "KEY");
  if (!with_flags_and_columns) return;
  ParseIndexColumns(index);
  ParseIndexCompression(index);
  ParseNoKeyStats(index);
}

// Serves both names of a REDEFINE: the first call on a column fills FieldName and NameToken, and a
// second call, seeing NameToken set, stores the new name instead. The data type is read into the
// name's own token and copied from there.
void TDefinitionGrammar::ParseColumnDefinition(TCreateField& column, bool type_required) {
  TQueryStatement& statement = *query_.Statement;
  parser_.MarkItemStart();
  parser_.MarkStart();
  std::unique_ptr<TExpToken> token = parser_.ParsePrimary(0);
  column.SourceText = parser_.ItemText();
  if (token->Kind != kKindColumn) statement.Verifier.ErrorExpectedText(*token, "column name");
  // The reference outlives the moves below, because moving the pointer changes the token's owner
  // and not its address.
  TExpToken& name = *token;
  if (column.NameToken == nullptr) {
    column.FieldName = name.ColumnName;
    column.NameToken = std::move(token);
  } else {
    if (column.IsRedefine) column.NewName = name.ColumnName;
    column.NewNameToken = std::move(token);
  }
  // With an optional type, finding none is no error: the method ends with HasType false, and the
  // size and scale stay untouched.
  if (!parser_.ParseDataType(name, 0, !type_required)) return;
  statement.Verifier.SetTypeSize(name);
  column.HasType = true;
  column.DataType = name.DataType;
  column.SubType = name.SubType;
  if (name.DataType == kDataTypeString) {
    // A string whose DataSize is 21 gets Size 20. The byte types below have no terminator and keep
    // their DataSize whole.
    column.Size = static_cast<std::uint16_t>(name.DataSize - 1);  // less the terminator
  } else if (name.DataType == kDataTypeBcd) {
    column.Scale = name.Scale;
  } else if (name.DataType == kDataTypeBytes || name.DataType == kDataTypeVarBytes) {
    column.Size = static_cast<std::uint16_t>(name.DataSize);
  }
}

// Each option is tried once, in this order. In DEFAULT 0 NOT NULL the word NOT is left unread,
// because its turn has passed, and the caller then fails on it.
void TDefinitionGrammar::ParseColumnOptions(TCreateField& column) {
  if (SkipKeyword(parser_, "DESCRIPTION")) {
    column.Description = parser_.TokenString();
    column.HasDescription = true;
    parser_.NextToken();
  }
  if (SkipKeyword(parser_, "NOT")) {
    RequireKeyword(parser_, "NULL");
    column.Required = true;
    column.HasRequired = true;
  } else if (SkipKeyword(parser_, "NULLABLE")) {
    column.Required = false;
    // NULLABLE stores the same false a column may start with; HasRequired is what records that it
    // was asked for.
    column.HasRequired = true;
  }
  // A key written on the column becomes an ordinary entry of the index list with this one field.
  // UNIQUE takes the column's name as the index name, while PRIMARY KEY sets no name.
  if (parser_.IsKeyword("PRIMARY") || parser_.IsKeyword("UNIQUE")) {
    TCreateIndex& index = AddIndex();
    if (SkipKeyword(parser_, "PRIMARY")) {
      RequireKeyword(parser_, "KEY");
    } else {
      parser_.NextToken();
      index.Unique = true;
      index.IndexName = column.FieldName;
    }
    TCreateIndexField field;
    // The column keeps its name token, so the index field needs a copy of its own, without the
    // arguments.
    field.Column = CopyExpressionTree(column.NameToken.get());
    field.Column->Arguments.clear();
    field.FieldName = column.FieldName;
    field.SourceText = field.Column->Text;
    index.Fields.push_back(std::move(field));
  }
  if (SkipKeyword(parser_, "DEFAULT")) {
    column.DefaultText = ParseLiteral(0);
    column.HasDefault = true;
  }
  if (SkipKeyword(parser_, "MIN") || SkipKeyword(parser_, "MINIMUM")) {
    column.MinimumText = ParseLiteral(1);
    column.HasMinimum = true;
  }
  if (SkipKeyword(parser_, "MAX") || SkipKeyword(parser_, "MAXIMUM")) {
    column.MaximumText = ParseLiteral(2);
    column.HasMaximum = true;
  }
  if (SkipKeyword(parser_, "CHARCASE")) {
    column.CharCase = ReadKeywordValue(parser_, kCharCaseWords, "UPPER, LOWER, or NOCHANGE");
    column.HasCharCase = true;
  }
  if (SkipKeyword(parser_, "COMPRESS")) {
    // Unlike an index's COMPRESS, which takes a keyword, a column's takes a number.
    column.Compression = ReadIntegerToken(parser_);
    column.HasCompression = true;
  }
}

// Returns the value as text, without converting it to the column's type. kind picks the error's
// wording: 0 default, 1 minimum, 2 maximum.
std::string TDefinitionGrammar::ParseLiteral(int kind) {
  static const char* const kWhat[] = {"default expression", "minimum expression",
                                      "maximum expression"};
  const bool accepted =
      IsAnyKeyword(parser_, {"CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_GUID",
                             "TRUE", "FALSE"}) ||
      parser_.TokenIs(kTokenString) || parser_.TokenIs(kTokenInteger) ||
      parser_.TokenIs(kTokenNumber) || parser_.TokenIs('-') || parser_.TokenIs('+');
  if (!accepted) parser_.ErrorExpected(kWhat[kind], false);
  std::string text;
  // A sign is a token of its own, so -5 is joined here from "-" and "5".
  if (parser_.TokenIs('-') || parser_.TokenIs('+')) {
    text = parser_.CurrentTokenText();
    parser_.NextToken();
  }
  text += parser_.TokenString();
  parser_.NextToken();
  return text;
}

// --- Indexes ---------------------------------------------------------------------------------

void TDefinitionGrammar::ParseIndexFlags(TCreateIndex& index) {
  // The flags are only ever switched on, so those CREATE INDEX has already copied from the query
  // survive. UNIQUE must come before NOCASE.
  if (SkipKeyword(parser_, "UNIQUE")) index.Unique = true;
  if (SkipKeyword(parser_, "NOCASE")) index.NoCase = true;
}

void TDefinitionGrammar::ParseIndexColumns(TCreateIndex& index) {
  parser_.ExpectAndSkip('(');
  // At least one column is required, since the body runs before the comma is tested. The reference
  // to the last field is used up before the next emplace_back can move the fields.
  do {
    index.Fields.emplace_back();
    ParseIndexColumn(index.Fields.back());
  } while (parser_.SkipChar(','));
  parser_.ExpectAndSkip(')');
}

void TDefinitionGrammar::ParseIndexColumn(TCreateIndexField& column) {
  parser_.MarkItemStart();
  parser_.MarkStart();
  column.Column = parser_.ParsePrimary(0);
  if (SkipKeyword(parser_, "ASC") || SkipKeyword(parser_, "ASCENDING")) {
    column.Descending = false;
  } else if (SkipKeyword(parser_, "DESC") || SkipKeyword(parser_, "DESCENDING")) {
    column.Descending = true;
  }
  // Taken after the direction word, whereas a column definition takes its source text before the
  // type.
  column.SourceText = parser_.ItemText();
  if (column.Column->Kind != kKindColumn) {
    query_.Statement->Verifier.ErrorExpectedText(*column.Column, "column name");
  }
  column.FieldName = column.Column->ColumnName;
}

void TDefinitionGrammar::ParseIndexCompression(TCreateIndex& index) {
  if (!SkipKeyword(parser_, "COMPRESS")) return;
  index.Compression =
      ReadKeywordValue(parser_, kCompressionWords, "FULL, DUPBYTE, TRAILBYTE, or NONE");
}

void TDefinitionGrammar::ParseNoKeyStats(TCreateIndex& index) {
  if (SkipKeyword(parser_, "NOKEYSTATS")) index.NoKeyStats = true;
}

// --- CREATE INDEX ----------------------------------------------------------------------------

void TDefinitionGrammar::ParseCreateIndex() {
  TCreateIndex& index = AddIndex();
  // The query may already hold flags read before this method was entered.
  index.Unique = query_.IndexUnique;
  index.NoCase = query_.IndexNoCase;
  ParseIndexFlags(index);
  // With a flag set, the word INDEX is still to come; with none, it must already have been read
  // past.
  if (index.Unique || index.NoCase) RequireKeyword(parser_, "INDEX");
  ParseIfNotExists();
  if (!IsNameToken(parser_)) parser_.ErrorExpected("index name", false);
  index.IndexName = parser_.TokenString();
  parser_.NextToken();
  RequireKeyword(parser_, "ON");
  query_.TargetTableName = query_.ParseTableNameText();
  ParseIndexColumns(index);
  ParseIndexCompression(index);
  ParseNoKeyStats(index);
  query_.ParseEndOfStatement();
}

// --- ALTER TABLE -----------------------------------------------------------------------------

void TDefinitionGrammar::ParseAlterTable() {
  ParseIfExists();
  query_.TargetTableName = query_.ParseTableNameText();
  // After a comma that no action follows, the loop ends and the table options are read, so a comma
  // may also stand between the last action and the options.
  while (IsAnyKeyword(parser_, {"ADD", "REDEFINE", "DROP"})) {
    ParseAlterAction();
    if (!parser_.SkipChar(',')) break;
  }
  ParseAlterTableOptions();
  query_.ParseEndOfStatement();
}

// The caller has checked that the current token is ADD, REDEFINE or DROP, so neither of the first
// two means DROP. Both tests must come before NextToken.
void TDefinitionGrammar::ParseAlterAction() {
  const bool add = parser_.IsKeyword("ADD");
  const bool redefine = parser_.IsKeyword("REDEFINE");
  parser_.NextToken();
  if (!add && !redefine) {
    if (parser_.IsKeyword("CONSTRAINT") || parser_.IsKeyword("PRIMARY")) {
      TCreateIndex& index = AddIndex();
      index.IsDrop = true;
      ParsePrimaryKey(index, false);
      return;
    }
    SkipKeyword(parser_, "COLUMN");
    TCreateField& column = AddField();
    column.IsDrop = true;
    if (SkipKeyword(parser_, "IF")) {
      RequireKeyword(parser_, "EXISTS");
      column.IfExists = true;
    }
    ParseColumnDefinition(column, false);
    return;
  }
  if (IsAnyKeyword(parser_, {"CONSTRAINT", "PRIMARY", "UNIQUE", "NOCASE"})) {
    TCreateIndex& index = AddIndex();
    index.IsAdd = add;
    index.IsRedefine = redefine;
    ParsePrimaryKey(index, true);
    return;
  }
  SkipKeyword(parser_, "COLUMN");
  TCreateField& column = AddField();
  column.IsAdd = add;
  column.IsRedefine = redefine;
  if (SkipKeyword(parser_, "IF")) {
    // ADD takes IF NOT EXISTS and REDEFINE takes IF EXISTS; the closing EXISTS is shared.
    if (add) {
      RequireKeyword(parser_, "NOT");
      column.IfNotExists = true;
    } else {
      column.IfExists = true;
    }
    RequireKeyword(parser_, "EXISTS");
  }
  // Only ADD must give a type. For REDEFINE a b INTEGER this call reads a and finds no type at b,
  // and the call below reads b INTEGER. For REDEFINE a INTEGER it takes the type itself, and no
  // second name follows.
  ParseColumnDefinition(column, add);
  // REDEFINE old [new] [type]: a second name unless an option or the end follows.
  if (redefine && !parser_.CurrentTokenText().empty() && !parser_.TokenIs(';') &&
      !parser_.TokenIs(',') &&
      !IsAnyKeyword(parser_, {"AT", "DESCRIPTION", "NOT", "NULLABLE", "DEFAULT", "MIN",
                              "MINIMUM", "MAX", "MAXIMUM", "CHARCASE", "COMPRESS", "TEXT",
                              "STOP", "SPACE", "INCLUDE", "INDEX", "BLOB", "LOCALE",
                              "ENCRYPTED", "USER", "LAST", "NOBACKUP"})) {
    ParseColumnDefinition(column, false);
  }
  if (parser_.TokenIs(',')) return;
  // The position comes before the other options; an AT after them is not read here.
  if (SkipKeyword(parser_, "AT")) column.Position = ReadIntegerToken(parser_);
  ParseColumnOptions(column);
}

// --- Table options ---------------------------------------------------------------------------

void TDefinitionGrammar::ParseCreateTableOptions() {
  ParseTextIndex();
  ParseDescription();
  ParseIndexPageSize();
  ParseBlobBlockSize();
  query_.ParseLocaleClause();
  query_.ParseEncryptionClause();
  // Called twice so that MAJOR and MINOR can both be given, in either order. If one of them is
  // repeated, the later value stands.
  ParseUserVersion();
  ParseUserVersion();
  ParseLastAutoInc();
}

void TDefinitionGrammar::ParseAlterTableOptions() {
  // ALTER TABLE takes the same options in the same order, with NOBACKUP last.
  ParseCreateTableOptions();
  ParseNoBackup();
}

void TDefinitionGrammar::ParseTextIndex() {
  if (!SkipKeyword(parser_, "TEXT")) return;
  RequireKeyword(parser_, "INDEX");
  // Made even when the parentheses are empty, so a text index clause without columns differs from
  // no clause, which leaves TextIndex null. The stop words and character sets are read only as
  // part of this clause.
  query_.TextIndex = std::make_unique<TCreateIndex>();
  parser_.ExpectAndSkip('(');
  if (!parser_.SkipChar(')')) {
    do {
      query_.TextIndex->Fields.emplace_back();
      ParseIndexColumn(query_.TextIndex->Fields.back());
    } while (parser_.SkipChar(','));
    parser_.ExpectAndSkip(')');
  }
  ParseStopWords();
  if (SkipKeyword(parser_, "SPACE")) {
    RequireKeyword(parser_, "CHARS");
    query_.SpaceChars = StrToCharSet(ParseCharsText());
    query_.HasSpaceChars = true;
  }
  if (SkipKeyword(parser_, "INCLUDE")) {
    RequireKeyword(parser_, "CHARS");
    query_.IncludeChars = StrToCharSet(ParseCharsText());
    query_.HasIncludeChars = true;
  }
}

void TDefinitionGrammar::ParseStopWords() {
  if (!SkipKeyword(parser_, "STOP")) return;
  RequireKeyword(parser_, "WORDS");
  query_.StopWords.clear();
  // The text is split at spaces into single words. HasStopWords is set whatever the split yields,
  // so a clause that gives no words still counts as given.
  SplitToStrings(ParseConstantText(), " ", query_.StopWords);
  query_.HasStopWords = true;
}

std::string TDefinitionGrammar::ParseCharsText() { return ParseConstantText(); }

// A string literal or a concatenation of them, evaluated at once.
std::string TDefinitionGrammar::ParseConstantText() {
  TExpressionVerifier& verifier = query_.Statement->Verifier;
  // Evaluation runs with an empty context, which has no rows to read columns from, so a column is
  // reported first and the types are verified before evaluating. A NULL result becomes empty text.
  // The result is copied into a string because the node is freed on return.
  std::unique_ptr<TExpToken> text = parser_.ParseAdditive(0);
  if (TExpToken* column = FindFirstColumn(text.get())) verifier.CheckConstant(*column);
  verifier.Verify(*text, false, true);
  verifier.CheckStringOperand(*text, true);
  EvaluateExpression(*text, TEvaluationContext{});
  return text->IsNull ? std::string() : std::string(NodeText(*text));
}

void TDefinitionGrammar::ParseDescription() {
  if (!SkipKeyword(parser_, "DESCRIPTION")) return;
  query_.Description = parser_.TokenString();
  query_.HasDescription = true;
  parser_.NextToken();
}

void TDefinitionGrammar::ParseIndexPageSize() {
  if (!SkipKeyword(parser_, "INDEX")) return;
  RequireKeyword(parser_, "PAGE");
  RequireKeyword(parser_, "SIZE");
  query_.IndexPageSize = ReadIntegerToken(parser_);
  // Tells a written size of 4096 from the default, which is also 4096.
  query_.HasIndexPageSize = true;
}

void TDefinitionGrammar::ParseBlobBlockSize() {
  if (!SkipKeyword(parser_, "BLOB")) return;
  RequireKeyword(parser_, "BLOCK");
  RequireKeyword(parser_, "SIZE");
  query_.BlobBlockSize = ReadIntegerToken(parser_);
  query_.HasBlobBlockSize = true;
}

void TDefinitionGrammar::ParseUserVersion() {
  if (!SkipKeyword(parser_, "USER")) return;
  const bool major = parser_.IsKeyword("MAJOR");
  if (!major && !parser_.IsKeyword("MINOR")) parser_.ErrorExpected("MAJOR or MINOR", false);
  parser_.NextToken();
  RequireKeyword(parser_, "VERSION");
  const std::int32_t version = ReadIntegerToken(parser_);
  if (major) {
    query_.UserMajorVersion = version;
    query_.HasUserMajorVersion = true;
  } else {
    query_.UserMinorVersion = version;
    query_.HasUserMinorVersion = true;
  }
}

void TDefinitionGrammar::ParseLastAutoInc() {
  // The reader takes no negative number, so a given value cannot be mistaken for the -1 that
  // stands for none.
  if (!SkipKeyword(parser_, "LAST")) return;
  RequireKeyword(parser_, "AUTOINC");
  query_.LastAutoInc = ReadIntegerToken(parser_);
  query_.AlterChanged = true;
}

void TDefinitionGrammar::ParseNoBackup() {
  if (SkipKeyword(parser_, "NOBACKUP")) query_.NoBackup = true;
}

}  // namespace dbe
