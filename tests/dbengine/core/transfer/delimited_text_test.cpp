// Delimited-text export and import through a cursor: every value type written as given (byte
// for byte against small golden files), the same file read back, values cut at 512
// characters, the import's errors with the file's real line and column, and files that span
// several 64 KB chunks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dbengine/core/transfer/delimited_text_values.h"
#include "dbengine/core/engine/engine_error.h"
#include "error_code_of.h"
#include "platform/classlib/date_time.h"
#include "transfer_table_fixture.h"

namespace dbe {
namespace {

const std::filesystem::path kGoldenDir = QVN_TRANSFER_GOLDEN_DIR;

// Binary mode keeps each CR LF pair as it is on disk, which the byte-for-byte comparisons depend
// on.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before an import opens it.
  std::ofstream(path, std::ios::binary) << bytes;
}

const TDelimitedTextFormats kFormats{"yyyy-mm-dd", "hh:mm:ss", ','};

// Starts each test with an empty "Notes" table, open on the one cursor that exports, imports and
// is read back.
class DelimitedTextTest : public TransferTableTest {
 protected:
  DelimitedTextTest() {
    CreateTable("Notes");
    notes_.Open("Notes", false);
  }

  // The first record: quotes and the delimiter inside the text, every other type set.
  void AppendFullRecord() {
    // A TDateTime counts days, with the time of day as the fraction, so day + at below is 08:30:15
    // on this date.
    const classlib::TDateTime day = classlib::EncodeDate(2026, 12, 13);
    const classlib::TDateTime at = classlib::EncodeTime(8, 30, 15, 0);
    Append(notes_, {{kName, TextBytes("say \"hi\"; ok")},
                    {kCount, Int32Bytes(42)},
                    {kPrice, DoubleBytes(1.5)},
                    {kAmount, BcdBytes(123400, 2)},
                    {kDay, DateTimeBytes(kDataTypeDate, day)},
                    {kAt, DateTimeBytes(kDataTypeTime, at)},
                    {kStamp, DateTimeBytes(kDataTypeTimestamp, day + at)},
                    {kFlag, BooleanBytes(true)}});
  }

  // Field numbers start at 1 while the values of a record are indexed from 0, hence the "- 1"
  // wherever a test looks at a record.
  std::vector<TFieldDescriptor> AllFields() const {
    std::vector<TFieldDescriptor> fields;
    for (std::int32_t field = 1; field <= notes_.GetFieldCount(); ++field) {
      fields.push_back(notes_.GetFieldDesc(field));
    }
    return fields;
  }

  // Imports the text into "Notes" by all fields, without headers unless asked.
  std::int32_t Import(const std::string& text, bool with_headers = false) {
    WriteFile(dir_ / "in.txt", text);
    // With headers the list stays empty, because the file's first line names the columns; without
    // them the values go to the fields in table order.
    const std::vector<TFieldDescriptor> fields = with_headers ? std::vector<TFieldDescriptor>{}
                                                              : AllFields();
    return notes_.ImportTable(dir_ / "in.txt", ';', fields, kFormats, with_headers, false);
  }

  TDataCursor notes_{directory_};
};

TEST_F(DelimitedTextTest, ExportWritesEveryTypeAsGiven) {
  AppendFullRecord();
  Append(notes_, {{kCount, Int32Bytes(-7)}, {kFlag, BooleanBytes(false)}});  // NULLs elsewhere
  Append(notes_, {{kName, TextBytes("line one\r\nline two")}});
  std::vector<std::int32_t> progress;
  // The lambda captures nothing, so the vector reaches it through the untyped pointer registered
  // along with it.
  notes_.SetProgressCallback(&progress, [](void* data, std::int32_t percent) {
    static_cast<std::vector<std::int32_t>*>(data)->push_back(percent);
  });
  EXPECT_EQ(notes_.ExportTable(dir_ / "out.txt", ';', AllFields(), kFormats, true, false), 3);
  EXPECT_EQ(ReadFile(dir_.path() / "out.txt"), ReadFile(kGoldenDir / "export_notes.txt"));
  // Only the last report is fixed at 100; how many calls come before it is left open.
  EXPECT_EQ(progress.back(), 100);
}

TEST_F(DelimitedTextTest, TheExportedFileImportsUpToTheLineBreakInsideAValue) {
  AppendFullRecord();
  Append(notes_, {{kCount, Int32Bytes(-7)}, {kFlag, BooleanBytes(false)}});
  const std::vector<TRecordValues> before = ReadAll(notes_);
  // A quoted value may not hold a line end: the import stops there, at the file's line 4; the
  // message shows the value up to the character before the line end.
  try {
    Import(ReadFile(kGoldenDir / "export_notes.txt"), true);
    FAIL() << "the line break was imported";
  } catch (const ELEDRAEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), LEDRA_IMPORTERROR);
    EXPECT_EQ(error.ErrorMessage(), "Expected \" but instead found \"line on in import data");
    EXPECT_EQ(error.ErrorLine(), 4);
    EXPECT_EQ(error.ErrorColumn(), 1);
  }
  std::vector<TRecordValues> after = ReadAll(notes_);
  ASSERT_EQ(after.size(), 4u);  // the two records appended before the error stay
  // The table already held the two original records, so the imported ones start at index 2 and
  // must equal them value for value, NULLs included.
  EXPECT_EQ(std::vector<TRecordValues>(after.begin() + 2, after.end()), before);
}

