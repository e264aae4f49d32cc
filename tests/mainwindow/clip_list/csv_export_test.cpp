// Exporting clips to CSV: the file's exact bytes under a pinned locale (quoting, CR LF, dates
// at midnight, flags, numbers, blob bytes in hexadecimal), the selection's INDEX IN list, the
// listed clips, an empty result and the reported failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "clip_list_fixture.h"
#include "mainwindow/clip_list/csv_export.h"
#include "support/file_bytes.h"
#include "support/scoped_format_settings.h"

namespace testing_support {
namespace {

// Exports clips from a simulated program and compares the resulting file, mostly byte by byte,
// with expected text. The date, time and number formats are pinned before the program starts, so
// the results do not depend on the machine. Tests export either directly, with a filter and field
// list, or through a scripted file dialog that must be given its answer before the export is
// called. Messages to the user collect in boxes_, where both success and failure are checked.
constexpr char kFields[] = "Index, Title, ClipText, CreationDateTime, IsFavorite, Ordering, ClipBlob";

class CsvExportTest : public ClipListTest {
 protected:
  // The clips get the indexes 1, 2 and 3, which the tests' filters rely on. The third clip keeps
  // its date and flag as created, so the exact comparisons leave it out.
  void SetUp() override {
    settings_->ShortDateFormat = "M/d/yyyy";
    settings_->LongTimeFormat = "h:mm:ss AMPM";
    settings_->DateSeparator = '/';
    settings_->TimeSeparator = ':';
    settings_->DecimalSeparator = '.';
    program_ = StartWithClips({{2, "t,1", "say \"hi\", ok", ""},
                               {2, "two", "line1\r\nline2\tend", ""},
                               {3, "three", "x", ""}});
    dbc::TLEDRATable& table = Table(*program_);
    table.First();
    Edit(table, [](dbc::TLEDRATable& t) {
      // The value counts days, with the time of day as the fraction: 46368.0 is midnight on
      // 12/12/2026 and exports without a time, while 46368.5 on the next clip is noon and exports
      // with one.
      t.FieldByName("CreationDateTime").SetAsDateTime(46368.0);
      t.FieldByName("IsFavorite").SetAsBoolean(true);
      t.FieldByName("Ordering").SetAsFloat(2.5);
      // The literal is split so that A and B are not read as further digits of the \x01 escape.
      // The length 5 is needed because the leading zero byte would otherwise end the string at
      // once.
      t.FieldByName("ClipBlob").SetAsString(std::string("\0\x01" "AB\xff", 5));
    });
    table.Next();
    Edit(table, [](dbc::TLEDRATable& t) {
      t.FieldByName("CreationDateTime").SetAsDateTime(46368.5);
      t.FieldByName("IsFavorite").SetAsBoolean(false);
    });
    RunFor(*program_, 200);
  }
  // Field changes have to lie between Edit and Post: the first opens the current row for writing,
  // the second stores it. The table must already stand on the wanted row.
  static void Edit(dbc::TLEDRATable& table, const std::function<void(dbc::TLEDRATable&)>& change) {
    table.Edit();
    change(table);
    table.Post();
  }
  mainwindow::TMainForm& Main() { return *program_->main; }
  sim::SimFileDialogs& Dialogs() { return program_->platform.FileDialogScript(); }
  // A failed export is recorded as a test failure here, but the helper still goes on to return
  // what the file holds.
  std::string Export(const std::string& where, bool convert = false) {
    const std::string file = app_ / "out.csv";
    EXPECT_TRUE(Main().ExportClipsToFile(file, where, kFields, convert));
    return ReadFileBytes(file);
  }

