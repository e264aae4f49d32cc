#include "dbengine/query/result_table.h"

#include <algorithm>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/cursor/table_definition_checks.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/temporary_password.h"
#include "dbengine/core/format/index_descriptor.h"
#include "dbengine/query/data_query.h"
#include "dbengine/query/forward_progress.h"
#include "dbengine/query/join_plan.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/query/source_table.h"

namespace dbe {
namespace {

constexpr std::size_t kMaxKeyItems = 127;

// A computed or aggregate column's field: the result type and its size rules.
TFieldDescriptor ComputedField(const TResultField& column) {
  TFieldDescriptor field;
  field.DataType = column.ResultType;
  field.SubType = column.ResultSubType == kSubTypeAutoInc ? kSubTypeNone : column.ResultSubType;
  if (column.ResultType == kDataTypeString) {
    field.Size = static_cast<std::uint16_t>(std::clamp<std::int32_t>(column.ResultSize - 1, 1, 512));
  } else if (column.ResultType == kDataTypeBytes || column.ResultType == kDataTypeVarBytes) {
    field.Size = static_cast<std::uint16_t>(std::clamp<std::int32_t>(column.ResultSize, 1, 512));
  } else if (column.ResultType == kDataTypeBcd) {
    field.Scale = column.ResultScale;
    field.Size = 32;
  }
  return field;
}

// A hidden field of the result that holds an aggregate's running parts or a set operation's
// mark, named by its own field number.
TFieldDescriptor AuxiliaryField(const std::string& name, TFieldDataType type,
                                std::uint16_t number) {
  TFieldDescriptor field;
  field.FieldNumber = number;
  field.Name = name + std::to_string(number);
  field.DataType = type;
  field.Hidden = true;
  ComputePhysicalSize(field);
  return field;
}

// After the result columns: each AVG's count, each STDDEV's count and sum, in column order,
// then one INTERSECT mark when a set operation intersects.
void AddAuxiliaryFields(TDataQuery& query, std::vector<TFieldDescriptor>& fields) {
  std::uint16_t next = 0;
  for (const TFieldDescriptor& field : fields) next = std::max(next, field.FieldNumber);
  for (const auto& column : query.ResultFields) {
    if (column->AggregateKind == kAggregateAvg) {
      column->AuxFieldNo1 = ++next;
      fields.push_back(AuxiliaryField("Sys__Avg__Count", kDataTypeInteger, next));
    } else if (column->AggregateKind == kAggregateStdDev) {
      column->AuxFieldNo1 = ++next;
      fields.push_back(AuxiliaryField("Sys__StdDev__Count", kDataTypeInteger, next));
      column->AuxFieldNo2 = ++next;
      fields.push_back(AuxiliaryField("Sys__StdDev__Sum", kDataTypeFloat, next));
    }
  }
  const bool intersects = std::ranges::any_of(query.SetQueries, [](const auto& member) {
    return member->SetOperation == kSetIntersect || member->SetOperation == kSetIntersectAll;
  });
  if (intersects) fields.push_back(AuxiliaryField("Sys__Intersect__Mark", kDataTypeBoolean, ++next));
}

// The largest BLOB block of the source tables and the statement's own.
std::int32_t ResultBlobBlockSize(const TDataQuery& query) {
  std::int32_t size = query.BlobBlockSize;
  for (const auto& table : query.SourceTables) {
    if (table->Cursor != nullptr && table->Cursor->Active()) {
      size = std::max(size, table->Cursor->GetBlobBlockSize());
    }
  }
  return size;
}

// The result numbers of the driver table's primary-index fields that the result holds as plain,
// non-BLOB columns of that table, in the index's order, with the index's descending flags: an
// unordered result keeps the rows of its driver in that table's key order.
std::vector<std::pair<std::uint16_t, bool>> DriverKeyColumns(const TDataQuery& query) {
  std::vector<std::pair<std::uint16_t, bool>> columns;
  if (query.SourceTables.empty()) return columns;
  const TSourceTable& driver = TJoinPlan::DeclaredDriver(query);
  if (driver.Cursor == nullptr || !driver.Cursor->Active()) return columns;
  const TIndexDescriptor& primary = driver.Cursor->GetIndexDesc(0);
  for (std::int32_t i = 0; i < primary.FieldCount && i < kMaxIndexFields; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const std::uint16_t field_no = primary.FieldNumbers[at];
    const auto column = std::ranges::find_if(query.ResultFields, [&](const auto& candidate) {
      return !candidate->Computed && !candidate->PostAggregate &&
             candidate->AggregateKind == kAggregateNone && candidate->SourceTable == &driver &&
             candidate->SourceFieldNo > 0 &&
             static_cast<std::uint16_t>(candidate->SourceFieldNo) == field_no;
    });
    if (column == query.ResultFields.end()) continue;
    if (driver.Cursor->GetTableFieldDesc(field_no).DataType == kDataTypeBlob) continue;
    columns.emplace_back(static_cast<std::uint16_t>((*column)->ResultFieldNo),
                         primary.DescendingFields[at]);
    if (columns.size() == kMaxKeyItems) break;  // RecordID comes last
  }
  return columns;
}

}  // namespace

void TResultTable::Create() {
  TQueryStatement& statement = *query_.Statement;
  TDataSession& session = statement.Session();
  TTableDefinition definition;
  definition.LocaleId = query_.LocaleID;
  definition.Password = query_.Password;
  definition.Encrypted = query_.Encrypted;
  definition.UserMajorVersion = static_cast<std::uint16_t>(query_.UserMajorVersion);
  definition.UserMinorVersion = static_cast<std::uint16_t>(query_.UserMinorVersion);
  definition.Description = query_.Description;
  definition.LastAutoInc = 0;
  if (query_.IdentityQuery) {
    TFieldDescriptor field;
    field.FieldNumber = 1;
    field.Name = "Identity";
    field.DataType = kDataTypeInteger;
    definition.Fields.push_back(field);
  } else {
    for (const auto& column_ptr : query_.ResultFields) {
      const TResultField& column = *column_ptr;
      TFieldDescriptor field;
      const bool plain = !column.Computed && column.AggregateKind == kAggregateNone &&
                         column.SourceTable != nullptr && column.SourceFieldNo > 0;
      if (plain) {
        field = column.SourceTable->Cursor->GetTableFieldDesc(column.SourceFieldNo);
        if (field.SubType == kSubTypeAutoInc) field.SubType = kSubTypeNone;
      } else {
        field = ComputedField(column);
      }
      field.FieldNumber = static_cast<std::uint16_t>(column.ResultFieldNo);
      field.Name = column.ResultName;
      field.Computed = false;
      field.Expression = nullptr;
      field.Required = false;
      field.Compression = 0;
      field.DefaultValue.clear();
      field.MinValue.clear();
      field.MaxValue.clear();
      field.CharCase = kCharCaseNone;
      field.Hidden = column.Hidden;
      field.Offset = 0;
      if (!column.Computed && column.SourceTable != nullptr) {
        field.Origin = (column.SourceTable->CorrelationName + "." + column.FieldName).substr(0, 100);
        field.OriginDatabase = column.SourceTable->Directory->GetPath().substr(0, 100);
      }
      ComputePhysicalSize(field);
      definition.Fields.push_back(field);
    }
    AddAuxiliaryFields(query_, definition.Fields);
    definition.BlobBlockSize = ResultBlobBlockSize(query_);
  }
  std::uint16_t offset = 25;
  for (TFieldDescriptor& field : definition.Fields) {
    field.Offset = offset;
    offset = static_cast<std::uint16_t>(offset + field.PhysicalSize + 1);
  }
  TIndexDescriptor& primary = definition.PrimaryIndex;
  primary.Unique = true;
  primary.Compression = kFullCompression;
  const auto add_key = [&primary](std::uint16_t field_no, bool descending) {
    primary.FieldNumbers[primary.FieldCount] = field_no;
    primary.DescendingFields[primary.FieldCount] = descending;
    ++primary.FieldCount;
  };
  if (query_.HasOrderBy && !query_.IdentityQuery) {
    bool all_descending = true;
    for (std::size_t i = 0; i < query_.OrderByFields.size() && i < kMaxKeyItems; ++i) {
      const TOrderByField& item = *query_.OrderByFields[i];
      add_key(item.ColumnNumber, item.Descending);
      all_descending = all_descending && item.Descending;
    }
    primary.Descending = all_descending;
    primary.CaseInsensitive = query_.OrderByNoCase;
  } else if (query_.HasGroupBy && !query_.SingleGroup) {
    for (std::size_t i = 0; i < query_.GroupByFields.size() && i < kMaxKeyItems; ++i) {
      add_key(query_.GroupByFields[i]->ColumnNumber, false);
    }
  } else if (!query_.IdentityQuery) {
    for (const auto& [column, descending] : DriverKeyColumns(query_)) add_key(column, descending);
  }
  add_key(kRecordIDFieldNumber, primary.FieldCount > 0 && primary.Descending);
  if (query_.HasGroupBy && !query_.SingleGroup && !query_.IdentityQuery) {
    // The groups' own index; without ORDER BY the primary index is the grouping's too.
    TIndexDescriptor group_by;
    group_by.Name = "GroupBy";
    group_by.Compression = kFullCompression;
    for (std::size_t i = 0; i < query_.GroupByFields.size() && i < kMaxKeyItems + 1; ++i) {
      group_by.FieldNumbers[group_by.FieldCount++] = query_.GroupByFields[i]->ColumnNumber;
    }
    definition.SecondaryIndexes.push_back(group_by);
    // The primary index above is the grouping's already; its name is not kept, as no table's
    // primary index keeps one.
  } else if (query_.Distinct && !query_.IdentityQuery) {
    // Each distinct row's hash: a row equal to one stored has the same key.
    TIndexDescriptor distinct;
    distinct.Name = "Distinct";
    distinct.Compression = kLeadingCompression;
    distinct.FieldNumbers[distinct.FieldCount++] = kRecordHashFieldNumber;
    definition.SecondaryIndexes.push_back(distinct);
  }
  // A long ORDER BY or GROUP BY key needs larger pages than the default holds three keys of.
  definition.IndexPageSize = ChooseIndexPageSize(definition.Fields, definition.PrimaryIndex,
                                                 definition.SecondaryIndexes);
  auto cursor = std::make_unique<TDataCursor>(OpenResultDirectory());
  if (query_.TargetTableName.empty()) {
    // The result lives in the session's private folder as a temporary table.
    std::string name = query_.result_directory_->GetTempTableName();
    const std::string extension = session.DataEngine().DataExtension;
    if (name.size() > extension.size()) name.resize(name.size() - extension.size());
    cursor->SetTableName(name);
    cursor->SetDisplayName("query (" + name + ")");
    cursor->TemporaryTable = true;
    cursor->TempNameChecked = true;
  } else {
    cursor->SetTableName(into_table_name_);
  }
  cursor->Exclusive = true;
  cursor->ResultSetRecords = true;
  cursor->KeepRecordIDs = false;
  cursor->NoTriggers = true;
  // An INTO table never replaces a table that is there already: that one may hold data.
  const bool replace_existing = query_.TargetTableName.empty();
  const TTemporaryPassword password(session, definition.Password, definition.Encrypted);
  cursor->CreateTable(definition, replace_existing, true);
  if (cursor->Table() != nullptr) cursor->Table()->NoWriteRollback = true;
  query_.ResultCursor = std::move(cursor);
  query_.result_reader_ = std::make_unique<TCursorColumnReader>(*query_.ResultCursor);
}

TDataDirectory& TResultTable::OpenResultDirectory() {
  TQueryStatement& statement = *query_.Statement;
  TDataSession& session = statement.Session();
  if (query_.TargetTableName.empty()) {
    query_.result_directory_ =
        session.OpenDirectory("", session.GetPrivateDirectory(), 0, false, false);
    return *query_.result_directory_;
  }
  // The INTO name resolves as a table statement's target does: a folder of its own, the
  // in-memory database, or the statement's database (a server's user: a database by name).
  TSourceTable names(query_);
  names.SetTableName(query_.TargetTableName);
  into_table_name_ = names.TableName;
  bool owned = false;
  TDataDirectory& directory =
      OpenNamedDatabase(query_, names.DatabaseName, TDataQuery::kIntoRightKind, owned);
  if (owned) query_.result_directory_ = &directory;
  return directory;
}

void TResultTable::Fill(const std::function<void()>& generate) {
  TDataCursor& cursor = *query_.ResultCursor;
  try {
    generate();
  } catch (...) {
    // A write cut short may have left a page half changed; emptying drops every cached page.
    try {
      cursor.EmptyTable();
    } catch (...) {
      // The next run empties it first anyway.
    }
    throw;
  }
}

void TResultTable::DefineLiveColumns() {
  TSourceTable& table = *query_.SourceTables.front();
  TDataCursor& cursor = *table.Cursor;
  std::vector<TFieldDescriptor> fields;
  for (const auto& column : query_.ResultFields) {
    TFieldDescriptor field;
    if (column->Computed) {
      field = ComputedField(*column);
      field.Computed = true;
      field.Expression = column->Expression.get();
      field.FieldNumber = static_cast<std::uint16_t>(column->ResultFieldNo);
      ComputePhysicalSize(field);
    } else {
      // The built-in fields are bound with their stored numbers, which read as negative here.
      const auto source_no = static_cast<std::uint16_t>(column->SourceFieldNo);
      field = cursor.GetTableFieldDesc(source_no);
      field.Origin = (table.CorrelationName + "." + column->FieldName).substr(0, 100);
      field.OriginDatabase = table.Directory->GetPath().substr(0, 100);
      field.SourceFieldNumber = source_no;
      // RecordID keeps the built-in field's number: no result number stands for it.
      if (source_no != kRecordIDFieldNumber) {
        field.FieldNumber = static_cast<std::uint16_t>(column->ResultFieldNo);
      }
    }
    field.Name = column->ResultName;
    fields.push_back(field);
  }
  cursor.SetFieldDefs(std::move(fields));
}

void TDataQuery::CreateResultTable() { TResultTable(*this).Create(); }

void TDataQuery::DefineLiveColumns() { TResultTable(*this).DefineLiveColumns(); }

void TDataQuery::SaveResultToTable(const std::string& database, const std::string& table_name,
                                   bool copy_indexes) {
  TDataCursor* result = LiveResult && !SourceTables.empty() ? SourceTables.front()->Cursor.get()
                                                            : ResultCursor.get();
  if (result == nullptr || !result->Active()) {
    Statement->RaiseExecutionError("No SELECT result to save");
  }
  // The copy reports its progress to the statement's own listener.
  const TForwardProgress forward(*result, *Statement);
  result->CopyTable(database, table_name, copy_indexes);
}

}  // namespace dbe
