// The progress, log and data-lost events of the table's maintenance operations, and imports,
// exports and stream transfers through the component.
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "component_fixture.h"
#include "dbengine/components/table_component.h"
#include "platform/classlib/stream.h"

namespace dbc {
namespace {

// Runs the table's maintenance and transfer operations on real files in a temporary folder and
// counts or records the events they raise. Each test first builds a small table with CreateNotes,
// attaches handlers that capture local variables, calls the operation and then checks both the
// reports and the rows that are left. Most operations run on a closed table, so tests close it
// first and open it again to count or read rows. Handlers must be attached before the operation,
// as the events arrive while it runs.
class TableEventsTest : public ComponentTest {
 protected:
  TableEventsTest() {
    database_.SetDatabaseName("Clips");
    database_.SetDirectory(folder_.str());
    database_.Open();
  }

  // Defines, creates, opens and fills a table, and leaves it open. "Index" is never assigned
  // because it is an auto-increment field. Hits is the row number modulo 4, so 5 rows hold 1, 2,
  // 3, 0, 1; with rows 0 the table is open and empty.
  void CreateNotes(TLEDRATable& table, const std::string& name, int rows) {
    table.SetDatabaseName("Clips");
    table.SetTableName(name);
    table.TableFieldDefs().Add("Index", classlib::ftAutoInc);
    table.TableFieldDefs().Add("Title", classlib::ftString, 40);
    table.TableFieldDefs().Add("Hits", classlib::ftInteger);
    table.IndexDefs().Add("", "Index", ixPrimary | ixUnique);
    table.CreateTable();
    table.Open();
    for (int i = 1; i <= rows; ++i) {
      table.Append();
      table.FieldByName("Title").SetAsString("Note " + std::to_string(i));
      table.FieldByName("Hits").SetAsInteger(i % 4);
      table.Post();
    }
  }

  // Collects the titles in the table's current order. It moves the table's own cursor and leaves
  // it at the end, so callers cannot rely on the position afterwards.
  static std::vector<std::string> Titles(TLEDRATable& table) {
    std::vector<std::string> titles;
    for (table.First(); !table.Eof(); table.Next()) {
      titles.push_back(table.FieldByName("Title").AsString());
    }
    return titles;
  }