  // Declared before program_, so it is destroyed after it and the pinned formats hold for the
  // program's whole life.
  ScopedFormatSettings settings_;
  std::unique_ptr<ProgramInstance> program_;
};

TEST_F(CsvExportTest, FileHoldsTheGoldenBytes) {
  // Text cells are quoted, with inner quotes doubled, and keep their line breaks and tabs. Dates,
  // flags and numbers stay bare when they hold no comma. The second clip has no Ordering or
  // ClipBlob, so its line ends in two empty cells after False.
  EXPECT_EQ(Export("Index < 3"),
            "Index, Title, ClipText, CreationDateTime, IsFavorite, Ordering, ClipBlob\r\n"
            "1,\"t,1\",\"say \"\"hi\"\", ok\",12/12/2026,True,2.5,00014142FF\r\n"
            "2,\"two\",\"line1\r\nline2\tend\",12/12/2026 12:00:00 PM,False,,\r\n");
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(CsvExportTest, ConvertWritesEachTextOnOneLine) {
  // With conversion on, the line break and the tab become the two-character forms \n and \t, so
  // the record takes up one line of the file.
  EXPECT_EQ(Export("Index = 2", true),
            "Index, Title, ClipText, CreationDateTime, IsFavorite, Ordering, ClipBlob\r\n"
            "2,\"two\",\"line1\\nline2\\tend\",12/12/2026 12:00:00 PM,False,,\r\n");
}

TEST_F(CsvExportTest, DateTextWithACommaIsQuoted) {
  // Changed after the program has started, and the export still picks it up. The date now contains
  // a comma, which forces quotes around a cell that is otherwise written bare.
  settings_->ShortDateFormat = "d, mmm yyyy";
  const std::string csv = Export("Index = 1");
  EXPECT_NE(csv.find(",\"12, Dec 2026\",True,"), std::string::npos) << csv;
}

TEST_F(CsvExportTest, ACharacterTheCodePageLacksIsWrittenAsTheCodePageWritesIt) {
  dbc::TLEDRATable& table = Table(*program_);
  table.Last();
  // "Да café" as the clip keeps it: the Cyrillic letters as escapes.
  Edit(table, [](dbc::TLEDRATable& t) {
    // The literal is split after each \x81 so that the zeros are not taken as more hex digits.
    // Each five-byte escape stands for one letter and is written as one question mark, while \xE9
    // passes through as a single byte.
    t.FieldByName("ClipText").SetAsString("\x81" "00T0\x81" "00TS caf\xE9");
  });
  const std::string csv = Export("Index = 3");
  EXPECT_NE(csv.find(",\"?? caf\xE9\","), std::string::npos) << csv;
  EXPECT_EQ(csv.find('\x81'), std::string::npos) << csv;
}

TEST_F(CsvExportTest, QuotingFollowsTheFieldType) {
  const struct {
    const char* name;
    std::string text;
    bool convert;
    classlib::TFieldType type;
    std::string cell;
  } cases[] = {
      {"integer", "42", false, classlib::ftInteger, "42"},
      {"string", "plain", false, classlib::ftString, "\"plain\""},
      {"comma in a number", "2,5", false, classlib::ftFloat, "\"2,5\""},
      {"quote in a flag", "a\"b", false, classlib::ftBoolean, "\"a\"\"b\""},
      {"lone cr converted", "a\rb\r\nc", true, classlib::ftMemo, "\"a\\nb\\nc\""},
      {"crlf kept as lf", "a\r\nb", false, classlib::ftMemo, "\"a\nb\""},
  };
  // Without conversion the function returns a bare LF for CR LF, whereas the exported file in the
  // golden test has CR LF inside its quotes. A cell from this function is therefore not yet the
  // file's exact bytes.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(mainwindow::CsvQuoteValue(row.text, row.convert, row.type), row.cell);
  }
}

TEST_F(CsvExportTest, SelectedClipsExportThroughTheirIndexList) {
  // The filter keeps the list's order and does not sort it.
  Main().SelectedClipList = {3, 1, 12};
  EXPECT_EQ(Main().BuildIndexInFilter(), "INDEX IN (3,1,12)");
  std::vector<std::int32_t> listed = ListedIndexes(*program_);
  ASSERT_GE(listed.size(), 2u);
  Main().tvClips.SetSelection({0, 1});
  std::string where_seen;
  Dialogs().Choose(app_ / "sel.csv");
  // Exporting rebuilds SelectedClipList from the grid's selection, so the 3, 1, 12 set above is
  // gone and the filter afterwards names the first two listed clips.
  Main().ExportSelectedClips(false);
  ASSERT_EQ(Dialogs().Requests().size(), 1u);
  const desktop::FileDialogRequest& request = Dialogs().Requests()[0];
  EXPECT_EQ(request.kind, desktop::FileDialogKind::kSave);
  EXPECT_EQ(request.title, "Export Clips to File..");
  EXPECT_EQ(request.filter, "CSV files (*.csv)|*.csv|all files(*.*)|*.*");
  EXPECT_EQ(request.default_ext, "csv");
  EXPECT_EQ(request.initial_dir, app_dir_);
  EXPECT_EQ(request.file_name, "ExportedClips.csv");
  EXPECT_EQ(Main().BuildIndexInFilter(), "INDEX IN (" + std::to_string(listed[0]) + "," +
                                             std::to_string(listed[1]) + ")");
  const std::string csv = ReadFileBytes(app_ / "sel.csv");
  // This path takes its field list from the program's options and not from kFields, hence the
  // different header.
  EXPECT_EQ(csv.rfind("Index, UserKeywords, ", 0), 0u) << csv;
  std::set<std::string> exported;
  for (const char* title : {"\"t,1\"", "\"two\"", "\"three\""}) {
    if (csv.find(title) != std::string::npos) exported.insert(title);
  }
  std::set<std::string> selected;
  // Grid column 2 holds the title. Sets are compared because the order of records in the file is
  // not part of this test; a missing clip or the unselected third one would still make them
  // differ.
  for (int row = 0; row < 2; ++row) selected.insert("\"" + Main().tvClips.CellText(row, 2) + "\"");
  EXPECT_EQ(exported, selected) << csv;
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].caption, "Export finished");
  EXPECT_EQ(boxes_.boxes[0].text.rfind("CSV File exported to:\r\n\r\n" + (app_ / "sel.csv"), 0), 0u);
}

