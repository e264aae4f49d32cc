// Statement dispatch and the clause parsers the statements share: table names and lists, JOIN
// clauses, WHERE, the trailing clauses and the end of the statement.
#include <algorithm>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/engine_locales.h"
#include "dbengine/query/data_query.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/query/definition_grammar.h"
#include "dbengine/query/dml_grammar.h"
#include "dbengine/query/grammar_words.h"
#include "dbengine/query/select_grammar.h"
#include "dbengine/query/table_statement_grammar.h"
#include "dbengine/sql/expression_tree.h"

namespace dbe {
namespace {

// One row ties a statement's leading word to its type. With needs_table set, ReadStatementKind
// also steps past that word and insists on TABLE, so ALTER alone is refused.
struct TKeywordKind {
  const char* word;
  TStatementType type;
  bool needs_table;  // TABLE must follow
};

// Holds the statements whose first word settles the type. CREATE, DROP and START need their second
// word to decide, so ReadStatementKind handles them in branches of its own.
constexpr TKeywordKind kSimpleKinds[] = {
    {"SELECT", kStatementSelect, false},        {"INSERT", kStatementInsert, false},
    {"UPDATE", kStatementUpdate, false},        {"DELETE", kStatementDelete, false},
    {"ROLLBACK", kStatementRollback, false},    {"COMMIT", kStatementCommit, false},
    {"ALTER", kStatementAlterTable, true},      {"EMPTY", kStatementEmptyTable, true},
    {"OPTIMIZE", kStatementOptimizeTable, true}, {"EXPORT", kStatementExportTable, true},
    {"IMPORT", kStatementImportTable, true},    {"VERIFY", kStatementVerifyTable, true},
    {"REPAIR", kStatementRepairTable, true},    {"UPGRADE", kStatementUpgradeTable, true},
    {"RENAME", kStatementRenameTable, true},
};

constexpr char kStatementWords[] =
    "SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER, DROP, RENAME, EMPTY, OPTIMIZE, EXPORT, "
    "IMPORT, VERIFY, REPAIR, UPGRADE, START, ROLLBACK, or COMMIT";

// Leaves the parser on the last word it recognised, not past it, because Parse takes that step for
// every kind. For ALTER TABLE that word is TABLE; for CREATE UNIQUE it is UNIQUE, so the words
// after it are still ahead for ParseCreateIndex. The failing branches end in ErrorExpected with no
// return value after them, so the function depends on that call not returning.
std::uint8_t ReadStatementKind(TExpressionParser& parser, TDataQuery& query) {
  for (const TKeywordKind& kind : kSimpleKinds) {
    if (!parser.IsKeyword(kind.word)) continue;
    if (kind.needs_table) {
      parser.NextToken();
      if (!parser.IsKeyword("TABLE")) parser.ErrorExpected("TABLE", false);
    }
    return kind.type;
  }
  if (parser.IsKeyword("CREATE")) {
    parser.NextToken();
    if (parser.IsKeyword("TABLE")) return kStatementCreateTable;
    if (parser.IsKeyword("INDEX")) return kStatementCreateIndex;
    if (parser.IsKeyword("UNIQUE")) {
      query.IndexUnique = true;
      return kStatementCreateIndex;
    }
    if (parser.IsKeyword("NOCASE")) {
      query.IndexNoCase = true;
      return kStatementCreateIndex;
    }
    parser.ErrorExpected("TABLE, INDEX, UNIQUE, or NOCASE", false);
  }
  if (parser.IsKeyword("DROP")) {
    parser.NextToken();
    if (parser.IsKeyword("TABLE")) return kStatementDropTable;
    if (parser.IsKeyword("INDEX")) return kStatementDropIndex;
    parser.ErrorExpected("TABLE or INDEX", false);
  }
  if (parser.IsKeyword("START")) {
    parser.NextToken();
    if (parser.IsKeyword("TRANSACTION")) return kStatementStartTransaction;
    parser.ErrorExpected("TRANSACTION", false);
  }
  parser.ErrorExpected(kStatementWords, false);
}

// Works on its own copy, so the caller's string keeps its case and line breaks. Dropping CR and LF
// keeps the resulting source name on one line.
std::string UpperWithoutLineBreaks(std::string text) {
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  UpperCaseLocale(0, text);
  return text;
}

// Words that end a JOIN's table instead of naming its correlation.
constexpr const char* kJoinStopWords[] = {"EXCLUSIVE", "ON"};

}  // namespace

// The type value is the index into kNames, so the order of the names must match the numbering of
// TStatementType; a new type needs its name at the same position. The table covers 0 to 22, and a
// larger value such as 23 yields UNKNOWN instead of reading past the end.
std::string TDataQuery::GetStatementTypeName(std::uint8_t type) {
  static const char* const kNames[] = {
      "UNKNOWN",        "SELECT",        "INSERT",       "UPDATE",        "DELETE",
      "CREATE TABLE",   "ALTER TABLE",   "EMPTY TABLE",  "OPTIMIZE TABLE", "EXPORT TABLE",
      "IMPORT TABLE",   "VERIFY TABLE",  "REPAIR TABLE", "UPGRADE TABLE", "DROP TABLE",
      "RENAME TABLE",   "CREATE INDEX",  "DROP INDEX",   "START TRANSACTION", "ROLLBACK",
      "COMMIT",         "BACKUP",        "RESTORE"};
  return type < std::size(kNames) ? kNames[type] : "UNKNOWN";
}

// Marks the start, reads the statement kind, hands the clauses to the matching grammar class and
// finally cuts StatementText out of the source. A null parent means the outermost statement. A
// query that has already executed returns at once and keeps its earlier parse results.
void TDataQuery::Parse(TDataQuery* parent) {
  if (Executed) return;
  ParentQuery = parent;
  TExpressionParser& parser = Statement->Parser;
  // A leading parenthesis is stepped over before the start is recorded, so StatementText begins at
  // SELECT and not at the bracket. Only SELECT may stand inside. The closing bracket is not
  // consumed here; Parenthesized records that one was opened.
  if (parser.TokenIs('(')) {
    parser.NextToken();
    statement_start_ = parser.TokenStart();
    parser.MarkStatementStart();
    parser.MarkItemStart();
    Parenthesized = true;
    if (!parser.IsKeyword("SELECT")) parser.ErrorExpected("SELECT", false);
    StatementType = kStatementSelect;
  } else {
    // The marks have to be set before ReadStatementKind moves the parser, or the kind words would
    // fall outside the marked text.
    statement_start_ = parser.TokenStart();
    parser.MarkStatementStart();
    parser.MarkItemStart();
    StatementType = ReadStatementKind(parser, *this);
  }
  parser.NextToken();
  // Only a query without a parent sets the source name, so parsing a nested SELECT does not rename
  // the statement.
  if (parent == nullptr) {
    Statement->SetSourceName(UpperWithoutLineBreaks(parser.ItemText()) + " SQL statement");
  }
  if (StatementType == kStatementSelect) {
    TSelectGrammar(*this).ParseSelect();
  } else if (StatementType == kStatementInsert) {
    TDataChangeGrammar(*this).ParseInsert();
  } else if (StatementType == kStatementUpdate) {
    TDataChangeGrammar(*this).ParseUpdate();
  } else if (StatementType == kStatementDelete) {
    TDataChangeGrammar(*this).ParseDelete();
  } else if (StatementType == kStatementCreateTable) {
    TDefinitionGrammar(*this).ParseCreateTable();
  } else if (StatementType == kStatementCreateIndex) {
    TDefinitionGrammar(*this).ParseCreateIndex();
  } else if (StatementType == kStatementAlterTable) {
    TDefinitionGrammar(*this).ParseAlterTable();
  } else {
    // Takes the remaining kinds: DROP TABLE, DROP INDEX, START TRANSACTION, ROLLBACK, COMMIT and
    // the other table statements such as REPAIR TABLE.
    TTableStatementGrammar(*this).Parse();
  }
  // The text ends with the last token consumed, so the token the parser now stands on is left out.
  // With a start of 5 and an end of 25 it is 20 characters long. The max keeps the length at zero
  // or above; a negative difference cast to size_t would become a huge count and take in the rest
  // of the source.
  const std::int32_t end = std::max(parser.PrevTokenEnd(), statement_start_);
  StatementText = parser.ExpressionText().substr(static_cast<std::size_t>(statement_start_),
                                                 static_cast<std::size_t>(end - statement_start_));
}

void TDataQuery::ParseTableName(TSourceTable& table) { table.SetTableName(ParseTableNameText()); }

// Reads either a single name or two names joined by a backslash, and returns them as one string
// with the backslash kept. The parser ends on the first token after the name, where
// ParseTableEntry expects a correlation name.
std::string TDataQuery::ParseTableNameText() {
  TExpressionParser& parser = Statement->Parser;
  if (!IsNameToken(parser)) parser.ErrorExpected("table name", false);
  std::string name = parser.TokenString();
  parser.NextToken();
  if (parser.TokenIs('\\')) {
    parser.NextToken();
    if (!IsNameToken(parser)) parser.ErrorExpected("table name", false);
    name += '\\';
    name += parser.TokenString();
    parser.NextToken();
  }
  return name;
}

// Call this while the parser still stands on the table name, since Line and Column are taken from
// the current token and later serve the duplicate-name error. The counter belongs to the caller
// and rises by one per table. The vector holds pointers, so the returned reference stays valid
// when further tables are added.
TSourceTable& TDataQuery::AddSourceTable(std::uint16_t& table_counter) {
  TExpressionParser& parser = Statement->Parser;
  auto table = std::make_unique<TSourceTable>(*this);
  table->TableNumber = table_counter++;
  table->Line = parser.LineNo();
  table->Column = parser.TokenColumn();
  SourceTables.push_back(std::move(table));
  return *SourceTables.back();
}

// The table is already in SourceTables when this runs, so it is skipped by address; otherwise it
// would clash with itself. Case is ignored: correlation names o and O collide. The error is raised
// at the position stored for the other table. Call it after ParseTableEntry, when the correlation
// name is final.
void TDataQuery::CheckDuplicateName(const std::string& name, TSourceTable& table) {
  for (const auto& other : SourceTables) {
    if (other.get() == &table || CompareIgnoreCase(other->CorrelationName, name) != 0) continue;
    Statement->RaiseAt(other->Line, other->Column,
                       "Duplicate table or table correlation name " + name);
  }
}

// Reads the optional correlation name and the optional EXCLUSIVE. After AS the name is taken
// without looking at the stop words; without AS a stop word ends the entry and stays unread, so in
// "JOIN Items ON" the ON is left for ParseJoins.
void TDataQuery::ParseTableEntry(TSourceTable& table, std::span<const char* const> stop_words) {
  TExpressionParser& parser = Statement->Parser;
  if (parser.IsKeyword("AS")) {
    parser.NextToken();
    if (!IsNameToken(parser)) parser.ErrorExpected("table correlation name", false);
    table.SetCorrelationName(parser.TokenString());
    parser.NextToken();
  } else if (IsNameToken(parser)) {
    // In the SELECT that feeds an INSERT, COMMIT is also left unread, so that it can open a commit
    // clause instead of becoming the table's correlation name.
    const bool stop = std::ranges::any_of(stop_words, [&](const char* word) {
      return parser.IsKeyword(word);
    }) || (Role == kRoleInsertSource && parser.IsKeyword("COMMIT"));
    if (!stop) {
      table.SetCorrelationName(parser.TokenString());
      parser.NextToken();
    }
  }
  // A bare EXCLUSIVE gets this far only if the caller lists it as a stop word, as kJoinStopWords
  // does; otherwise the branch above may take it for the correlation name.
  if (parser.IsKeyword("EXCLUSIVE")) {
    table.Exclusive = true;
    parser.NextToken();
  }
}

// Parses entries separated by commas, each with its own opening parentheses and JOIN chain. A
// non-null update_target makes the first entry a repeat of that table, checked against it rather
// than added, so the target is not listed twice.
void TDataQuery::ParseTableList(std::uint16_t& table_counter,
                                std::span<const char* const> stop_words,
                                TSourceTable* update_target) {
  TExpressionParser& parser = Statement->Parser;
  for (bool first = true;; first = false) {
    // Counted afresh for each entry and passed by reference to ParseJoins, which lowers it at each
    // closing bracket. In "((A JOIN B ON x) JOIN C ON y)" it starts at 2 and falls by one after
    // each condition.
    std::int32_t parentheses = 0;
    while (parser.SkipChar('(')) ++parentheses;
    TSourceTable* table = nullptr;
    if (first && update_target != nullptr) {
      // The UPDATE's FROM list starts with its target again, under the same names.
      table = update_target;
      parser.MarkStart();
      // Both this table and the one below are scratch objects that only receive the parsed names
      // for comparison; neither enters SourceTables.
      TSourceTable named(*this);
      ParseTableName(named);
      if (CompareIgnoreCase(named.TableName, table->TableName) != 0) {
        parser.ErrorExpected("UPDATE table name", true);
      }
      TSourceTable again(*this);
      // Preset with the target's own correlation name, so leaving the name out of the FROM list
      // passes the comparison and only a different one fails.
      again.SetCorrelationName(table->CorrelationName);
      parser.MarkStart();
      ParseTableEntry(again, stop_words);
      if (CompareIgnoreCase(again.CorrelationName, table->CorrelationName) != 0) {
        parser.ErrorExpected("UPDATE table correlation name", true);
      }
      // EXCLUSIVE on either mention of the target is enough; a repeat without it does not cancel
      // the first.
      table->Exclusive = table->Exclusive || again.Exclusive;
    } else {
      table = &AddSourceTable(table_counter);
      ParseTableName(*table);
      ParseTableEntry(*table, stop_words);
    }
    CheckDuplicateName(table->CorrelationName, *table);
    ParseJoins(table_counter, parentheses);
    if (!parser.SkipChar(',')) break;
    // A comma promises another table, so the list counts as a join even when no JOIN word appears.
    HasJoins = true;
  }
}

// Accepts COMMIT INTERVAL n, the same followed by FLUSH, or COMMIT FLUSH. COMMIT with neither word
// is an error, and without COMMIT nothing is consumed.
void TDataQuery::ParseCommitClause() {
  TExpressionParser& parser = Statement->Parser;
  if (!parser.IsKeyword("COMMIT")) return;
  parser.NextToken();
  if (parser.IsKeyword("INTERVAL")) {
    parser.NextToken();
    if (!parser.TokenIs(kTokenInteger)) parser.ErrorExpected("Integer", false);
    // The length is tested before std::stoi, which throws when a value does not fit an int. Nine
    // digits reach at most 999999999 and always fit.
    const std::string digits = parser.CurrentTokenText();
    // An interval past the 32-bit range never commits before the end.
    CommitInterval = digits.size() > 9 ? 2147483647 : std::stoi(digits);
    HasCommitInterval = true;
    parser.NextToken();
    if (parser.IsKeyword("FLUSH")) {
      CommitFlush = true;
      parser.NextToken();
    }
    return;
  }
  if (!parser.IsKeyword("FLUSH")) parser.ErrorExpected("INTERVAL and/or FLUSH", false);
  CommitFlush = true;
  parser.NextToken();
}

// Reads JOIN clauses from left to right until the next token starts none. Each pass adds the
// table, checks its name, then parses the mandatory ON condition and stores it with the join kind.
void TDataQuery::ParseJoins(std::uint16_t& table_counter, std::int32_t& parentheses) {
  TExpressionParser& parser = Statement->Parser;
  if (!parser.IsKeyword("JOIN") && !parser.IsKeyword("INNER") && !parser.IsKeyword("LEFT") &&
      !parser.IsKeyword("RIGHT")) {
    return;
  }
  for (;;) {
    TJoinKind kind = kJoinInner;
    if (parser.IsKeyword("JOIN")) {
      kind = kJoinInner;
    } else if (parser.IsKeyword("INNER") || parser.IsKeyword("LEFT") ||
               parser.IsKeyword("RIGHT")) {
      kind = parser.IsKeyword("INNER")  ? kJoinInner
             : parser.IsKeyword("LEFT") ? kJoinLeftOuter
                                        : kJoinRightOuter;
      parser.NextToken();
      // OUTER is optional and changes nothing: LEFT JOIN and LEFT OUTER JOIN give the same kind.
      // After INNER it is not skipped, so INNER OUTER JOIN fails the JOIN check.
      if (kind != kJoinInner && parser.IsKeyword("OUTER")) parser.NextToken();
      if (!parser.IsKeyword("JOIN")) parser.ErrorExpected("JOIN", false);
    } else {
      break;
    }
    parser.NextToken();
    HasJoins = true;
    TSourceTable& table = AddSourceTable(table_counter);
    ParseTableName(table);
    ParseTableEntry(table, kJoinStopWords);
    CheckDuplicateName(table.CorrelationName, table);
    if (!parser.IsKeyword("ON")) parser.ErrorExpected("ON", false);
    parser.NextToken();
    // Unlike WHERE, this passes no kAllowSubQueries.
    auto condition =
        parser.ParseExpression(kAllowPredicates | kAllowParameters | kAllowQualifiedNames);
    JoinExpressions.push_back(
        std::make_unique<TJoinExpression>(*this, table, std::move(condition), kind));
    // Takes only as many closing brackets as the caller counted. With one open and "))" ahead, the
    // second stays unread, since it may close an enclosing query.
    while (parentheses > 0 && parser.TokenIs(')')) {
      parser.NextToken();
      --parentheses;
    }
  }
  // FULL after a join raises an error here instead of quietly ending the list.
  if (parser.IsKeyword("FULL")) parser.ErrorInvalid(false);
  if (parentheses > 0) parser.ErrorExpected(")", false);
}

void TDataQuery::ParseWhere() {
  TExpressionParser& parser = Statement->Parser;
  if (!parser.IsKeyword("WHERE")) return;
  HasWhere = true;
  parser.NextToken();
  Where = parser.ParseExpression(kAllowPredicates | kAllowParameters | kAllowSubQueries |
                                 kAllowQualifiedNames);
}

// The clauses are optional but their order is fixed: TOP, LOCALE, ENCRYPTED, NOJOINOPTIMIZE,
// JOINOPTIMIZECOSTS. Each is tested once, so a word out of order is left unread for the caller.
void TDataQuery::ParseTrailingClauses() {
  TExpressionParser& parser = Statement->Parser;
  if (parser.IsKeyword("TOP")) {
    parser.NextToken();
    if (!parser.TokenIs(kTokenInteger)) parser.ErrorExpected("Integer", false);
    const std::string digits = parser.CurrentTokenText();
    // Counts past the 32-bit range are no row limit a table could reach.
    TopCount = digits.size() > 9 ? 2147483647 : std::stoi(digits);
    parser.NextToken();
  }
  ParseLocaleClause();
  ParseEncryptionClause();
  if (parser.IsKeyword("NOJOINOPTIMIZE")) {
    NoJoinOptimize = true;
    parser.NextToken();
  }
  if (parser.IsKeyword("JOINOPTIMIZECOSTS")) {
    JoinOptimizeCosts = true;
    parser.NextToken();
  }
}

// Accepts LOCALE CODE with a number or LOCALE with a name, and checks either against the engine's
// locales before LocaleID is set.
void TDataQuery::ParseLocaleClause() {
  TExpressionParser& parser = Statement->Parser;
  if (parser.IsKeyword("LOCALE")) {
    parser.NextToken();
    TEngineLocales& locales = Statement->Session().DataEngine().Locales();
    if (parser.IsKeyword("CODE")) {
      parser.NextToken();
      const std::string digits = parser.CurrentTokenText();
      // The order of the tests matters: the token type and the nine-digit limit come first, so
      // std::stoul sees only a short run of digits and cannot throw.
      if (!parser.TokenIs(kTokenInteger) || digits.size() > 9 ||
          !locales.IsValidLocaleId(static_cast<std::uint32_t>(std::stoul(digits)))) {
        parser.ErrorExpected("locale code", false);
      }
      LocaleID = static_cast<std::uint32_t>(std::stoul(digits));
    } else {
      const std::string name = parser.TokenString();
      if (!IsNameToken(parser) || !locales.IsLocaleName(name)) {
        parser.ErrorExpected("locale constant", false);
      }
      LocaleID = locales.LocaleIdFromName(name);
    }
    HasLocale = true;
    parser.NextToken();
  }
}

// An empty password leaves Encrypted false while HasEncryption still turns true, so later code can
// tell a clause with an empty string from no clause at all.
void TDataQuery::ParseEncryptionClause() {
  TExpressionParser& parser = Statement->Parser;
  if (parser.IsKeyword("ENCRYPTED")) {
    parser.NextToken();
    parser.ExpectKeyword("WITH");
    parser.NextToken();
    if (!parser.IsStringToken()) parser.ErrorExpected("String", false);
    Password = parser.TokenString();
    Encrypted = !Password.empty();
    HasEncryption = true;
    parser.NextToken();
  }
}

// Allows one optional semicolon and then requires the end of the input, so a second statement
// behind the semicolon is an error.
void TDataQuery::ParseEndOfStatement() {
  TExpressionParser& parser = Statement->Parser;
  if (parser.TokenIs(';')) parser.NextToken();
  if (!parser.TokenIs(kTokenEnd)) parser.ErrorExpected("end of statement", false);
}

}  // namespace dbe
