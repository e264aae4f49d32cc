// Creating, altering, verifying, repairing and upgrading tables, adding and deleting indexes,
// and delimited export and import through a remote session against the test server, beside the
// same on a local folder; the server's progress, log and data-lost callbacks reach the client's.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dbengine/core/transfer/delimited_text_values.h"
#include "query/query_fixture.h"
#include "remote_cursor_fixture.h"
#include "table_fixtures.h"

namespace dbe {
namespace {

using testing::Rows;

// What the reports of one operation said; log lines without their trailing time.
struct TReports {
  std::vector<std::string> Log;
  std::vector<std::string> Steps;
  std::vector<std::pair<std::int32_t, std::string>> DataLost;
  // The answer handed to the data-lost callback, not something that was reported, so operator==
  // leaves it out.
  bool KeepGoing = true;
  bool operator==(const TReports& other) const {
    return Log == other.Log && Steps == other.Steps && DataLost == other.DataLost;
  }

  // The cursor gets a bare pointer to this object, so the object has to stay at its address for as
  // long as an operation may still report. Installing another TReports on the same cursor sends
  // later reports there instead.
  void Install(TDataCursor& cursor) {
    cursor.SetLogCallback(this, [](void* self, const std::string& line) {
      // "... started at <time>" and "... completed at <time>" differ by the clock only.
      static_cast<TReports*>(self)->Log.push_back(line.substr(0, line.find(" at ")));
    });
    cursor.SetStepProgressCallback(this, [](void* self, const std::string& text, std::int32_t) {
      auto& steps = static_cast<TReports*>(self)->Steps;
      // Repeats in a row collapse into one entry: A, A, B, A is kept as A, B, A. The number that
      // comes with the text is dropped, so two sides may report a step a different number of times
      // and still compare equal.
      if (steps.empty() || steps.back() != text) steps.push_back(text);
    });
    cursor.SetDataLostCallback(this, [](void* self, std::int32_t cause, const std::string& context,
                                        bool& keep_going, bool&) {
      auto& reports = *static_cast<TReports*>(self);
      reports.DataLost.emplace_back(cause, context);
      keep_going = reports.KeepGoing;
    });
  }
};

// Gives the served and the local table the same nine rows and opens a remote directory for tests
// that make a cursor of their own. The helpers tell which side a cursor is on, so one lambda
// passed to Both can work on either.
class RemoteTablesTest : public RemoteCursorTest {
 protected:
  RemoteTablesTest() {
    // The expression groups as (4 * i) % 9 and runs 0, 4, 8, 3, 7, 2, 6, 1, 5, so the names t100
    // to t108 occur once each but out of order. The numbers 0 to 3 occur twice and 4 once. Tests
    // depend on both: a unique index on Name holds, one on Number meets duplicates.
    for (int i = 0; i < 9; ++i) AppendBoth("t" + std::to_string(100 + 4 * i % 9), i % 5);
    remote_directory_ = &OpenRemote();
  }
  // Runs before the members of the base fixture are destroyed, so session_ can still be used here.
  ~RemoteTablesTest() override { session_.CloseDirectory(remote_directory_, false); }

  // Decides by address, so it takes one of the fixture's own two cursors; any other cursor would
  // count as local.
  TDataDirectory& DirectoryOf(TDataCursor& cursor) {
    return &cursor == remote_cursor_.get() ? *remote_directory_ : *local_directory_;
  }
  std::string FolderOf(TDataCursor& cursor) {
    return (&cursor == remote_cursor_.get() ? dir_.str() : local_dir_.str()) + "/";
  }

  static void Reopen(TDataCursor& cursor, bool exclusive) {
    cursor.Close();
    cursor.Open("Notes", exclusive);
  }

