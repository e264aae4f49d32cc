/*
 * Reads a SELECT by recursive descent, clause by clause in a fixed order, and stores what it finds
 * in the query it was given. ParseSelect drives the clause methods, which share the statement's
 * parser: each enters with its keyword as the current token and leaves the parser on the first
 * token it does not use. A chain of set operations is kept flat: the first query owns the later
 * ones in SetQueries, and it alone takes the ORDER BY and the end of the statement.
 */
#include "dbengine/query/select_grammar.h"

#include "dbengine/query/data_query.h"
#include "dbengine/query/grammar_words.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/sql/node_values.h"

namespace dbe {
namespace {

// HAVING takes the same flags without the star; GROUP BY and ORDER BY items are limited to
// qualified names.
constexpr TParseFlags kSelectItemFlags =
    kAllowAggregates | kAllowStar | kAllowPredicates | kAllowQualifiedNames;

// GROUP BY and ORDER BY items: a column, or the number of a result column.
template <typename Item>
void ReadColumnItem(TQueryStatement& statement, Item& item) {
  TExpressionParser& parser = statement.Parser;
  parser.MarkItemStart();
  item.Column = parser.ParsePrimary(kAllowQualifiedNames);
  TExpToken& column = *item.Column;
  statement.Verifier.CheckColumnOrConstant(column);
  if (column.Kind == kKindColumn) {
    item.TableName = column.TableQualifier;
    item.FieldName = column.ColumnName;
    return;
  }
  statement.Verifier.Verify(column, false, false);
  statement.Verifier.CheckIntegerOperand(column, false);
  const std::int64_t number = ReadWhole(column);
  // A number outside 16 bits must not wrap into a valid column: -3 becomes 0, and 65537, which a
  // plain cast would make 1, ends as 65535.
  item.ColumnNumber = static_cast<std::uint16_t>(number < 0 || number > 65535 ? 0 : number);
  // Number 0 and numbers past the list are refused by preparation's check.
  if (number > 65535) item.ColumnNumber = 65535;
}

}  // namespace

TSelectGrammar::TSelectGrammar(TDataQuery& query)
    : query_(query), parser_(query.Statement->Parser) {}

void TSelectGrammar::ParseSelect() {
  // SELECT @@IDENTITY: the two signs arrive as separate tokens, and the statement has to end right
  // after the word.
  if (parser_.TokenIs('@')) {
    parser_.NextToken();
    parser_.ExpectChar('@');
    parser_.NextToken();
    parser_.ExpectKeyword("IDENTITY");
    parser_.NextToken();
    query_.IdentityQuery = true;
    query_.ParseEndOfStatement();
    return;
  }
  if (parser_.IsKeyword("ALL")) parser_.NextToken();
  if (parser_.IsKeyword("DISTINCT")) {
    query_.Distinct = true;
    parser_.NextToken();
  }
  do {
    ParseSelectItem();
  } while (parser_.SkipChar(','));
  // True for a star standing alone; "SELECT *, Name" has two items and is not a SelectAll.
  query_.SelectAll =
      query_.ResultFields.size() == 1 && query_.ResultFields.front()->FieldName == "*";
  if (parser_.IsKeyword("INTO")) ParseInto();
  parser_.ExpectKeyword("FROM");
  parser_.NextToken();
  std::uint16_t table_counter = 1;
  static constexpr const char* kStopWords[] = {
      "EXCLUSIVE", "LEFT",  "RIGHT",  "INNER",  "JOIN",   "WHERE",          "ORDER", "GROUP",
      "HAVING",    "TOP",   "RANGE",  "ENCRYPTED", "LOCALE", "NOJOINOPTIMIZE", "UNION",
      "INTERSECT", "EXCEPT"};
  query_.ParseTableList(table_counter, kStopWords);
  query_.ParseWhere();
  if (parser_.IsKeyword("GROUP")) ParseGroupBy();
  if (parser_.IsKeyword("HAVING")) ParseHaving();
  // Later members of a chain leave ORDER unread. In "A UNION B ORDER BY 1", B stops before ORDER
  // and the first query takes it for the whole chain.
  const bool first_of_chain = query_.SetOperation == kSetNone;
  bool explicit_order = false;
  if (first_of_chain && parser_.IsKeyword("ORDER")) {
    ParseOrderBy();
    explicit_order = true;
  }
  query_.ParseTrailingClauses();
  // The closing parenthesis comes before any set operation, so "(SELECT ...) UNION ..." goes on
  // with the chain after it.
  if (query_.Parenthesized) parser_.ExpectAndSkip(')');
  // A later member returns here, so the loop in the first query's ParseSetOperations reads the
  // next operator and members do not nest.
  if (!first_of_chain) return;
  if (!explicit_order) {
    ParseSetOperations();
    if (!query_.SetQueries.empty() && parser_.IsKeyword("ORDER")) {
      ParseOrderBy();
      explicit_order = true;
    }
    // Read a second time: the clauses before the first operator were taken above, and these follow
    // the last member and its ORDER BY.
    if (!query_.SetQueries.empty()) query_.ParseTrailingClauses();
  } else if (parser_.IsKeyword("UNION") || parser_.IsKeyword("INTERSECT") ||
             parser_.IsKeyword("EXCEPT")) {
    // ORDER BY must follow the last query of the chain.
    parser_.ErrorInvalid(false);
  }
  // Decided only after the set operations, as an ORDER BY behind the last member counts as
  // explicit too.
  if (!explicit_order && query_.Role == kRoleSubQuery) AddImplicitOrderBy();
  if (query_.Role == kRoleStatement) query_.ParseEndOfStatement();
}

void TSelectGrammar::ParseSelectItem() {
  // The field joins the list before its expression is parsed. The list owns it by pointer, so the
  // reference stays good when the list grows.
  auto field = std::make_unique<TResultField>(query_);
  TResultField& item = *field;
  query_.ResultFields.push_back(std::move(field));
  parser_.MarkItemStart();
  item.Line = parser_.LineNo();
  item.Column = parser_.TokenColumn();
  item.Expression = parser_.ParseExpression(kSelectItemFlags);
  if (parser_.IsKeyword("AS")) {
    parser_.NextToken();
    item.AliasToken = parser_.ParsePrimary(kAllowQualifiedNames);
  } else if (IsNameToken(parser_) && !parser_.IsKeyword("INTO") && !parser_.IsKeyword("FROM")) {
    item.AliasToken = parser_.ParsePrimary(kAllowQualifiedNames);
  }
  item.DisplayText = parser_.ItemText();
  const TExpToken& expression = *item.Expression;
  if (expression.Kind == kKindColumn) {
    item.TableName = expression.TableQualifier;
    item.SetFieldName(expression.ColumnName);
  } else {
    item.Computed = true;
  }
  // The alias goes in last, so it overrides a name taken from the column: "Price * 2 AS Total" is
  // Computed with the result name Total.
  if (item.AliasToken != nullptr) {
    query_.Statement->Verifier.CheckColumn(*item.AliasToken);
    item.ResultName = item.AliasToken->ColumnName;
    item.NameDerived = false;
  }
}

void TSelectGrammar::ParseInto() {
  // A member of a chain carries its first query's role, so the role alone does not show that a
  // query stands by itself; the parent is tested as well.
  if (query_.Role != kRoleStatement || query_.ParentQuery != nullptr) parser_.ErrorInvalid(false);
  parser_.NextToken();
  query_.RequestLive = false;
  // Kept as written, folder and all: the result table is made there.
  query_.TargetTableName = query_.ParseTableNameText();
}

void TSelectGrammar::ParseGroupBy() {
  parser_.NextToken();
  parser_.ExpectKeyword("BY");
  parser_.NextToken();
  query_.HasGroupBy = true;
  do {
    auto item = std::make_unique<TGroupByField>(query_);
    ReadColumnItem(*query_.Statement, *item);
    item->SourceText = parser_.ItemText();
    query_.GroupByFields.push_back(std::move(item));
  } while (parser_.SkipChar(','));
}

void TSelectGrammar::ParseHaving() {
  parser_.NextToken();
  query_.HasHaving = true;
  query_.HavingGiven = true;
  query_.Having =
      parser_.ParseExpression(kAllowAggregates | kAllowPredicates | kAllowQualifiedNames);
}

void TSelectGrammar::ParseOrderBy() {
  query_.order_line_ = parser_.LineNo();
  query_.order_column_ = parser_.TokenColumn();
  parser_.NextToken();
  parser_.ExpectKeyword("BY");
  parser_.NextToken();
  query_.HasOrderBy = true;
  query_.ImplicitOrderBy = false;
  // The list starts empty, so the items read here are the only ones.
  query_.OrderByFields.clear();
  do {
    auto item = std::make_unique<TOrderByField>(query_);
    ReadColumnItem(*query_.Statement, *item);
    if (parser_.IsKeyword("ASC") || parser_.IsKeyword("ASCENDING")) {
      parser_.NextToken();
    } else if (parser_.IsKeyword("DESC") || parser_.IsKeyword("DESCENDING")) {
      item->Descending = true;
      parser_.NextToken();
    }
    item->SourceText = parser_.ItemText();
    query_.OrderByFields.push_back(std::move(item));
  } while (parser_.SkipChar(','));
  // NOCASE follows the whole list and holds for every item, unlike DESC, which belongs to the item
  // before it.
  if (parser_.IsKeyword("NOCASE")) {
    query_.OrderByNoCase = true;
    parser_.NextToken();
  }
}

// Builds by hand the item that "ORDER BY 1" would give, with its constant token as a 4-byte
// integer, and marks it implicit to tell it from a written one.
void TSelectGrammar::AddImplicitOrderBy() {
  query_.HasOrderBy = true;
  query_.ImplicitOrderBy = true;
  query_.OrderByNoCase = false;
  auto item = std::make_unique<TOrderByField>(query_);
  item->SourceText = "1";
  item->ColumnNumber = 1;
  item->Column = std::make_unique<TExpToken>();
  item->Column->Kind = kKindConstant;
  item->Column->Text = "1";
  item->Column->DataType = kDataTypeInteger;
  item->Column->SetDataSize(4);
  WriteInteger(*item->Column, 1);
  query_.OrderByFields.push_back(std::move(item));
}

void TSelectGrammar::ParseSetOperations() {
  for (;;) {
    TSetOperation operation = kSetNone;
    if (parser_.IsKeyword("UNION")) {
      operation = kSetUnion;
    } else if (parser_.IsKeyword("INTERSECT")) {
      operation = kSetIntersect;
    } else if (parser_.IsKeyword("EXCEPT")) {
      operation = kSetExcept;
    } else {
      return;
    }
    parser_.NextToken();
    if (parser_.IsKeyword("ALL")) {
      // Relies on each ALL variant directly following its plain operation in TSetOperation.
      // DISTINCT is the default and changes nothing.
      operation = static_cast<TSetOperation>(operation + 1);
      parser_.NextToken();
    } else if (parser_.IsKeyword("DISTINCT")) {
      parser_.NextToken();
    }
    auto member = std::make_unique<TDataQuery>(*query_.Statement);
    member->RequestLive = true;
    // Has to be set before Parse: ParseSelect reads it to see that this query is not the first of
    // its chain.
    member->SetOperation = operation;
    member->Role = query_.Role;
    TDataQuery& nested = *member;
    query_.SetQueries.push_back(std::move(member));
    TParserQueryScope scope(parser_, &nested);
    nested.Parse(&query_);
  }
}

}  // namespace dbe
