/*
 * Parses INSERT, UPDATE and DELETE by recursive descent, writing results straight into the
 * TDataQuery it was constructed with instead of returning a tree. The parser is shared through the
 * query's Statement, so every step advances one common token position and the call order must
 * follow the grammar. Each statement method starts with its verb already consumed, records the
 * tables first, then columns and values or a nested SELECT, and finishes by checking for the end
 * of the statement.
 */
#include "dbengine/query/dml_grammar.h"

#include "dbengine/query/data_query.h"
#include "dbengine/query/grammar_words.h"
#include "dbengine/query/query_statement.h"

namespace dbe {
namespace {

constexpr const char* kChangeStopWords[] = {"EXCLUSIVE", "LEFT",  "RIGHT",  "INNER",
                                            "JOIN",      "WHERE", "COMMIT", "NOJOINOPTIMIZE"};
// Words that end an INSERT's or UPDATE's target instead of naming its correlation.
constexpr const char* kInsertStopWords[] = {"EXCLUSIVE", "VALUES", "SELECT"};
constexpr const char* kUpdateStopWords[] = {"EXCLUSIVE", "SET"};

}  // namespace

TDataChangeGrammar::TDataChangeGrammar(TDataQuery& query)
    : query_(query), parser_(query.Statement->Parser) {}

// The vector holds unique_ptrs, so the returned reference stays valid when later additions make
// the vector grow.
TUpdateField& TDataChangeGrammar::AddUpdateField() {
  query_.UpdateFields.push_back(std::make_unique<TUpdateField>(query_));
  return *query_.UpdateFields.back();
}

TUpdateValue& TDataChangeGrammar::AddUpdateValue() {
  query_.UpdateValues.push_back(std::make_unique<TUpdateValue>(query_));
  return *query_.UpdateValues.back();
}

// The column is verified before its parts are copied out. For Orders.Price, TableName becomes
// Orders and FieldName becomes Price, while SourceText keeps the item's text from the marked
// start.
void TDataChangeGrammar::ParseUpdateColumn(TUpdateField& field) {
  parser_.MarkItemStart();
  field.Column = parser_.ParsePrimary(kAllowQualifiedNames);
  query_.Statement->Verifier.CheckColumn(*field.Column);
  field.SourceText = parser_.ItemText();
  field.TableName = field.Column->TableQualifier;
  field.FieldName = field.Column->ColumnName;
}

// flags is unsigned because callers OR several TParseFlags together; the cast restores the
// parser's type.
void TDataChangeGrammar::ParseValue(TUpdateValue& value, unsigned flags) {
  parser_.MarkItemStart();
  value.Expression = parser_.ParseExpression(static_cast<TParseFlags>(flags));
  value.SourceText = parser_.ItemText();
}

void TDataChangeGrammar::ParseInsert() {
  query_.RequestLive = true;
  parser_.ExpectKeyword("INTO");
  parser_.NextToken();
  std::uint16_t table_counter = 1;
  TSourceTable& target = query_.AddSourceTable(table_counter);
  query_.ParseTableName(target);
  query_.ParseTableEntry(target, kInsertStopWords);
  bool source_in_parentheses = false;
  // Without a column list a single synthetic "*" field is recorded, so UpdateFields is not left
  // empty.
  const auto add_star = [&] {
    parser_.MarkStart();
    TUpdateField& all = AddUpdateField();
    all.Column = parser_.NewToken();
    all.Column->Kind = kKindColumn;
    all.Column->ColumnName = std::string("*");
    // Strings, not literals: GCC 12's -O2 misreports a one-letter literal's copy (-Wrestrict).
    all.FieldName = std::string("*");
    all.SourceText = std::string("*");
  };
  // An opening parenthesis is ambiguous until the next token is seen: (A, B) adds two fields,
  // while (SELECT ...) adds only "*" and leaves SELECT unread for the nested query.
  if (parser_.SkipChar('(')) {
    if (parser_.IsKeyword("SELECT")) {
      add_star();
      source_in_parentheses = true;
    } else {
      do {
        ParseUpdateColumn(AddUpdateField());
      } while (parser_.SkipChar(','));
      parser_.ExpectAndSkip(')');
    }
  } else {
    add_star();
  }
  if (!source_in_parentheses && parser_.IsKeyword("VALUES")) {
    parser_.NextToken();
    parser_.ExpectAndSkip('(');
    do {
      ParseValue(AddUpdateValue(), kAllowPredicates | kAllowParameters);
    } while (parser_.SkipChar(','));
    parser_.ExpectAndSkip(')');
  } else {
    if (!parser_.IsKeyword("SELECT")) parser_.ErrorExpected("VALUES or SELECT", false);
    ParseInsertSource();
    // A source SELECT opened with "(" closes with ")".
    if (source_in_parentheses) parser_.ExpectAndSkip(')');
  }
  query_.ParseCommitClause();
  query_.ParseEndOfStatement();
}

void TDataChangeGrammar::ParseInsertSource() {
  auto source = std::make_unique<TDataQuery>(*query_.Statement);
  source->RequestLive = true;
  source->Role = kRoleInsertSource;
  // Taken before the move, which empties source; SubQueries then owns the object.
  TDataQuery& nested = *source;
  query_.SubQueries.push_back(std::move(source));
  // Stays in force until this method returns, so it covers the whole nested parse.
  TParserQueryScope scope(parser_, &nested);
  nested.Parse(&query_);
}

void TDataChangeGrammar::ParseUpdate() {
  query_.RequestLive = true;
  if (!IsNameToken(parser_)) parser_.ErrorExpected("table name", false);
  std::uint16_t table_counter = 1;
  TSourceTable& target = query_.AddSourceTable(table_counter);
  query_.ParseTableName(target);
  query_.ParseTableEntry(target, kUpdateStopWords);
  parser_.ExpectKeyword("SET");
  parser_.NextToken();
  // Each pass appends one field and one value, which therefore pair up by position: SET A = 1, B =
  // 2 adds fields A, B and values 1, 2.
  do {
    ParseUpdateColumn(AddUpdateField());
    parser_.ExpectAndSkip('=');
    ParseValue(AddUpdateValue(), kAllowPredicates | kAllowParameters | kAllowQualifiedNames);
  } while (parser_.SkipChar(','));
  if (parser_.IsKeyword("FROM")) {
    parser_.NextToken();
    query_.ParseTableList(table_counter, kChangeStopWords, &target);
  }
  query_.ParseWhere();
  ParseChangeTrailer();
  query_.ParseEndOfStatement();
}

void TDataChangeGrammar::ParseDelete() {
  query_.RequestLive = true;
  parser_.ExpectKeyword("FROM");
  parser_.NextToken();
  std::uint16_t table_counter = 1;
  query_.ParseTableList(table_counter, kChangeStopWords);
  query_.ParseWhere();
  ParseChangeTrailer();
  query_.ParseEndOfStatement();
}

// The option order is fixed: with JOINOPTIMIZECOSTS written first, a following NOJOINOPTIMIZE is
// left unread for ParseEndOfStatement.
void TDataChangeGrammar::ParseChangeTrailer() {
  query_.ParseCommitClause();
  if (parser_.IsKeyword("NOJOINOPTIMIZE")) {
    query_.NoJoinOptimize = true;
    parser_.NextToken();
  }
  if (parser_.IsKeyword("JOINOPTIMIZECOSTS")) {
    query_.JoinOptimizeCosts = true;
    parser_.NextToken();
  }
}

}  // namespace dbe