  // Name, Number and a new field "Extra" (number 10: no old field has it); Memo is dropped.
  static TTableDefinition AlteredNotes() {
    TTableDefinition definition;
    definition.IndexPageSize = 1024;
    definition.LastAutoInc = -1;
    definition.Fields = {table_fixtures::Field("Name", classlib::ftString, 20),
                         table_fixtures::Field("Number", classlib::ftInteger, 0),
                         table_fixtures::Field("Extra", classlib::ftInteger, 0)};
    // These numbers refer to fields of the existing table, which ties the new Name and Number to
    // the old values. A test that creates a table instead has to renumber them.
    definition.Fields[0].FieldNumber = kName;
    definition.Fields[1].FieldNumber = kNumber;
    definition.Fields[2].FieldNumber = 10;
    definition.PrimaryIndex = DefaultPrimaryIndexDescriptor();
    // The last argument makes the index unique, which the nine distinct names satisfy.
    definition.SecondaryIndexes = {Index("ByName", {static_cast<std::uint16_t>(kName)}, 0, true)};
    return definition;
  }

  // Copies the descriptors, so the list can still be passed on after the cursor has been closed.
  // Positions count from 1.
  std::vector<TFieldDescriptor> AllFields(TDataCursor& cursor) {
    std::vector<TFieldDescriptor> fields;
    for (std::int32_t i = 1; i <= cursor.GetFieldCount(); ++i) {
      fields.push_back(*cursor.Fields().ByPosition(i));
    }
    return fields;
  }

