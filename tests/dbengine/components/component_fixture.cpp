/*
 * Builds and reads small tables for the component tests, along two paths. The title helpers work
 * on engine cursors taken from a database's handle, so that database must be open, and they pass
 * raw record buffers whose text fields end in a zero byte. The notes helper and the column reader
 * go through a table component instead. Each title helper opens its own cursor and lets it go on
 * return, so a caller can change a table with one and look at the result with another.
 */
#include "component_fixture.h"

#include <span>

#include "dbengine/components/table_component.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/format/index_descriptor.h"
#include "dbengine/core/engine/data_table.h"
#include "table_fixtures.h"

namespace dbc {

using Bytes = std::vector<std::uint8_t>;

void ComponentTest::CreateTitleTable(TLEDRADatabase& database, const std::string& name,
                                     const std::string& prefix, int rows) {
  dbe::TTableDefinition definition;
  definition.LastAutoInc = -1;
  definition.Fields = {dbe::table_fixtures::Field("Index", classlib::ftAutoInc, 0),
                       dbe::table_fixtures::Field("Title", classlib::ftString, 40)};
  dbe::table_fixtures::Number(definition.Fields);
  dbe::TIndexDescriptor primary;
  primary.FieldCount = 1;
  primary.FieldNumbers[0] = 1;
  primary.Unique = true;
  definition.PrimaryIndex = primary;
  {
    // The scope destroys the exclusive cursor before the table is opened again below.
    dbe::TDataCursor creator(*database.Handle());
    creator.SetTableName(name);
    creator.Exclusive = true;
    creator.CreateTable(definition, false, false);
  }
  dbe::TDataCursor cursor(*database.Handle());
  cursor.Open(name, false);
  const std::int32_t title = cursor.GetTableFieldNumber("Title");
  Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
  for (int row = 1; row <= rows; ++row) {
    // The buffer is shared by the rows, so it is reset before each one. Index is left unset here
    // and numbered by the table.
    cursor.InitRecord(record);
    const std::string text = prefix + " " + std::to_string(row);
    cursor.PutField(title, record,
                    std::span(reinterpret_cast<const std::uint8_t*>(text.c_str()), text.size() + 1));
    cursor.AppendRecord(record, true, true, false, false, false);
  }
}

std::vector<std::string> ComponentTest::ReadTitles(TLEDRADatabase& database,
                                                   const std::string& name) {
  dbe::TDataCursor cursor(*database.Handle());
  cursor.Open(name, false);
  const std::int32_t title = cursor.GetTableFieldNumber("Title");
  Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
  // Room for the 40 characters of Title plus a terminating zero.
  Bytes value(41);
  std::vector<std::string> titles;
  cursor.SetToBegin();
  // Zero means a record was read; any other code ends the walk.
  while (cursor.GetNextRecord(record) == 0) {
    // Clears the previous title, so that no remainder of a longer one can follow a shorter one.
    std::fill(value.begin(), value.end(), 0);
    cursor.GetField(title, record, value);
    titles.emplace_back(reinterpret_cast<const char*>(value.data()));
  }
  return titles;
}

void ComponentTest::DeleteTitle(TLEDRADatabase& database, const std::string& name,
                                const std::string& title_text) {
  dbe::TDataCursor cursor(*database.Handle());
  cursor.Open(name, false);
  const std::int32_t title = cursor.GetTableFieldNumber("Title");
  Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
  Bytes value(41);
  cursor.SetToBegin();
  while (cursor.GetNextRecord(record) == 0) {
    std::fill(value.begin(), value.end(), 0);
    cursor.GetField(title, record, value);
    // Deletes during the walk and goes on afterwards, so several rows with the same title are
    // meant to go, not just the first.
    if (title_text == reinterpret_cast<const char*>(value.data())) cursor.DeleteRecord(record, true);
  }
}

void ComponentTest::CreateParentNotes(TLEDRATable& table, const std::string& name, int rows) {
  table.SetDatabaseName("Clips");
  table.SetTableName(name);
  table.TableFieldDefs().Add("Index", classlib::ftAutoInc);
  table.TableFieldDefs().Add("ParentId", classlib::ftInteger);
  table.TableFieldDefs().Add("Title", classlib::ftString, 40);
  table.TableFieldDefs().Add("Hits", classlib::ftInteger);
  // The primary index has an empty name. The definitions must be complete before CreateTable,
  // which builds the table from them.
  table.IndexDefs().Add("", "Index", ixPrimary | ixUnique);
  table.IndexDefs().Add("ByParent", "ParentId;Title", 0);
  table.IndexDefs().Add("ByHitsDown", "Hits", ixDescending);
  table.CreateTable();
  table.Open();
  for (int i = 1; i <= rows; ++i) {
    table.Append();
    table.FieldByName("ParentId").SetAsInteger(i % 3 + 1);
    table.FieldByName("Title").SetAsString("Note " + std::to_string(i));
    table.FieldByName("Hits").SetAsInteger(i);
    table.Post();
  }
}

// Follows the table's current index and filter, and moves its position: afterwards the table
// stands at the end, not on the caller's record.
std::vector<int> ComponentTest::Column(TLEDRATable& table, const std::string& field) {
  std::vector<int> values;
  for (table.First(); !table.Eof(); table.Next()) {
    values.push_back(table.FieldByName(field).AsInteger());
  }
  return values;
}

}  // namespace dbc