TEST_F(DelimitedTextTest, ImportCutsLongValuesAndTakesWhatTheLinesHold) {
  // A 600-character value, single quotes, an empty line, a short line, no final line end.
  EXPECT_EQ(Import(ReadFile(kGoldenDir / "import_cases.txt")), 3);
  const std::vector<TRecordValues> records = ReadAll(notes_);
  ASSERT_EQ(records.size(), 3u);
  // The 600 characters are cut to the first 512 without an error.
  EXPECT_EQ(records[0][kName - 1], TextBytes(std::string(512, 'x')));
  EXPECT_EQ(records[0][kCount - 1], Int32Bytes(5));
  EXPECT_EQ(records[1][kName - 1], TextBytes("it's"));
  EXPECT_EQ(records[1][kPrice - 1], DoubleBytes(2.25));
  // A column that gets no value from its line is NULL, not zero or an empty text.
  EXPECT_EQ(records[1][kCount - 1], std::nullopt);
  EXPECT_EQ(records[2][kName - 1], TextBytes("last"));
  EXPECT_EQ(records[2][kMemo - 1], std::nullopt);
}

TEST_F(DelimitedTextTest, HeadersPickColumnsInAnyOrder) {
  // Header names match without regard to case and set the order: 3 goes to Count and 'c' to Name.
  EXPECT_EQ(Import("count;NAME\r\n3;'c'\r\n", true), 1);
  const std::vector<TRecordValues> records = ReadAll(notes_);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0][kName - 1], TextBytes("c"));
  EXPECT_EQ(records[0][kCount - 1], Int32Bytes(3));
}

TEST_F(DelimitedTextTest, ImportErrorsNameTheLineAndColumn) {
  struct {
    const char* name;
    // The zero-byte case passes its length of 6 explicitly, since a string built from the bare
    // literal would end at the zero.
    std::string text;
    bool with_headers;
    TErrorCode code;
    std::string message;
    std::int32_t line;
    // Columns count from 1: in 'b';2;3 the surplus 3 is the seventh character. An unknown header
    // name is reported with no position, so that row expects 0 for both numbers.
    std::int32_t column;
  } const cases[] = {
      {"too many values", "Name;Count\r\n'a';1\r\n'b';2;3\r\n", true, LEDRA_IMPORTERROR,
       "Invalid number of fields in import data", 3, 7},
      {"a value that does not convert", "'a';x1\r\n", false, LEDRA_IMPORTERROR,
       "Invalid expression x1 found  in import data", 1, 5},
      {"carriage return alone", "'a'\rb", false, LEDRA_IMPORTERROR,
       "Expected \n but instead found b in import data", 1, 5},
      {"line feed alone", "'a'\n", false, LEDRA_IMPORTERROR,
       "Invalid expression \n found  in import data", 1, 4},
      {"zero byte inside", std::string("'a'\0\r\n", 6), false, LEDRA_IMPORTERROR,
       "Invalid expression  found  in import data", 1, 4},
      {"empty header line", "\r\n'a'\r\n", true, LEDRA_IMPORTERROR,
       "No fields specified in import data", 1, 2},
      {"unknown header name", "Name;Nope\r\n", true, LEDRA_OUTOFRANGE, "", 0, 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    try {
      // All cases share one table, and rows taken before an error stay in it; that does no harm
      // here because only the error is checked.
      Import(row.text, row.with_headers);
      ADD_FAILURE() << "imported";
    } catch (const ELEDRAEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), row.code);
      EXPECT_EQ(error.ErrorMessage(), row.message);
      EXPECT_EQ(error.ErrorLine(), row.line);
      EXPECT_EQ(error.ErrorColumn(), row.column);
    }
  }
}