TEST_F(CsvExportTest, AnEmptyResultLeavesAnEmptyFileAndStillFinishes) {
  Dialogs().Choose(app_ / "none.csv");
  Main().ExportClipsWithDialog(true, "Index > 1000");
  // With no matching clips not even the header line is written, yet the export counts as finished
  // and says so.
  EXPECT_EQ(ReadFileBytes(app_ / "none.csv"), "");
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].caption, "Export finished");
}

TEST_F(CsvExportTest, FailuresAreReportedWithTheirCodes) {
  const std::string file = app_ / "bad.csv";
  // Three ways to fail: a field list that is not valid, a filter on an unknown field, and a target
  // folder that does not exist. The filter has its own code, EX28efsql; the other two share
  // EX29efsql.
  EXPECT_FALSE(Main().ExportClipsToFile(file, "", "Title; DROP TABLE ClipTable", false));
  EXPECT_FALSE(Main().ExportClipsToFile(file, "NoSuchField = 1", "Title", false));
  EXPECT_FALSE(Main().ExportClipsToFile(app_ / "no-such-folder/x.csv", "", "Title", false));
  ASSERT_EQ(boxes_.boxes.size(), 3u);
  EXPECT_EQ(boxes_.boxes[0].text.rfind("Error EX29efsql: ", 0), 0u) << boxes_.boxes[0].text;
  EXPECT_EQ(boxes_.boxes[1].text.rfind("Error EX28efsql: ", 0), 0u) << boxes_.boxes[1].text;
  EXPECT_EQ(boxes_.boxes[2].text.rfind("Error EX29efsql: ", 0), 0u) << boxes_.boxes[2].text;
  // The clips are still listed, so the DROP TABLE text in the field list removed nothing.
  EXPECT_EQ(ListedIndexes(*program_).size(), 3u);
}

TEST_F(CsvExportTest, AFailedExportLeavesTheFileItWouldHaveReplacedAsItWas) {
  const std::string folder = app_ / "exports";
  std::filesystem::create_directory(folder);
  const std::string existing = folder + "/kept.csv";
  std::ofstream(existing, std::ios::binary) << "the user's own file";
  // Counts the folder's entries afresh on each call. The folder was made for this test, so a
  // leftover from a failed export would be the only thing to change the number.
  const auto entries = [&] {
    return std::distance(std::filesystem::directory_iterator(folder),
                         std::filesystem::directory_iterator());
  };
  const auto before = entries();
  EXPECT_FALSE(Main().ExportClipsToFile(existing, "", "Title; DROP TABLE ClipTable", false));
  EXPECT_FALSE(Main().ExportClipsToFile(existing, "NoSuchField = 1", "Title", false));
  EXPECT_EQ(ReadFileBytes(existing), "the user's own file");
  EXPECT_EQ(entries(), before) << "no half-written file is left beside it";
}

TEST_F(CsvExportTest, AFailedExportDoesNotSayItFinished) {
  // The dialog route reads its fields from this option. Exactly one box, the error, shows that no
  // "Export finished" message followed it.
  program_->options->EditCsvExportFields.SetText("Title; DROP TABLE ClipTable");
  Dialogs().Choose(app_ / "bad.csv");
  Main().ExportClipsWithDialog(true, "");
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text.rfind("Error EX29efsql: ", 0), 0u) << boxes_.boxes[0].text;
}

TEST_F(CsvExportTest, ACancelledOrRefusedDialogWritesNothing) {
  const std::string existing = app_ / "kept.csv";
  std::ofstream(existing, std::ios::binary) << "old";
  Dialogs().Cancel();
  Main().ExportClipsWithDialog(true, "");
  // The second argument makes the scripted user refuse to replace the existing file, which ends
  // the export just as a cancel does: no file written and no message shown.
  Dialogs().Choose(existing, false);
  Main().ExportClipsWithDialog(true, "");
  EXPECT_TRUE(program_->Traced("file dialog cancelled"));
  EXPECT_TRUE(program_->Traced("file dialog asks to replace " + existing));
  EXPECT_EQ(ReadFileBytes(existing), "old");
  EXPECT_FALSE(std::filesystem::exists(app_dir_ + "ExportedClips.csv"));
  EXPECT_TRUE(boxes_.boxes.empty());
  // Agreeing to replace it writes the export there.
  Dialogs().Choose(existing);
  Main().ExportClipsWithDialog(true, "");
  EXPECT_EQ(ReadFileBytes(existing).rfind("Index, UserKeywords, ", 0), 0u);
}

}  // namespace
}  // namespace testing_support
