// Preparation of INSERT, UPDATE and DELETE: the target table opened for writing, the assigned
// columns bound to its fields ("*" expanded), the values checked against them, and the WHERE
// and join conditions taken apart for the row walk.
#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/query/data_query.h"
#include "dbengine/query/join_plan.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/sql/expression_tree_search.h"

namespace dbe {
namespace {

// The returned pointer stays owned by SubQueries. Null means no sub-query has that role, which the
// callers read as values written in the statement itself.
TDataQuery* InsertSource(const TDataQuery& query) {
  for (const auto& sub : query.SubQueries) {
    if (sub->Role == kRoleInsertSource) return sub.get();
  }
  return nullptr;
}

}  // namespace

// The order matters: binding needs the target's open cursor, and the values of a source SELECT
// must be in UpdateValues before PrepareUpdateFields compares the two counts.
void TDataQuery::PrepareInsert() {
  OpenSourceTables();
  if (InsertSource(*this) != nullptr) BindInsertSelectValues();
  PrepareUpdateFields(true);
  VerifyUpdateValues();
  OpenAutoIncTables();
}

// Assignments are bound and checked before the conditions, so an error in a value is met before
// one in WHERE.
void TDataQuery::PrepareUpdate() {
  OpenSourceTables();
  PrepareUpdateFields(false);
  VerifyUpdateValues();
  PrepareChangeConditions();
  OpenAutoIncTables();
}

void TDataQuery::PrepareDelete() {
  OpenSourceTables();
  PrepareChangeConditions();
  OpenAutoIncTables();
}

// Conditions are verified while the query still holds them, because the plan's Prepare moves Where
// and the join conditions out of the query.
void TDataQuery::PrepareChangeConditions() {
  if (Where != nullptr) VerifyCondition(*Where);
  for (const auto& join : JoinExpressions) VerifyCondition(*join->Condition);
  join_plan_ = std::make_unique<TJoinPlan>(*this);
  join_plan_->Prepare();
}

// Builds a new list in written order, since one "*" can become several fields. The target is the
// first source table, and a column that cannot be bound to it is reported at its own position.
void TDataQuery::PrepareUpdateFields(bool allow_star) {
  TExpressionVerifier& verifier = Statement->Verifier;
  TSourceTable& target = *SourceTables.front();
  TDataCursor& cursor = *target.Cursor;
  std::vector<std::unique_ptr<TUpdateField>> bound;
  const auto bind = [&](TUpdateField& field, const TFieldDescriptor& descriptor) {
    field.SourceTable = &target;
    field.FieldNo = static_cast<std::int16_t>(descriptor.FieldNumber);
    field.FieldName = descriptor.Name;
    field.DataType = descriptor.DataType;
    field.SubType = descriptor.SubType;
    field.Size = static_cast<std::int16_t>(descriptor.Size);
    field.Scale = descriptor.Scale;
    field.SourceText = descriptor.Name;
    field.Column->TableQualifier.clear();
    field.Column->ColumnName = descriptor.Name;
    ResolveSourceColumn(this, *field.Column);
    HasBlobColumns = HasBlobColumns || descriptor.DataType == kDataTypeBlob;
  };
  for (auto& field : UpdateFields) {
    if (field->FieldName == "*") {
      if (!allow_star) verifier.ErrorExpectedKind(*field->Column, {kKindColumn});
      for (std::int32_t i = 1; i <= cursor.GetFieldCount(); ++i) {
        const TFieldDescriptor& descriptor = cursor.GetFieldDescByIndex(i);
        // Hidden and computed fields are not assigned, so they do not count either: "*" over four
        // fields, one of them computed, needs three values.
        if (descriptor.Hidden || descriptor.Computed) continue;
        auto expanded = std::make_unique<TUpdateField>(*this);
        expanded->Column = std::make_unique<TExpToken>();
        expanded->Column->Assign(*field->Column);
        // An expanded column takes the position of the "*", so a later error on it points at
        // something the statement contains.
        expanded->Column->Line = field->Column->Line;
        expanded->Column->Column = field->Column->Column;
        bind(*expanded, descriptor);
        bound.push_back(std::move(expanded));
      }
      continue;
    }
    std::int32_t field_no = 0;
    TSourceTable* table = FindSourceTableForColumn(field->TableName, field->FieldName, field_no);
    // Refuses a column found in another table, and one found nowhere whose qualifier is not the
    // target's correlation name. An unqualified unknown name goes on to the plain column error
    // below.
    const bool names_other_table =
        (table != nullptr && table != &target) ||
        (table == nullptr && !field->TableName.empty() &&
         CompareIgnoreCase(field->TableName, target.CorrelationName) != 0);
    if (names_other_table) {
      verifier.ErrorAt(*field->Column,
                       "Only columns from the table being updated can be assigned a value");
    }
    if (table == nullptr || field_no == 0) {
      verifier.ErrorExpectedKind(*field->Column, {kKindColumn});
    }
    bind(*field, cursor.GetTableFieldDesc(field_no));
    // Moving the field leaves a null entry in UpdateFields until the whole list is replaced after
    // the loop.
    bound.push_back(std::move(field));
  }
  UpdateFields = std::move(bound);
  if (UpdateFields.size() != UpdateValues.size()) {
    // With three columns and two values the error stands at the third column, the first without a
    // value. With too many values it stands at the last column.
    TExpToken& at = UpdateFields.size() > UpdateValues.size()
                        ? *UpdateFields[UpdateValues.size()]->Column
                        : *UpdateFields.back()->Column;
    verifier.ErrorAt(at, "The number of columns must match match the number of values");
  }
}

// Runs during preparation and again from VerifyParameters. Values of a source SELECT are already
// typed columns, so for them only the assignability check is made.
void TDataQuery::VerifyUpdateValues() {
  TExpressionVerifier& verifier = Statement->Verifier;
  const bool from_select = InsertSource(*this) != nullptr;
  for (std::size_t i = 0; i < UpdateValues.size() && i < UpdateFields.size(); ++i) {
    TExpToken& value = *UpdateValues[i]->Expression;
    TExpToken& column = *UpdateFields[i]->Column;
    if (!from_select) {
      if (StatementType == kStatementInsert) {
        // VALUES has no row to read a column from: a bare name is refused where it stands.
        if (TExpToken* name = FindFirstColumn(&value)) {
          verifier.ErrorExpectedKind(*name, {kKindConstant});
        }
        // Still this query's: a LASTAUTOINC call among the values binds to its table here.
        verifier.SetColumnCallback(this, nullptr);
      } else {
        verifier.SetColumnCallback(this, &ResolveSourceColumn);
      }
      verifier.Verify(value, false, true);
      // A text written for a date or time column is read as one.
      verifier.CoerceStringConstant(column, value);
    }
    verifier.CheckAssignable(column, value, true);
  }
}

// Makes one column token per visible result column, numbered from 1 in the source's result cursor,
// so that a source SELECT passes through the same count and type checks as written values.
void TDataQuery::BindInsertSelectValues() {
  TDataQuery& source = *InsertSource(*this);
  TDataCursor& result = *source.ResultCursor;
  for (std::int32_t i = 1; i <= source.VisibleColumnCount; ++i) {
    const TFieldDescriptor& field = result.GetTableFieldDesc(i);
    auto value = std::make_unique<TUpdateValue>(*this);
    value->SourceText = source.ResultFields[static_cast<std::size_t>(i - 1)]->DisplayText;
    value->Expression = std::make_unique<TExpToken>();
    TExpToken& column = *value->Expression;
    column.Kind = kKindColumn;
    column.Text = value->SourceText;
    column.ColumnName = field.Name;
    column.FieldNo = static_cast<std::int16_t>(i);
    column.DataType = field.DataType;
    column.SubType = field.SubType;
    // The size is one more than the stored size but at least 8: a 4-byte field gets 8, a 20-byte
    // field 21.
    column.SetDataSize(std::max<std::int32_t>(field.PhysicalSize + 1, 8));
    column.Scale = field.Scale;
    UpdateValues.push_back(std::move(value));
  }
}

// Nested queries and set members go first, then this query's own values and conditions. The plan
// is null for an INSERT, which prepares no conditions.
void TDataQuery::VerifyParameters() {
  for (const auto& sub : SubQueries) sub->VerifyParameters();
  for (const auto& member : SetQueries) member->VerifyParameters();
  if (StatementType == kStatementInsert || StatementType == kStatementUpdate) {
    VerifyUpdateValues();
  }
  if (join_plan_ != nullptr) join_plan_->VerifyConditions();
}

}  // namespace dbe