TEST_F(DelimitedTextTest, AnErrorFarIntoTheFileNamesTheFilesLine) {
  // 69,999 lines without values (nothing to append) over several chunks, then a bad one.
  std::string text;
  // Each line is 5 bytes, so 69,999 of them make 349,995 bytes, more than five chunks of 65,536.
  // The line number must therefore carry on across chunks instead of starting again in each.
  for (int line = 1; line < 70000; ++line) text += ";;;\r\n";
  text += ";oops\r\n";
  try {
    Import(text);
    FAIL() << "imported";
  } catch (const ELEDRAEngineError& error) {
    EXPECT_EQ(error.ErrorMessage(), "Invalid expression oops found  in import data");
    EXPECT_EQ(error.ErrorLine(), 70000);
    // The column counts from the start of the line, not of the chunk: the delimiter is 1 and
    // "oops" starts at 2.
    EXPECT_EQ(error.ErrorColumn(), 2);
  }
}

TEST_F(DelimitedTextTest, LinesCutByChunkEndsImportWhole) {
  std::string text;
  // Lines are 486 to 488 bytes long, so byte 65,536 falls inside the quoted value of line i = 134.
  // At 480 characters the values stay below the cut at 512, so a shorter one would mean text lost
  // at a chunk end.
  for (int i = 0; i < 300; ++i) {
    const std::string value(480, static_cast<char>('a' + i % 26));
    text += "'" + value + "';" + std::to_string(i) + "\r\n";
  }
  EXPECT_EQ(Import(text), 300);
  const std::vector<TRecordValues> records = ReadAll(notes_);
  ASSERT_EQ(records.size(), 300u);
  // Every 37th record is enough: the count identifies the line, and the letter shows that the
  // value came from that same line.
  for (int i = 0; i < 300; i += 37) {
    EXPECT_EQ(records[static_cast<std::size_t>(i)][kCount - 1], Int32Bytes(i));
    EXPECT_EQ(records[static_cast<std::size_t>(i)][kName - 1],
              TextBytes(std::string(480, static_cast<char>('a' + i % 26))));
  }
}

TEST_F(DelimitedTextTest, AnExportReplacesAFileWholeOrNotAtAll) {
  const std::string out = dir_ / "out.txt";
  WriteFile(out, "old");
  Append(notes_, {{kCount, Int32Bytes(5)}});
  const std::vector<TFieldDescriptor> count = {notes_.GetFieldDesc(kCount)};
  EXPECT_EQ(notes_.ExportTable(out, ';', count, kFormats, false, false), 1);
  // The old content is gone entirely, not overwritten in part or appended to.
  EXPECT_EQ(ReadFile(out), "5\r\n");
  // A timestamp before the first day has no text: the export fails and the file stays.
  Append(notes_, {{kStamp, DoubleBytes(-5)}});
  try {
    // The first record can be written and the second fails, so the export breaks off midway. The
    // checks below require that the earlier file keeps its bytes and that no temporary file is
    // left behind.
    notes_.ExportTable(out, ';', AllFields(), kFormats, false, false);
    FAIL() << "exported";
  } catch (const ELEDRAEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), LEDRA_EXPORTERROR);
    EXPECT_EQ(error.ErrorMessage(), "Error exporting data value");
    EXPECT_EQ(error.ErrorFieldName(), "Stamp");
  }
  EXPECT_EQ(ReadFile(out), "5\r\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    if (entry.path().extension() == ".tmp") names.push_back(entry.path().filename());
  }
  // The streamed message is evaluated only when the check fails, that is when names has an
  // element, so front() is not called on an empty vector.
  EXPECT_TRUE(names.empty()) << names.front();
}

TEST_F(DelimitedTextTest, ExportWithoutFieldsIsRefused) {
  try {
    // An empty list does not stand for all fields here, although an import with headers accepts
    // one.
    notes_.ExportTable(dir_ / "out.txt", ';', {}, kFormats, true, false);
    FAIL() << "exported";
  } catch (const ELEDRAEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), LEDRA_EXPORTERROR);
    EXPECT_EQ(error.ErrorMessage(), "No fields specified for export data");
  }
}

}  // namespace
}  // namespace dbe
