// TExpressionHost: what evaluation asks of the cursor or query that owns an expression beyond
// column values: full-text search in a column's table, the table's last automatic increment, and
// the rows of an IN sub-query. Every answer defaults to "no such binding" (false or 0), which is
// what the evaluator gives for a call that is not bound to a table.
#pragma once

#include <cstdint>
#include <string_view>

#include "dbengine/sql/exp_token.h"

namespace dbe {

class TExpressionHost {
 public:
  virtual ~TExpressionHost() = default;

  // TEXTSEARCH: whether every word of the search text occurs in the column's field; the
  // column node holds the field's text.
  virtual bool TextSearch(const TExpToken& column, std::string_view search_text);
  // TEXTOCCURS: the number of occurrences of the search text in the column's field.
  virtual std::int32_t TextOccurs(const TExpToken& column, std::string_view search_text);
  // LASTAUTOINC and IDENT_CURRENT: the last automatic increment of the table that the call's
  // SourceTable names.
  virtual std::int64_t LastAutoIncValue(const TExpToken& call);
  // IN (SELECT ...): restricts the nested query to the rows that match the predicate's value and
  // tells whether any row is left.
  virtual bool SubQueryHasRows(TExpToken& predicate);
};

}  // namespace dbe
