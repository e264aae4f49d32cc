// Name lookup of tables, columns and result columns, the verifier's column callbacks and the
// evaluator's value callbacks of a query.
#include <algorithm>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/filters/cursor_column_reader.h"
#include "dbengine/query/data_query.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/query/result_row.h"
#include "dbengine/query/target_table.h"
#include "dbengine/sql/expression_evaluator.h"
#include "dbengine/sql/node_values.h"

namespace dbe {
namespace {

// Bytes a column token reserves for its value: a string field of Size 20 gets 21, a 2-byte number
// is raised to 8, and a blob gets 0.
std::int32_t BoundValueSize(const TFieldDescriptor& field) {
  switch (field.DataType) {
    case kDataTypeString: return field.Size + 1;
    case kDataTypeBytes:
    case kDataTypeVarBytes: return field.Size;
    case kDataTypeBlob: return 0;
    default: return std::max<std::int32_t>(8, field.PhysicalSize);
  }
}

// Copies the field's number and type onto the token; setting SourceTable and the qualifier is left
// to the caller.
void BindToField(TExpToken& column, const TFieldDescriptor& field) {
  column.FieldNo = static_cast<std::int16_t>(field.FieldNumber);
  column.DataType = field.DataType;
  column.SubType = field.SubType;
  column.SetDataSize(BoundValueSize(field));
  column.Scale = field.Scale;
}

}  // namespace

std::string TDataQuery::StatementTableName() const {
  // The range test relies on the insert to delete enumerators being adjacent. Other statement
  // types, and these without source tables, fall through to the target table, or to an empty name
  // when there is none.
  if (StatementType >= kStatementInsert && StatementType <= kStatementDelete &&
      !SourceTables.empty()) {
    return SourceTables.front()->TableName;
  }
  return target_ != nullptr ? target_->TableName() : std::string();
}

// An empty name gives the front entry of SourceTables as it is ordered now, which need not be the
// lowest TableNumber. An unknown name gives null.
TSourceTable* TDataQuery::FindSourceTable(const std::string& correlation_name) const {
  if (correlation_name.empty()) {
    return SourceTables.empty() ? nullptr : SourceTables.front().get();
  }
  for (const auto& table : SourceTables) {
    if (CompareIgnoreCase(table->CorrelationName, correlation_name) == 0) return table.get();
  }
  return nullptr;
}

// With a qualifier the table is returned even when it is closed or lacks the column, and only
// field_no staying 0 tells so; callers must check both. Without one, a null result means no open
// table has the column.
TSourceTable* TDataQuery::FindSourceTableForColumn(const std::string& correlation_name,
                                                   const std::string& column,
                                                   std::int32_t& field_no) const {
  field_no = 0;
  const auto field_of = [&](TSourceTable& table) -> bool {
    if (!table.IsOpen()) return false;
    const std::optional<TFieldDescriptor> field = table.Cursor->FindTableField(column);
    if (!field || field->FieldNumber == 0) return false;
    field_no = field->FieldNumber;
    return true;
  };
  if (!correlation_name.empty()) {
    TSourceTable* table = FindSourceTable(correlation_name);
    // For "*" the table alone is the answer, so field_no stays 0.
    if (table != nullptr && column != "*") field_of(*table);
    return table;
  }
  // Tables in declaration order.
  std::vector<TSourceTable*> ordered;
  for (const auto& table : SourceTables) ordered.push_back(table.get());
  // Sorts a copy of the pointers, leaving SourceTables in its own order. An unqualified name found
  // in several tables goes to the one with the lowest TableNumber.
  std::ranges::stable_sort(ordered, {}, &TSourceTable::TableNumber);
  for (TSourceTable* table : ordered) {
    if (field_of(*table)) return table;
  }
  return nullptr;
}

// A plain column reference names the grouped column over an aggregate of the same source field
// (HAVING sm binds to sm, not to COUNT(sm)); the aggregate is taken only when nothing else fits.
std::int32_t TDataQuery::FindResultColumn(bool aggregates, const std::string& name,
                                          const std::string& correlation_name) const {
  // Holds the first aggregate whose source field fits while the loop looks for something better.
  // With COUNT(sm) as field 1 and plain sm as field 2, the name sm stores 1 here, then returns 2.
  // 0 means no match, as result numbers start at 1.
  std::int32_t aggregate_match = 0;
  for (const auto& field : ResultFields) {
    if (field->Hidden && !aggregates) continue;
    const bool plain = field->AggregateKind == kAggregateNone;
    // Computed fields can be reached only through their ResultName, and aggregates fit by source
    // name only when the caller asks for them.
    const bool source_match =
        (aggregates || plain) && !field->Computed &&
        CompareIgnoreCase(field->FieldName, name) == 0 &&
        (correlation_name.empty() || CompareIgnoreCase(field->TableName, correlation_name) == 0);
    if (source_match && plain) return field->ResultFieldNo;
    // A result name counts only for an unqualified reference. It returns at once, so an earlier
    // field with this ResultName wins over a later plain column with this source name.
    if (correlation_name.empty() && CompareIgnoreCase(field->ResultName, name) == 0) {
      return field->ResultFieldNo;
    }
    if (source_match && aggregate_match == 0) aggregate_match = field->ResultFieldNo;
  }
  return aggregate_match;
}

// Verifier callback; user_data must be the TDataQuery. Returning false means the name could not be
// bound.
bool TDataQuery::ResolveSourceColumn(void* user_data, TExpToken& column) {
  auto& query = *static_cast<TDataQuery*>(user_data);
  // The column that stands for an IN sub-query takes the type of its single result column.
  for (const auto& sub : query.SubQueries) {
    if (column.OwnerQuery != sub.get() || !column.ColumnName.empty()) continue;
    // Without result fields the sub-query has no type to lend yet, so the column stays unresolved.
    if (sub->ResultFields.empty()) return false;
    const TResultField& result = *sub->ResultFields.front();
    column.SourceTable = nullptr;
    column.FieldNo = 1;
    column.DataType = result.ResultType;
    column.SubType = result.ResultSubType;
    column.SetDataSize(std::max<std::int32_t>(result.ResultSize, 8));
    column.Scale = result.ResultScale;
    return true;
  }
  std::int32_t field_no = 0;
  TSourceTable* table =
      query.FindSourceTableForColumn(column.TableQualifier, column.ColumnName, field_no);
  // field_no is tested too, since a known qualifier returns its table even when the column is
  // missing there.
  if (table == nullptr || field_no == 0) return false;
  BindToField(column, table->Cursor->GetTableFieldDesc(field_no));
  column.SourceTable = table;
  // Storing the correlation name makes a later verification of the same token look in this table
  // directly instead of searching them all again.
  column.TableQualifier = table->CorrelationName;
  return true;
}

// AutoIncTables owns the new table through a unique_ptr, so the returned pointer stays valid when
// the vector grows. The table is not opened here, and a repeated name adds a second entry.
TSourceTable* TDataQuery::AddAutoIncTable(void* user_data, const std::string& table_name) {
  auto& query = *static_cast<TDataQuery*>(user_data);
  auto table = std::make_unique<TSourceTable>(query);
  table->SetTableName(table_name);
  return query.AutoIncTables.emplace_back(std::move(table)).get();
}

void TDataQuery::OpenAutoIncTables() {
  for (const auto& table : AutoIncTables) {
    // Tables already open are skipped, so calling this again is harmless to them.
    if (!table->IsOpen()) table->Open(false);
  }
}

// Needs OpenAutoIncTables to have run first: a table that is still closed raises an execution
// error.
void TDataQuery::RefreshAutoIncTables() {
  for (const auto& table : AutoIncTables) {
    if (!table->IsOpen()) {
      Statement->RaiseExecutionError("Illegal use of LASTAUTOINC() or IDENT_CURRENT() functions");
    }
    table->Cursor->Refresh();
  }
}

bool TDataQuery::ResolveResultColumn(void* user_data, TExpToken& column) {
  auto& query = *static_cast<TDataQuery*>(user_data);
  // Tokens registered for aggregates are matched by address, not by name, and before any name
  // lookup; each must therefore stay where it was when registered.
  for (const auto& [token, field] : query.aggregate_refs_) {
    if (token != &column) continue;
    column.SourceTable = nullptr;
    column.FieldNo = field->ResultFieldNo;
    column.DataType = field->ResultType;
    column.SubType = field->ResultSubType;
    column.SetDataSize(std::max<std::int32_t>(field->ResultSize, 8));
    column.Scale = field->ResultScale;
    return true;
  }
  // Passing true lets hidden fields and aggregates match here as well.
  const std::int32_t number =
      query.FindResultColumn(true, column.ColumnName, column.TableQualifier);
  if (number == 0) return false;
  // Uses the result number as a position, which requires ResultFieldNo to equal the field's index
  // in ResultFields plus one.
  const TResultField& field = *query.ResultFields[static_cast<std::size_t>(number - 1)];
  column.SourceTable = nullptr;
  column.FieldNo = static_cast<std::int16_t>(number);
  column.DataType = field.ResultType;
  column.SubType = field.ResultSubType;
  column.SetDataSize(std::max<std::int32_t>(field.ResultSize, 8));
  column.Scale = field.ResultScale;
  return true;
}

void TDataQuery::ReadSourceColumn(void* owner, const void* /*record*/, TExpToken& column) {
  if (column.SourceTable != nullptr) {
    column.SourceTable->ReadColumn(column);
    return;
  }
  (void)owner;
}

void TDataQuery::ReadResultColumn(void* owner, const void* record, TExpToken& column) {
  auto& query = *static_cast<TDataQuery*>(owner);
  // The record argument points to a span object, not to the row's bytes, so callers must pass the
  // address of a span that is alive during the call.
  const auto& row = *static_cast<const std::span<const std::uint8_t>*>(record);
  query.result_reader_->GetFilterColumnValue(row, column);
}

// Evaluation gets its column values from ReadSourceColumn, which ignores the record and goes
// through each column's SourceTable. The context holds a pointer to this query and must not
// outlive it.
TEvaluationContext TDataQuery::SourceContext() {
  return TEvaluationContext{nullptr, this, &ReadSourceColumn, LocaleID, this};
}

void TDataQuery::VerifyCondition(TExpToken& condition) {
  TExpressionVerifier& verifier = Statement->Verifier;
  // The verifier belongs to the statement, so the callback is set before each check to make names
  // resolve against this query's tables.
  verifier.SetColumnCallback(this, &ResolveSourceColumn);
  verifier.Verify(condition, true, true);
  if (condition.DataType != kDataTypeBoolean) {
    verifier.ErrorExpectedText(condition, "boolean expression");
  }
}

bool TDataQuery::ConditionHolds(TExpToken& condition) {
  EvaluateExpression(condition, SourceContext());
  // A NULL outcome counts as not holding: a > 1 with a NULL rejects the row just as false does.
  // The NULL test comes first, so the value is read only when there is one.
  return condition.IsNull == 0 && ReadWord(condition) != 0;
}

}  // namespace dbe
