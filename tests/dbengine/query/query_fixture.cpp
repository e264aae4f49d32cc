/*
 * Builds small tables in a temporary folder, runs SQL on them and turns what comes back into texts
 * that tests can compare. Tables are created straight through a cursor, with no SQL, and each
 * cell's text is converted to its field's type on the way in; reading converts the other way,
 * field by field. Select and Change both put a new statement in the shared statement member and
 * hand the shared result to its run, so ColumnNames speaks of the latest run. The free functions
 * open cursors of their own or read the one they are given, which lets a test look at stored
 * records and indexes apart from any query.
 */
#include "query_fixture.h"

#include <filesystem>
#include <fstream>

#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/filters/cursor_column_reader.h"
#include "dbengine/query/result_row.h"
#include "dbengine/sql/assign_converted_value.h"
#include "dbengine/sql/expression_text.h"
#include "dbengine/sql/node_values.h"
#include "dbengine/sql/value_conversion.h"
#include "platform/classlib/field_type.h"
#include "support/file_bytes.h"
#include "dbengine/core/values/value_text.h"

namespace dbe::testing {

QueryDatabase::QueryDatabase() { session.SetPrivateDirectory(dir.str()); }

// The statement was built on directory, so it goes while directory, session and engine still
// stand. result is a plain pointer that is not deleted here.
QueryDatabase::~QueryDatabase() { statement.reset(); }

// Field numbers count from 1 in the order of columns, and IndexSpec::fields refers to those
// numbers. A row may be shorter than columns: the fields left over stay as InitRecord set them.
void QueryDatabase::CreateTable(const std::string& name, const std::vector<ColumnSpec>& columns,
                                const std::vector<IndexSpec>& indexes, const Rows& rows) {
  TTableDefinition definition;
  definition.LastAutoInc = 0;
  std::uint16_t offset = 25;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    TFieldDescriptor field;
    field.Name = columns[i].name;
    field.DataType = FieldTypeToDataType[columns[i].type];
    field.SubType = FieldTypeToSubType[columns[i].type];
    field.Size = columns[i].size;
    field.FieldNumber = static_cast<std::uint16_t>(i + 1);
    ComputePhysicalSize(field);
    // The offset can be taken only once ComputePhysicalSize has run, since the next field starts
    // one byte past this one's physical size: a field of physical size 4 at offset 25 puts the
    // next at 30.
    field.Offset = offset;
    offset = static_cast<std::uint16_t>(offset + field.PhysicalSize + 1);
    definition.Fields.push_back(field);
  }
  for (const IndexSpec& spec : indexes) {
    TIndexDescriptor index;
    index.Name = spec.name;
    index.Unique = spec.unique;
    index.Descending = spec.descending;
    index.FieldCount = static_cast<std::uint8_t>(spec.fields.size());
    for (std::size_t i = 0; i < spec.fields.size(); ++i) {
      index.FieldNumbers[i] = spec.fields[i];
      // The one descending flag of the spec holds for every field of the index.
      index.DescendingFields[i] = spec.descending;
    }
    if (spec.name.empty()) {
      definition.PrimaryIndex = index;
    } else {
      definition.SecondaryIndexes.push_back(index);
    }
  }
  TDataCursor cursor(directory);
  cursor.SetTableName(name);
  cursor.Exclusive = true;
  cursor.CreateTable(definition, false, true);
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
  for (const auto& row : rows) {
    // The buffer is shared by all rows, so it is reset for each one; otherwise a short row would
    // keep values of the row before.
    cursor.InitRecord(record);
    for (std::size_t i = 0; i < row.size() && i < columns.size(); ++i) {
      const TFieldDescriptor& field = cursor.GetTableFieldDesc(static_cast<std::int32_t>(i + 1));
      if (!row[i]) {
        cursor.PutTableField(field.FieldNumber, record, std::nullopt);
        continue;
      }
      // The cell goes through two tokens: one holds the text, the other carries the field's type
      // and scale, which tell the conversion what to produce.
      TExpToken text;
      text.DataType = kDataTypeString;
      SetNodeText(text, *row[i]);
      TExpToken value;
      value.DataType = field.DataType;
      value.SubType = field.SubType;
      value.Scale = field.Scale;
      // Room for the physical size and one byte more, but at least 8 bytes: a physical size of 4
      // gives 8, one of 20 gives 21.
      value.SetDataSize(std::max<std::int32_t>(field.PhysicalSize + 1, 8));
      AssignConvertedValue(value, text);
      PutNodeValue(cursor, field.FieldNumber, record, value);
    }
    cursor.AppendRecord(record, false, true, false, false, false);
  }
  cursor.Close();
}