  // Declared before the table so that it is destroyed after it; members go in reverse order.
  TLEDRADatabase database_;
  TLEDRATable notes_;
};

TEST_F(TableEventsTest, VerifyAndRepairReportStepsAndLines) {
  CreateNotes(notes_, "Notes", 10);
  notes_.Close();
  std::vector<int> percents;
  std::vector<std::string> steps;
  std::vector<std::string> lines;
  notes_.OnVerifyProgress = [&](classlib::TComponent& sender, const std::string& step, int percent) {
    EXPECT_EQ(&sender, &notes_);
    steps.push_back(step);
    percents.push_back(percent);
  };
  notes_.OnVerifyLog = [&](classlib::TComponent&, const std::string& line) { lines.push_back(line); };
  EXPECT_TRUE(notes_.VerifyTable());
  EXPECT_FALSE(steps.empty());
  EXPECT_FALSE(lines.empty());
  for (int percent : percents) {
    EXPECT_GE(percent, 0);
    EXPECT_LE(percent, 100);
  }
  // Repair has a progress event of its own, so the verify handlers still attached do not count
  // towards this.
  int repair_steps = 0;
  notes_.OnRepairProgress = [&](classlib::TComponent&, const std::string&, int) { ++repair_steps; };
  EXPECT_TRUE(notes_.RepairTable());
  EXPECT_GT(repair_steps, 0);
}

TEST_F(TableEventsTest, AddingAUniqueIndexAsksBeforeDroppingDuplicates) {
  CreateNotes(notes_, "Notes", 8);  // Hits 1 2 3 0 1 2 3 0
  std::vector<TDataLossCause> causes;
  int progress_calls = 0;
  notes_.OnIndexProgress = [&](classlib::TComponent&, int) { ++progress_calls; };
  notes_.OnDataLost = [&](classlib::TComponent&, TDataLossCause cause, const std::string& context,
                          bool& keep_going, bool&) {
    causes.push_back(cause);
    EXPECT_EQ(context, "ByHits");
    // The handler's answer lets the operation go on past the lost record; it is given anew for
    // each one.
    keep_going = true;
  };
  notes_.Close();  // a closed table is indexed through an exclusive cursor of its own
  notes_.AddIndex("ByHits", "Hits", ixUnique);
  // Eight rows share the four values 0 to 3, so the second row of each value is a duplicate: four
  // reports, and four records left.
  EXPECT_EQ(causes, std::vector<TDataLossCause>(4, dlKeyViolation));
  EXPECT_GT(progress_calls, 0);
  notes_.Open();
  EXPECT_EQ(notes_.RecordCount(), 4);
}

// An open that builds the keys of an older text order again reports a unique index that takes
// equal keys now ('cafe' and 'caf\xE9' under German), every record kept.
TEST_F(TableEventsTest, AnOpenThatRebuildsReportsAUniqueIndexTakingEqualKeys) {
  CreateNotes(notes_, "Notes", 0);
  for (const char* title : {"cafe", "caf\xE9"}) {
    notes_.Append();
    notes_.FieldByName("Title").SetAsString(title);
    notes_.Post();
  }
  notes_.Close();
  // Built while the two titles still count as different keys, so both rows are in the unique index
  // before the files are changed.
  notes_.AddIndex("ByTitle", "Title", ixUnique);
  database_.Close();  // the database keeps its tables open until then
  // The files as an older engine left them under German: keys of the older order.
  const auto put = [&](const std::string& file, std::streamoff at, const std::string& bytes) {
    // Opened for both reading and writing because output alone would empty the file; only the
    // bytes at the given offset are replaced.
    std::fstream stream(folder_.str() + "/" + file, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(stream.is_open()) << file;
    stream.seekp(at);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  // The length is passed explicitly because the bytes contain zeros, at which a plain literal
  // would end.
  put("Notes.dat", 189, std::string("\x07\x04\0\0", 4));
  put("Notes.idx", 291, std::string(1, '\0'));
  std::vector<std::pair<TDataLossCause, std::string>> reports;
  // Only records what is reported and leaves both flags as they came.
  notes_.OnDataLost = [&](classlib::TComponent&, TDataLossCause cause, const std::string& context,
                          bool&, bool&) { reports.emplace_back(cause, context); };
  database_.Open();
  notes_.Open();
  EXPECT_EQ(reports, (std::vector<std::pair<TDataLossCause, std::string>>{
                         {dlKeyViolation, "ByTitle"}}));
  EXPECT_EQ(notes_.RecordCount(), 2);
}

TEST_F(TableEventsTest, AlterAndOptimizeReportProgress) {
  CreateNotes(notes_, "Notes", 6);
  notes_.Close();
  int alter_calls = 0;
  int optimize_calls = 0;
  notes_.OnAlterProgress = [&](classlib::TComponent&, int) { ++alter_calls; };
  notes_.OnOptimizeProgress = [&](classlib::TComponent&, int) { ++optimize_calls; };
  notes_.UpdateDefinitions();
  // AlterTable takes the new layout from the table's field definitions, so the extra field is
  // added there before the call.
  notes_.TableFieldDefs().Add("Notes", classlib::ftString, 20);
  notes_.AlterTable({});
  notes_.OptimizeTable();
  EXPECT_GT(alter_calls, 0);
  EXPECT_GT(optimize_calls, 0);
  notes_.Open();
  EXPECT_EQ(notes_.RecordCount(), 6);
}

TEST_F(TableEventsTest, ExportThenImportThroughTheComponent) {
  CreateNotes(notes_, "Notes", 5);
  const std::string file = folder_.str() + "/notes.txt";
  int export_calls = 0;
  notes_.OnExportProgress = [&](classlib::TComponent&, int) { ++export_calls; };
  // Index is left out of the field list, so an import has to number the rows itself.
  notes_.ExportTable(file, ';', true, {"Title", "Hits"});
  EXPECT_GT(export_calls, 0);
  std::ifstream in(file);
  std::string header;
  std::getline(in, header);
  EXPECT_NE(header.find("Title"), std::string::npos);

  TLEDRATable copy;
  CreateNotes(copy, "Copy", 0);
  copy.Close();  // imports on a closed table work through a cursor of their own
  int import_calls = 0;
  copy.OnImportProgress = [&](classlib::TComponent&, int) { ++import_calls; };
  copy.ImportTable(file, ';', true);
  EXPECT_GT(import_calls, 0);
  copy.Open();
  EXPECT_EQ(Titles(copy), Titles(notes_));
  copy.ImportTable(file, ';', true);  // open: the dataset follows
  // The second import appends to the first: 5 rows and 5 more.
  EXPECT_EQ(copy.RecordCount(), 10);
}

TEST_F(TableEventsTest, SaveToAndLoadFromAStream) {
  CreateNotes(notes_, "Notes", 7);
  classlib::TMemoryStream stream;
  // Leaves five bytes in the stream with the position behind them. The save and load that follow
  // must cope with this on their own, as the test neither empties nor rewinds the stream.
  stream.WriteBuffer("stale", 5);
  int save_calls = 0;
  notes_.OnSaveToStreamProgress = [&](classlib::TComponent&, int) { ++save_calls; };
  notes_.SaveToStream(stream);
  EXPECT_GT(stream.Size(), 5);
  TLEDRATable copy;
  CreateNotes(copy, "Copy", 0);
  int load_calls = 0;
  copy.OnLoadFromStreamProgress = [&](classlib::TComponent&, int) { ++load_calls; };
  copy.LoadFromStream(stream);
  EXPECT_EQ(Titles(copy), Titles(notes_));
  // The sum is checked, so it is enough if either direction reports progress.
  EXPECT_GT(save_calls + load_calls, 0);
}

}  // namespace
}  // namespace dbc
