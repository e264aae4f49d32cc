// The table component over an engine table: editing through fields, navigation, bookmarks,
// Locate, filters, the BLOB stream and optimistic locking between two components.
#include <string>
#include <vector>

#include "component_fixture.h"
#include "dbengine/components/blob_stream.h"
#include "dbengine/components/table_component.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_error.h"
#include "platform/classlib/field_kinds.h"
#include "table_fixtures.h"

namespace dbc {
namespace {

using classlib::TVariant;

// Works on one Notes table through the component, from its field definitions to two posts that
// collide. The constructor must open the database first, since CreateNotesTable() builds the table
// with an engine cursor on its handle; table_ is then tied to it by name and left closed for the
// tests to open. AddRows() posts rows whose Index, title and Hits follow from their number, and
// Indexes() reads back which rows are visible and in what order. The expected lists come from
// those two helpers.
class TableTest : public ComponentTest {
 protected:
  TableTest() {
    database_.SetDatabaseName("Clips");
    database_.SetDirectory(folder_.str());
    database_.Open();
    CreateNotesTable();
    table_.SetDatabaseName("Clips");
    table_.SetTableName("Notes");
  }

  // Index (auto-increment, primary), Title, Hits, Body (memo); a secondary index on Title.
  void CreateNotesTable() {
    using dbe::table_fixtures::Field;
    dbe::TTableDefinition definition;
    // Starting from -1, the first appended row still gets Index 1, which the expected lists depend
    // on.
    definition.LastAutoInc = -1;
    definition.Fields = {Field("Index", classlib::ftAutoInc, 0),
                         Field("Title", classlib::ftString, 40),
                         Field("Hits", classlib::ftInteger, 0), Field("Body", classlib::ftMemo, 0)};
    dbe::table_fixtures::Number(definition.Fields);
    definition.PrimaryIndex.FieldCount = 1;
    // Indexes refer to fields by number counted from 1, so 1 is Index and 2, further down, is
    // Title. Reordering Fields would change what the indexes cover.
    definition.PrimaryIndex.FieldNumbers[0] = 1;
    definition.PrimaryIndex.Unique = true;
    dbe::TIndexDescriptor by_title;
    by_title.Name = "ByTitle";
    by_title.FieldCount = 1;
    by_title.FieldNumbers[0] = 2;
    by_title.CaseInsensitive = true;
    definition.SecondaryIndexes.push_back(by_title);
    // The cursor lives only inside this function, so its exclusive hold is over before a test
    // opens the table.
    dbe::TDataCursor creator(*database_.Handle());
    creator.SetTableName("Notes");
    creator.Exclusive = true;
    creator.CreateTable(definition, false, false);
  }

  void AddRows(int count) {
    for (int i = 1; i <= count; ++i) {
      table_.Append();
      table_.FieldByName("Title").SetAsString("Note " + std::to_string(i));
      // Hits repeats every ten rows, so among 30 rows the value 3 occurs at 3, 13 and 23, as the
      // filter test expects.
      table_.FieldByName("Hits").SetAsInteger(i % 10);
      table_.Post();
    }
  }

  std::vector<int> Indexes() {
    std::vector<int> indexes;
    // The walk follows the current index and filter and leaves the table at its end, so a caller
    // has to position it again before looking at a current record.
    for (table_.First(); !table_.Eof(); table_.Next()) {
      indexes.push_back(table_.FieldByName("Index").AsInteger());
    }
    return indexes;
  }