  // Binary mode keeps the line ends as they were written, so exports are compared byte for byte.
  static std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  TDataDirectory* remote_directory_ = nullptr;
};

TEST_F(RemoteTablesTest, CreatedTablesMatchALocalFolder) {
  Both([&](TDataCursor& cursor) {
    TTableDefinition definition = AlteredNotes();
    definition.LastAutoInc = 0;
    table_fixtures::Number(definition.Fields);
    TDataCursor made(DirectoryOf(cursor));
    made.SetTableName("Made");
    made.Exclusive = true;
    made.CreateTable(definition, false, true);
    // The table is still open after CreateTable with a true last argument, so the record can be
    // built and appended without an Open.
    std::vector<std::uint8_t> record = NewRecord(made, "first", 7);
    made.AppendRecord(record, true, true, false, false, false);
    std::vector<std::int64_t> seen = PositionOf(made);
    seen.push_back(made.GetFieldCount());
    seen.push_back(made.GetIndexCount());
    made.Close();
    // The table now exists, so this call and the next create it again with the second argument
    // false and then true. Codes are collected rather than asserted, so that the two sides are
    // held against each other.
    seen.push_back(CodeOf([&] { made.CreateTable(definition, false, false); }));
    seen.push_back(CodeOf([&] { made.CreateTable(definition, true, true); }));
    seen.push_back(made.GetRecordCount());
    // A definition that fails the checks is refused before anything is sent.
    made.Close();
    definition.Fields[0].Name = "RecordID";
    seen.push_back(CodeOf([&] { made.CreateTable(definition, true, false); }));
    return seen;
  });
  // The first creation and the two over the existing table make three; the one with the refused
  // field name adds nothing.
  EXPECT_EQ(server_->RequestCount(REQUEST_CREATETABLE), 3);
}

TEST_F(RemoteTablesTest, AlterTableKeepsTheRowsLikeALocalFolder) {
  Both([&](TDataCursor& cursor) {
    TReports reports;
    cursor.Close();
    cursor.Exclusive = true;
    reports.Install(cursor);
    cursor.AlterTable(AlteredNotes(), std::nullopt, true);
    cursor.Open("Notes", false);
    // Extra went in with number 10 and comes out with 3, its position in the new table.
    EXPECT_EQ(cursor.FindField("Extra").FieldNumber, 3);
    return std::make_tuple(cursor.GetFieldCount(), testing::ReadRows(cursor), reports);
  });
  EXPECT_EQ(server_->RequestCount(REQUEST_ALTERTABLE), 1);
}

// The unique index on Number meets the values 0 to 3 twice, so the data-lost callback is called
// and KeepGoing = false makes it answer that the work must stop. The error code and the rows read
// afterwards are returned for both sides.
TEST_F(RemoteTablesTest, ADataLostAnswerThatStopsLeavesTheTableAsItWas) {
  Both([&](TDataCursor& cursor) {
    TReports reports;
    reports.KeepGoing = false;
    cursor.Close();
    cursor.Exclusive = true;
    reports.Install(cursor);
    TTableDefinition definition = AlteredNotes();
    // Number becomes unique: the table has numbers twice.
    definition.SecondaryIndexes.push_back(
        Index("ByNumber", {static_cast<std::uint16_t>(kNumber)}, 0, true));
    const TErrorCode code = CodeOf([&] { cursor.AlterTable(definition, std::nullopt, true); });
    cursor.Open("Notes", false);
    EXPECT_FALSE(reports.DataLost.empty());
    EXPECT_EQ(cursor.GetFieldCount(), 3);  // Memo is still there
    return std::make_tuple(code, cursor.GetFieldCount(), testing::ReadRows(cursor), reports);
  });
}

TEST_F(RemoteTablesTest, VerifyRepairAndUpgradeReportLikeALocalFolder) {
  Both([&](TDataCursor& cursor) {
    cursor.Close();
    cursor.Exclusive = true;
    // Sized up front because the cursor keeps pointers to the elements; growing the vector between
    // runs could move them. One element per operation keeps the reports of the three apart.
    std::vector<TReports> runs(3);
    std::vector<bool> results;
    runs[0].Install(cursor);
    results.push_back(cursor.RepairTable(true, false, true, true, false, false));
    runs[1].Install(cursor);
    results.push_back(cursor.RepairTable(false, false, true, true, true, false));
    runs[2].Install(cursor);
    cursor.UpgradeTable();
    cursor.Open("Notes", false);
    EXPECT_FALSE(runs[0].Log.empty());
    EXPECT_FALSE(runs[1].Steps.empty());
    return std::make_tuple(results, runs, testing::ReadRows(cursor));
  });
  // Both RepairTable calls travel as the same request and differ in their flags.
  EXPECT_EQ(server_->RequestCount(REQUEST_REPAIRTABLE), 2);
  EXPECT_EQ(server_->RequestCount(REQUEST_UPGRADETABLE), 1);
}

TEST_F(RemoteTablesTest, IndexesAreAddedAndDeletedOnTheServer) {
  Both([&](TDataCursor& cursor) {
    Reopen(cursor, true);
    std::vector<std::string> seen;
    cursor.AddSecondaryIndex(Index("ByNumber", {static_cast<std::uint16_t>(kNumber)}, 0, false),
                             false);
    seen.push_back(std::to_string(cursor.GetIndexCount()));
    cursor.SetIndexName("ByNumber");
    for (const auto& row : testing::ReadRows(cursor)) seen.push_back(row[0].value_or("-") + "/" + row[1].value_or("-"));
    // The spaces and the lower case are deliberate: the name must still match ByNumber. That index
    // is active at this point, so the values collected next show where the cursor stands once its
    // active index is gone.
    cursor.DeleteIndex(" bynumber ");
    seen.push_back(std::to_string(cursor.GetIndexCount()) + "/" +
                   std::to_string(cursor.ActiveIndex()) + "/" + std::to_string(cursor.Bof()));
    seen.push_back(std::to_string(CodeOf([&] { cursor.SetIndexName("ByNumber"); })));
    seen.push_back(std::to_string(CodeOf([&] { cursor.DeleteIndex("NoSuchIndex"); })));
    cursor.DeleteAllIndexes();
    seen.push_back(std::to_string(cursor.GetIndexCount()));
    return seen;
  });
  EXPECT_EQ(server_->RequestCount(REQUEST_ADDSECONDARYINDEX), 1);
  // Three delete calls are made above, yet two requests are expected.
  EXPECT_EQ(server_->RequestCount(REQUEST_DELETEINDEX), 2);
}

TEST_F(RemoteTablesTest, IndexChangesAndTransfersNeedTheirTableAsLocally) {
  TDelimitedTextFormats formats;
  const TIndexDescriptor by_number =
      Index("ByNumber", {static_cast<std::uint16_t>(kNumber)}, 0, false);
  Both([&](TDataCursor& cursor) {
    const std::string file = FolderOf(cursor) + "closed.txt";
    // Read before the loop because the second round runs on a closed cursor, which still needs a
    // field list for ExportTable.
    const std::vector<TFieldDescriptor> fields = AllFields(cursor);
    std::vector<TErrorCode> seen;
    // Shared, then closed. (A closed cursor's import fails on the side that reads the file.)
    for (int round = 0; round < 2; ++round) {
      seen.push_back(CodeOf([&] { cursor.AddSecondaryIndex(by_number, false); }));
      seen.push_back(CodeOf([&] { cursor.DeleteIndex("ByName"); }));
      seen.push_back(CodeOf([&] { cursor.DeleteAllIndexes(); }));
      if (round == 1) {
        seen.push_back(CodeOf([&] { cursor.ExportTable(file, ';', fields, formats, false, false); }));
      }
      cursor.Close();
    }
    return seen;
  });
  // Neither the shared nor the closed cursor may send the request: the client refuses
  // AddSecondaryIndex by itself in both rounds.
  EXPECT_EQ(server_->RequestCount(REQUEST_ADDSECONDARYINDEX), 0);
}

// KeepGoing stays true here, so the build goes on past the duplicates. The nine rows hold five
// different numbers, which leaves four rows in conflict; both sides must report the same ones and
// end with the same rows.
TEST_F(RemoteTablesTest, AUniqueIndexOverDuplicatesAsksWhichRecordsGo) {
  Both([&](TDataCursor& cursor) {
    Reopen(cursor, true);
    TReports reports;
    reports.Install(cursor);
    cursor.AddSecondaryIndex(Index("OneEach", {static_cast<std::uint16_t>(kNumber)}, 0, true),
                             false);
    cursor.SetIndexName("OneEach");
    EXPECT_FALSE(reports.DataLost.empty());
    return std::make_tuple(reports, testing::ReadRows(cursor), cursor.GetIndexCount());
  });
}

TEST_F(RemoteTablesTest, ExportAndImportWorkOnTheServersFiles) {
  TDelimitedTextFormats formats;
  formats.DateFormat = "yyyy-mm-dd";
  formats.TimeFormat = "hh:nn:ss";
  std::vector<std::string> texts;
  Both([&](TDataCursor& cursor) {
    const std::string file = FolderOf(cursor) + "notes.txt";
    const std::vector<TFieldDescriptor> fields = AllFields(cursor);
    std::vector<std::int64_t> seen;
    // The path lies in the served folder for the remote cursor, so the server writes the file and
    // the test reads it straight from disk.
    seen.push_back(cursor.ExportTable(file, ';', fields, formats, true, false));
    texts.push_back(FileText(file));
    Reopen(cursor, true);
    // Emptying first means that the rows read at the end can come from the imported file alone.
    cursor.EmptyTable();
    seen.push_back(cursor.ImportTable(file, ';', {}, formats, true, false));
    seen.push_back(cursor.GetRecordCount());
    // An empty column list is refused before anything is sent.
    seen.push_back(CodeOf([&] { cursor.ExportTable(file, ';', {}, formats, false, false); }));
    return std::make_pair(seen, testing::ReadRows(cursor));
  });
  // An ASSERT, since the next line indexes both elements.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], texts[1]);
  EXPECT_EQ(server_->RequestCount(REQUEST_EXPORTTABLE), 1);
  EXPECT_EQ(server_->RequestCount(REQUEST_IMPORTTABLE), 1);
}

TEST_F(RemoteTablesTest, ABadIndexReplyIsReportedAndTheCursorGoesOn) {
  Reopen(*remote_cursor_, true);
  // The server carries out the request and the damage is in its reply, so the client sees an error
  // although the index exists. The test shows this by using ByNumber on the remote cursor later
  // without adding it again.
  server_->SetFault(REQUEST_ADDSECONDARYINDEX, TReplyFault::kValuePastEnd);
  EXPECT_EQ(CodeOf([&] {
              remote_cursor_->AddSecondaryIndex(
                  Index("ByNumber", {static_cast<std::uint16_t>(kNumber)}, 0, false), false);
            }),
            LEDRA_UNCOMPRESS);
  Reopen(*remote_cursor_, false);
  Reopen(*local_cursor_, true);
  // The local table needs the index too, or Both would have nothing equal to compare.
  local_cursor_->AddSecondaryIndex(
      Index("ByNumber", {static_cast<std::uint16_t>(kNumber)}, 0, false), false);
  Both([](TDataCursor& cursor) {
    cursor.SetIndexName("ByNumber");
    return testing::ReadRows(cursor);
  });
}

}  // namespace
}  // namespace dbe
