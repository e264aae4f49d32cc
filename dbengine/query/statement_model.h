// The small objects the SQL grammar hangs on a query: ORDER BY and GROUP BY items, select-list
// columns and written JOIN clauses. Each owns its expression tokens; the query owns the objects.
// Source tables and joins live in source_table.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dbengine/sql/exp_token.h"

namespace dbe {

class TDataQuery;
class TSourceTable;

// Aggregate kinds of a result column; the numbers are the result table's and execution's.
enum TAggregateKind : std::uint8_t {
  kAggregateNone = 0,
  kAggregateSum = 1,
  kAggregateRunSum = 2,
  kAggregateMin = 3,
  kAggregateMax = 4,
  kAggregateAvg = 5,
  kAggregateStdDev = 6,
  kAggregateInternalSum = 7,
  kAggregateCount = 8,
  kAggregateList = 9,
};

// Join kinds: 0 cartesian (no condition yet), 1 inner, 2 left outer, 3 right outer.
enum TJoinKind : std::uint8_t {
  kJoinCartesian = 0,
  kJoinInner = 1,
  kJoinLeftOuter = 2,
  kJoinRightOuter = 3,
};

// One ORDER BY item (GROUP BY items use the same shape without Descending).
struct TOrderByField {
  explicit TOrderByField(TDataQuery& query) : Query(&query) {}
  TDataQuery* Query;
  std::string FieldName;   // a column item's name
  std::string TableName;   // a column item's qualifier
  std::uint16_t ColumnNumber = 0;  // 1-based result column (number items; preparation fills)
  bool Descending = false;
  std::string SourceText;
  std::unique_ptr<TExpToken> Column;
};

struct TGroupByField {
  explicit TGroupByField(TDataQuery& query) : Query(&query) {}
  TDataQuery* Query;
  std::string FieldName;
  std::string TableName;
  std::uint16_t ColumnNumber = 0;
  std::string SourceText;
  std::unique_ptr<TExpToken> Column;
};

// One JOIN clause as written, before preparation builds the join tree from it.
struct TJoinExpression {
  TJoinExpression(TDataQuery& query, TSourceTable& table, std::unique_ptr<TExpToken> condition,
                  TJoinKind kind)
      : Query(&query), JoinKind(kind), Table(&table), Condition(std::move(condition)) {}
  TDataQuery* Query;
  TJoinKind JoinKind;
  TSourceTable* Table;  // the table named after JOIN; owned by the query's source list
  std::unique_ptr<TExpToken> Condition;
};

// One select-list column. The grammar sets the names, texts and trees; preparation binds it to
// its source and gives it its result types.
struct TResultField {
  explicit TResultField(TDataQuery& query) : Query(&query) {}

  // Stores the name; it becomes the result name too while none is set, unless it is "*".
  void SetFieldName(const std::string& name);

  TDataQuery* Query;
  TSourceTable* SourceTable = nullptr;
  std::string FieldName;  // "*" for a star
  std::int16_t SourceFieldNo = 0;
  std::string TableName;
  TFieldDataType SourceType = kDataTypeUnknown;
  TFieldSubType SourceSubType = kSubTypeNone;
  std::int16_t SourceSize = 0;
  std::uint8_t SourceScale = 0;
  std::string ResultName;
  bool NameDerived = true;
  std::int16_t ResultFieldNo = 0;
  TFieldDataType ResultType = kDataTypeUnknown;
  TFieldSubType ResultSubType = kSubTypeNone;
  std::int16_t ResultSize = 0;
  std::uint8_t ResultScale = 0;
  bool Computed = false;
  TAggregateKind AggregateKind = kAggregateNone;
  std::uint16_t AuxFieldNo1 = 0;  // AVG and STDDEV: the count
  std::uint16_t AuxFieldNo2 = 0;  // STDDEV: the sum
  bool CountStar = false;
  std::string ListSeparator;
  bool Hidden = false;
  bool PostAggregate = false;
  std::string DisplayText;
  std::unique_ptr<TExpToken> Expression;
  std::unique_ptr<TExpToken> AliasToken;
  // Line and column of a star the column came from (messages).
  std::int32_t Line = 0;
  std::int32_t Column = 0;
};

}  // namespace dbe