  TLEDRADatabase database_;
  TLEDRATable table_;
};

TEST_F(TableTest, FieldDefinitionsComeFromTheTable) {
  table_.Open();
  ASSERT_EQ(table_.FieldCount(), 4);
  EXPECT_EQ(table_.FieldByName("Index").DataType(), classlib::ftAutoInc);
  EXPECT_EQ(table_.FieldByName("Title").DataType(), classlib::ftString);
  EXPECT_EQ(table_.FieldByName("Title").Size(), 40);
  EXPECT_EQ(table_.FieldByName("Body").DataType(), classlib::ftMemo);
  EXPECT_TRUE(table_.IsEmpty());
  EXPECT_EQ(table_.RecordCount(), 0);
  // With no rows there is no current record, yet reading a field gives null instead of an error.
  EXPECT_TRUE(table_.FieldByName("Title").IsNull());
}

TEST_F(TableTest, AppendEditDeleteAndNavigate) {
  table_.Open();
  AddRows(5);
  EXPECT_EQ(table_.RecordCount(), 5);
  EXPECT_EQ(Indexes(), (std::vector<int>{1, 2, 3, 4, 5}));
  table_.First();
  table_.Next();
  EXPECT_EQ(table_.RecNo(), 2);
  table_.Edit();
  table_.FieldByName("Title").SetAsString("changed");
  table_.Post();
  EXPECT_EQ(table_.FieldByName("Title").AsString(), "changed");
  table_.Edit();
  table_.FieldByName("Title").SetAsString("dropped");
  table_.Cancel();
  EXPECT_EQ(table_.FieldByName("Title").AsString(), "changed");
  // Deleting the second record makes the following one current, hence Index 3 on the next line.
  table_.Delete();
  EXPECT_EQ(table_.FieldByName("Index").AsInteger(), 3);
  EXPECT_EQ(Indexes(), (std::vector<int>{1, 3, 4, 5}));
  // The counter does not go back when a row is deleted, and it can still be read after Close().
  EXPECT_EQ(table_.GetLastAutoIncValue(), 5);
  // Record numbers are positions and not Index values: in 1, 3, 4, 5 the third record has Index 4.
  table_.SetRecNo(3);
  EXPECT_EQ(table_.FieldByName("Index").AsInteger(), 4);
  try {
    table_.FieldByName("Title").SetAsString("x");
    ADD_FAILURE() << "no error";
  } catch (const classlib::EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Table is not in edit or insert mode");
  }
  table_.Close();
  EXPECT_EQ(table_.GetLastAutoIncValue(), 5);
}

TEST_F(TableTest, BookmarksSurviveAndIndexOrderSwitches) {
  table_.Open();
  AddRows(4);
  table_.Last();
  table_.Edit();
  table_.FieldByName("Title").SetAsString("A first");
  table_.Post();
  table_.First();
  table_.Next();
  const classlib::TBookmark second = table_.GetBookmark();
  table_.Last();
  table_.GotoBookmark(second);
  EXPECT_EQ(table_.FieldByName("Index").AsInteger(), 2);
  EXPECT_EQ(table_.CompareBookmarks(second, second), 0);
  // Empty bookmarks are allowed here: against a real one the result is 1, and two empty ones are
  // equal.
  EXPECT_EQ(table_.CompareBookmarks({}, second), 1);
  EXPECT_EQ(table_.CompareBookmarks({}, {}), 0);
  // Switching the index does not keep the current record. The table was on Index 2 and now stands
  // on the first title in the new order, that of row 4.
  table_.SetIndexName("ByTitle");
  EXPECT_EQ(table_.FieldByName("Title").AsString(), "A first");
  EXPECT_EQ(Indexes(), (std::vector<int>{4, 1, 2, 3}));
}

TEST_F(TableTest, LocateThroughTheCursor) {
  table_.Open();
  AddRows(50);
  // The key is text although Index is a number, so Locate() has to convert it.
  EXPECT_TRUE(table_.Locate("Index", TVariant("42"), 0));
  EXPECT_EQ(table_.FieldByName("Title").AsString(), "Note 42");
  EXPECT_TRUE(table_.Locate("Title", TVariant("note 7"), classlib::loCaseInsensitive));
  EXPECT_EQ(table_.FieldByName("Index").AsInteger(), 7);
  // "Note 4" also begins Note 40 to Note 49; row 4 is the first match. It lies before the current
  // row 7, so the search does not merely run forward.
  EXPECT_TRUE(table_.Locate("Title", TVariant("Note 4"), classlib::loPartialKey));
  EXPECT_EQ(table_.FieldByName("Index").AsInteger(), 4);
  // A failed search leaves the current record alone. So does the refused search in the memo field,
  // which the later Next() to row 5 shows.
  EXPECT_FALSE(table_.Locate("Title", TVariant("Note 99"), 0));
  EXPECT_EQ(table_.FieldByName("Index").AsInteger(), 4);
  EXPECT_THROW(table_.Locate("Body", TVariant("x"), 0), classlib::EDatabaseError);
  table_.Next();
  EXPECT_EQ(table_.FieldByName("Index").AsInteger(), 5);
}

TEST_F(TableTest, FiltersThroughTheCursor) {
  table_.Open();
  AddRows(30);
  table_.SetFilterText("Hits = 3");
  EXPECT_EQ(table_.RecordCount(), 30);  // not filtered yet
  // Moving to the end first makes the jump to row 3 visible when the filter is turned on.
  table_.Last();
  table_.SetFiltered(true);
  EXPECT_EQ(table_.FieldByName("Index").AsInteger(), 3);  // moved to the first
  EXPECT_EQ(table_.RecordCount(), 3);
  EXPECT_EQ(Indexes(), (std::vector<int>{3, 13, 23}));
  // A faulty expression is refused when it is set, and the earlier filter stays in force, both as
  // text and for the rows.
  EXPECT_THROW(table_.SetFilterText("Hits = = 3"), dbe::ELEDRAEngineError);
  EXPECT_EQ(table_.Filter(), "Hits = 3");
  EXPECT_EQ(Indexes(), (std::vector<int>{3, 13, 23}));
  // The handler works together with the filter text: Hits = 3 leaves 3, 13 and 23, and Index > 10
  // then removes 3.
  table_.SetOnFilterRecord([](classlib::TDataSet& d, bool& accept) {
    accept = d.FieldByName("Index").AsInteger() > 10;
  });
  EXPECT_EQ(Indexes(), (std::vector<int>{13, 23}));
  // With this off, RecordCount() ignores the filter. It belongs to the default engine and not to
  // the table, so it is turned back on afterwards.
  GetDefaultEngine()->Settings().SetFilterRecordCounts(false);
  EXPECT_EQ(table_.RecordCount(), 30);
  GetDefaultEngine()->Settings().SetFilterRecordCounts(true);
  table_.SetFiltered(false);
  EXPECT_EQ(table_.RecordCount(), 30);
}

TEST_F(TableTest, BlobStreamReadsAndWritesInPlace) {
  table_.Open();
  const int rows = 40;
  for (int i = 0; i < rows; ++i) {
    table_.Append();
    table_.FieldByName("Title").SetAsString("blob " + std::to_string(i));
    std::string value(65536, static_cast<char>('a' + i % 26));
    // The letters repeat after 26 rows, so rows 0 and 26 would hold the same text; the mark at
    // position i makes every value different.
    value[i] = '#';
    {
      // The inner scope destroys the stream before Post(), so the value is finished when the row
      // is posted.
      TLEDRABlobStream stream(table_.FieldByName("Body"), classlib::bmWrite);
      stream.WriteBuffer(value.data(), static_cast<std::int64_t>(value.size()));
    }
    table_.Post();
  }
  int row = 0;
  for (table_.First(); !table_.Eof(); table_.Next(), ++row) {
    TLEDRABlobStream stream(table_.FieldByName("Body"), classlib::bmRead);
    // Seeking to the end returns the size, but also moves the stream, so the position is reset
    // before reading.
    EXPECT_EQ(stream.Seek(0, classlib::soEnd), 65536);
    stream.SetPosition(0);
    std::string read = std::string(65536, '\0');
    stream.ReadBuffer(read.data(), 65536);
    std::string expected(65536, static_cast<char>('a' + row % 26));
    expected[row] = '#';
    EXPECT_EQ(read, expected);
    char byte;
    EXPECT_EQ(stream.Read(&byte, 1), 0);
    // Positions beyond the end are accepted: 65536 + 100 = 65636.
    EXPECT_EQ(stream.Seek(100, classlib::soEnd), 65636);
  }
  EXPECT_EQ(row, rows);
  EXPECT_EQ(table_.Cursor()->OpenBlobCount(), 0);
  try {
    TLEDRABlobStream stream(table_.FieldByName("Body"), classlib::bmReadWrite);
    ADD_FAILURE() << "no error";
  } catch (const classlib::EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Table is not in edit or insert mode");
  }
  table_.First();
  table_.Edit();
  table_.FieldByName("Body").SetAsString("short");
  // The new value can be read back before it is posted as well as after.
  EXPECT_EQ(table_.FieldByName("Body").AsString(), "short");
  table_.Post();
  EXPECT_EQ(table_.FieldByName("Body").AsString(), "short");
}

TEST_F(TableTest, OptimisticSecondPostOfOneRecordFails) {
  TLEDRASession session;
  session.SetSessionName("Optimistic");
  session.SetLockProtocol(lpOptimistic);
  TLEDRADatabase database(&session);
  // Another database name for the same folder, so these components and table_ share one Notes
  // table on disk.
  database.SetDatabaseName("Shared");
  database.SetDirectory(folder_.str());
  table_.Open();
  AddRows(2);
  TLEDRATable first;
  TLEDRATable second;
  for (TLEDRATable* table : {&first, &second}) {
    table->SetSessionName("Optimistic");
    table->SetDatabaseName("Shared");
    table->SetTableName("Notes");
    table->Open();
    // Both components stand on the first row, and with optimistic locking the second Edit()
    // succeeds too; the conflict shows only at Post().
    table->Edit();
  }
  first.FieldByName("Title").SetAsString("first");
  second.FieldByName("Title").SetAsString("second");
  first.Post();
  try {
    second.Post();
    ADD_FAILURE() << "no error";
  } catch (const dbe::ELEDRAEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), 8708);
  }
  // The failed post leaves the component editing, so the edit is cancelled before Refresh()
  // fetches the title posted by the other.
  second.Cancel();
  second.Refresh();
  EXPECT_EQ(second.FieldByName("Title").AsString(), "first");
}

}  // namespace
}  // namespace dbc