Cell FieldText(TDataCursor& cursor, std::int32_t field_no, std::span<const std::uint8_t> record) {
  const TFieldDescriptor& field = cursor.GetFieldDesc(field_no);
  TExpToken value;
  value.DataType = field.DataType;
  value.SubType = field.SubType;
  value.Scale = field.Scale;
  // A BLOB's value is fetched through the column reader, which needs the cursor as well as the
  // record.
  if (field.DataType == kDataTypeBlob) {
    TCursorColumnReader reader(cursor);
    // A result column that names a source field is read by that field's number, any other by its
    // own.
    value.FieldNo = static_cast<std::int16_t>(
        field.SourceFieldNumber != 0 ? field.SourceFieldNumber : field.FieldNumber);
    reader.GetFilterColumnValue(record, value);
    if (value.IsNull != 0) return std::nullopt;
    return std::string(NodeText(value));
  }
  std::vector<std::uint8_t> bytes(field.PhysicalSize + 8u);
  // GetField returns true for NULL, and the bytes are then not looked at.
  if (cursor.GetField(field_no, record, bytes)) return std::nullopt;
  value.SetDataSize(field.PhysicalSize + 1);
  std::copy_n(bytes.begin(), field.PhysicalSize, value.Value.begin());
  TExpToken text;
  text.DataType = kDataTypeString;
  text.SetDataSize(600);
  AssignConvertedValue(text, value);
  if (text.IsNull != 0) return std::nullopt;
  return std::string(NodeText(text));
}

// Starts from the cursor's first record and leaves it past the last. The cursor's current index
// decides the order. Hidden fields are skipped before counting, so a count of 1 means the first
// visible field.
Rows ReadRows(TDataCursor& cursor, std::int32_t count) {
  Rows rows;
  std::vector<std::int32_t> fields;
  for (std::int32_t i = 1; i <= cursor.GetFieldCount(); ++i) {
    if (cursor.GetFieldDescByIndex(i).Hidden) continue;
    // By position: a live result's RecordID column keeps the built-in field's number.
    fields.push_back(i);
    if (count >= 0 && static_cast<std::int32_t>(fields.size()) == count) break;
  }
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
  cursor.SetToBegin();
  while (cursor.GetNextRecord(record) == 0) {
    std::vector<Cell> row;
    for (std::int32_t field : fields) row.push_back(FieldText(cursor, field, record));
    rows.push_back(std::move(row));
  }
  return rows;
}

Rows QueryDatabase::Select(const std::string& sql) {
  statement = std::make_unique<TQueryStatement>(directory);
  statement->RequestLive = request_live;
  statement->Prepare(sql);
  statement->Execute(result);
  // An INSERT, UPDATE or DELETE runs here too (the fuzz step sends every statement this way)
  // and leaves no result cursor.
  if (result == nullptr) return {};
  return ReadRows(*result);
}

std::int32_t QueryDatabase::Change(const std::string& sql) {
  statement = std::make_unique<TQueryStatement>(directory);
  statement->Prepare(sql);
  statement->Execute(result);
  return statement->RowsAffected;
}

// Runs through Select, so an error while rows are read counts too. Only engine errors are caught;
// any other exception reaches the test.
std::string QueryDatabase::ErrorOf(const std::string& sql) {
  try {
    Select(sql);
  } catch (const ELEDRAEngineError& error) {
    return error.ErrorMessage();
  }
  ADD_FAILURE() << "no error for: " << sql;
  return {};
}

// Needs a result cursor, so the latest statement must be one that returned rows.
std::vector<std::string> QueryDatabase::ColumnNames() {
  std::vector<std::string> names;
  for (std::int32_t i = 1; i <= result->GetFieldCount(); ++i) {
    if (!result->GetFieldDescByIndex(i).Hidden) names.push_back(result->GetFieldDescByIndex(i).Name);
  }
  return names;
}

// Bytes this process has read through the system so far, as the kernel counts them.
std::vector<std::vector<std::uint8_t>> StoredRecords(TDataDirectory& directory,
                                                     const std::string& table) {
  TDataCursor cursor(directory);
  cursor.Open(table, false);
  std::vector<std::vector<std::uint8_t>> records;
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
  cursor.SetToBegin();
  while (cursor.GetNextRecord(record) == 0) records.push_back(record);
  cursor.Close();
  return records;
}

QueryDatabase::Files QueryDatabase::TableFiles(const std::string& table) const {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.str())) {
    const std::string name = entry.path().filename().string();
    // The match is by prefix: asking for "t" also takes the files of a table named "t2".
    if (!name.starts_with(table)) continue;
    const std::string bytes = testing_support::ReadFileBytes(entry.path().string());
    files[name] = std::vector<char>(bytes.begin(), bytes.end());
  }
  return files;
}

void ExpectIndexesHold(TDataDirectory& directory, const std::string& table,
                       std::int32_t index_count, std::int32_t count,
                       const std::function<std::vector<std::string>(std::int32_t)>& expected_ids) {
  TDataCursor cursor(directory);
  cursor.Open(table, false);
  TIndexFile& index_file = cursor.Table()->IndexFile();
  for (std::int32_t index = 0; index < index_count; ++index) {
    SCOPED_TRACE("index " + std::to_string(index));
    // Switching the index changes the order in which ReadRows walks the same rows below.
    cursor.SetIndexNumber(index);
    EXPECT_TRUE(cursor.VerifyIndexPage(index_file.GetRootPage(index), nullptr, count));
    EXPECT_EQ(cursor.GetRecordCount(), count);
    std::vector<std::string> ids;
    for (const auto& row : ReadRows(cursor, 1)) ids.push_back(row[0].value_or("NULL"));
    EXPECT_EQ(ids, expected_ids(index));
  }
  cursor.Close();
}

std::int64_t BytesReadByProcess() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::int64_t value = 0;
  // Each line is a name with its colon, then a number, so "rchar: 4096" gives the key "rchar:" and
  // returns 4096.
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  ADD_FAILURE() << "no rchar in /proc/self/io";
  return 0;
}

}  // namespace dbe::testing
