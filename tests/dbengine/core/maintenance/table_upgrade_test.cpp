// Tables of every older format, written byte by byte, upgraded to the current one: records
// (deleted ones back), values, indexes, text-index settings and BLOB blocks arrive converted,
// the old files stay beside the new ones, and the log tells each step.
#include "dbengine/core/maintenance/table_upgrade.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/values/bcd_currency.h"
#include "dbengine/core/values/value_bytes.h"
#include "disk_directory_fixture.h"
#include "error_code_of.h"
#include "old_table_builder.h"
#include "platform/classlib/bcd.h"
#include "support/file_bytes.h"

namespace dbe {
namespace {

using old_tables::Bytes;

// Writes tables in older formats, upgrades them and checks the files, the log and the records that
// result. WriteOldTable turns a set of options into the three files of a table named Old, Upgrade
// runs the upgrade on an exclusive cursor while CollectLine gathers the log through its user_data
// pointer, and RowsByName reads the records back for comparison. The name Old is fixed, so a test
// that goes through several tables has to clear or overwrite the files of the one before. The
// refusal test encrypts or shortens the old files and expects them to stay untouched.
void CollectLine(void* user_data, const std::string& line) {
  static_cast<std::vector<std::string>*>(user_data)->push_back(line);
}

// compare limits the length to what the text has, so a line shorter than start gives false and
// does not throw.
bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

class TableUpgradeTest : public DiskDirectoryTest {
 protected:
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the engine opens it. A file of the same name is replaced.
  void WriteFile(const std::string& name, const Bytes& bytes) {
    std::ofstream(PathOf(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void WriteOldTable(const old_tables::TOldTableOptions& options) {
    const old_tables::TOldTableFiles files = old_tables::BuildOldTable(options);
    WriteFile("Old.dat", files.Data);
    WriteFile("Old.idx", files.Index);
    WriteFile("Old.blb", files.Blob);
  }
  // Runs the upgrade and returns the log.
  std::vector<std::string> Upgrade(const std::string& table = "Old") {
    // Declared before the cursor and so destroyed after it, which keeps the pointer given to the
    // log callback valid for the cursor's whole life.
    std::vector<std::string> lines;
    TDataCursor cursor(directory_);
    cursor.SetTableName(table);
    cursor.Exclusive = true;
    cursor.SetLogCallback(&lines, &CollectLine);
    cursor.UpgradeTable();
    return lines;
  }
  Bytes ReadFile(const std::string& name) {
    return testing_support::ReadFileBytesAs<Bytes>(PathOf(name));
  }
};

struct TUpgradedRow {
  std::string Name;
  std::int32_t Id;
  classlib::Currency Price;  // -1: NULL
  // This and NoteTag are 0 when the record's BLOB field is NULL.
  std::int32_t NoteBlock;
  std::int32_t NoteTag;
};

std::vector<TUpgradedRow> RowsByName(TDataCursor& cursor) {
  std::vector<TUpgradedRow> rows;
  // Index 0 is the primary index, which in these tables puts the records in order of name.
  cursor.SetIndexNumber(0);
  Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
  while (cursor.GetNextRecord(record) == 0) {
    TUpgradedRow row;
    // The buffer starts zeroed because the name is read from it as zero-terminated text.
    Bytes name(11, 0);
    cursor.GetField(1, record, name);
    row.Name = reinterpret_cast<const char*>(name.data());
    Bytes id(4, 0);
    cursor.GetField(2, record, id);
    row.Id = ReadInt32LE(id);
    Bytes price(34, 0);
    // GetField answers true for NULL, and -1 then takes the place of the price.
    row.Price = cursor.GetField(3, record, price) ? -1 : BcdToCurrency(classlib::ReadBcd(price));
    // The BLOB field is read from the record itself: a flag byte at the field's offset, 0 for
    // NULL, then the block number at +1 and the tag at +5, four bytes each.
    const std::size_t note = cursor.GetFieldDesc(4).Offset;
    row.NoteBlock = record[note] == 0 ? 0 : ReadInt32LE(std::span(record).subspan(note + 1, 4));
    row.NoteTag = record[note] == 0 ? 0 : ReadInt32LE(std::span(record).subspan(note + 5, 4));
    rows.push_back(row);
  }
  return rows;
}

TEST_F(TableUpgradeTest, EveryOlderFormatBecomesTheCurrentOne) {
  for (std::uint8_t version = 0; version <= 5; ++version) {
    SCOPED_TRACE(static_cast<int>(version));
    // The files of the previous version have to go, above all Old.dup, Old.iup and Old.bup, which
    // would otherwise satisfy the check for kept files below.
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directories(dir_.path());
    WriteOldTable({.Version = version});
    const std::vector<std::string> log = Upgrade();
    // Also guards the next lines: front and back are undefined on an empty log.
    ASSERT_GE(log.size(), 6u);
    EXPECT_TRUE(StartsWith(log.front(), "Upgrade of table Old to version 4.00 started at "));
    EXPECT_TRUE(StartsWith(log.back(), "Upgrade of table Old to version 4.00 completed at "));
    EXPECT_NE(
        std::find(log.begin(), log.end(), "3 records of Old upgraded to latest table version 4.00"),
        log.end());
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "1 BLOB blocks of Old upgraded to latest table version 4.00"),
              log.end());
    for (const char* kept : {"Old.dup", "Old.iup", "Old.bup"}) EXPECT_TRUE(Exists(kept)) << kept;
    // The closing repair ran inside the upgrade, and left a table that verifies clean.
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& line) {
                             return StartsWith(line, "Repair of table Old started at ");
                           }),
              log.end());
    {
      // The block ends the exclusive verifier before the table is opened again below.
      TDataCursor verifier(directory_);
      verifier.SetTableName("Old");
      verifier.Exclusive = true;
      EXPECT_TRUE(verifier.RepairTable(true, false, false, false, false, false));
    }

    TDataCursor cursor(directory_);
    cursor.Open("Old", false);
    EXPECT_EQ(cursor.GetTableRecordCount(), 3);  // the deleted record is back
    // From version 4 on the tag of the old file is carried over; tables of versions 0 to 3 come
    // out with tag 1.
    const std::int32_t first_tag = version >= 4 ? old_tables::kFirstNoteTag : 1;
    const std::vector<TUpgradedRow> rows = RowsByName(cursor);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Name, "apple");
    EXPECT_EQ(rows[0].Price, -1);
    EXPECT_EQ(rows[1].Name, "fig");
    EXPECT_EQ(rows[1].Price, 105000);
    EXPECT_EQ(rows[2].Name, "pear");
    EXPECT_EQ(rows[2].Id, 1);
    EXPECT_EQ(rows[2].Price, 12500);
    EXPECT_EQ(rows[2].NoteBlock, 1);
    EXPECT_EQ(rows[2].NoteTag, first_tag);
    EXPECT_EQ(cursor.GetFieldDesc(1).Description, "about Name");
    EXPECT_EQ(cursor.GetIndexDesc(1).Name, "ById");
    // Stop words and text search are checked for version 5 alone. The word "fig" occurs in the
    // name of one of the three rows, so one bit is set.
    if (version == 5) {
      EXPECT_EQ(cursor.GetTextIndexParams().StopWords, std::vector<std::string>{"FOX"});
      TDataBitmap found;
      cursor.TextSearchRecords(1, "fig", found);
      EXPECT_EQ(found.CountSet(), 1);
    }
    cursor.Close();

    const Bytes blob = ReadFile("Old.blb");
    ASSERT_EQ(blob.size(), 512u + 104u);  // one block, its size rounded up to a multiple of 8
    // The text begins 18 bytes into the block, which puts "hello" at bytes 530 to 534 of the file.
    EXPECT_EQ(std::string(blob.begin() + 512 + 18, blob.begin() + 512 + 23), "hello");
    EXPECT_EQ(ReadInt32LE(std::span<const std::uint8_t>(blob).subspan(29, 4)), 2);
  }
}

TEST_F(TableUpgradeTest, ACurrentTableOnlyGetsItsLine) {
  TDataCursor creator(directory_);
  creator.SetTableName("Now");
  creator.Exclusive = true;
  creator.CreateTable(TestTableDefinition(), false, false);
  const Bytes before = ReadFile("Now.dat");
  // The whole log is this one line, with no started or completed line around it, so the run ends
  // before any step of an upgrade.
  EXPECT_EQ(Upgrade("Now"),
            std::vector<std::string>{"Now is already at the highest table version of 4.00, upgrade "
                                     "aborted"});
  EXPECT_EQ(ReadFile("Now.dat"), before);
  EXPECT_FALSE(Exists("Now.dup"));
}

TEST_F(TableUpgradeTest, ReservedFieldNamesGetAnUnderscore) {
  WriteOldTable({.Version = 5, .FirstFieldName = "RecordID"});
  const std::vector<std::string> log = Upgrade();
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "Field name 'RecordID' is a reserved field name and has been changed to "
                      "'_RecordID'"),
            log.end());
  TDataCursor cursor(directory_);
  cursor.Open("Old", false);
  // The new name must be in the table itself, not just in the log.
  EXPECT_EQ(cursor.GetFieldDesc(1).Name, "_RecordID");
}

// Writes a whole old table for each row, shortens it where the row says so and expects the given
// code, with the data file unchanged and no Old.dup made. The files are written anew each time, so
// one row's damage does not reach the next.
TEST_F(TableUpgradeTest, RefusalsLeaveTheOldFilesAlone) {
  struct Case {
    const char* name;
    old_tables::TOldTableOptions options;
    std::size_t cut_data_to;  // 0: whole
    std::size_t cut_blob_to;
    TErrorCode code;
  } cases[] = {
      {"encrypted", {.Version = 4, .Encrypted = true}, 0, 0, LEDRA_NOTSUFFTABLERIGHTS},
      {"header cut short", {.Version = 3}, 100, 0, LEDRA_HEADERCORRUPT},
      {"records cut short", {.Version = 3}, 127 + 4 * 768 + 10, 0, LEDRA_FILECORRUPT},
      {"BLOB blocks cut short", {.Version = 2}, 0, 560, LEDRA_MEMOCORRUPT},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    WriteOldTable(row.options);
    // Built a second time to have the expected bytes at hand for the comparison after the refusal.
    // Without a cut, the same data is simply written again.
    Bytes data = old_tables::BuildOldTable(row.options).Data;
    if (row.cut_data_to != 0) data.resize(row.cut_data_to);
    WriteFile("Old.dat", data);
    if (row.cut_blob_to != 0) {
      Bytes blob = old_tables::BuildOldTable(row.options).Blob;
      blob.resize(row.cut_blob_to);
      WriteFile("Old.blb", blob);
    }
    TDataCursor cursor(directory_);
    cursor.SetTableName("Old");
    cursor.Exclusive = true;
    EXPECT_EQ(CodeOf([&] { cursor.UpgradeTable(); }), row.code);
    EXPECT_EQ(ReadFile("Old.dat"), data);
    EXPECT_FALSE(Exists("Old.dup"));
    std::vector<std::string> tables;
    directory_.GetTableNames(tables);
    EXPECT_EQ(tables, std::vector<std::string>{"Old"});  // no half-made table is left
  }
  // This cursor is not exclusive. The last row's shortened BLOB file is still in place, so the
  // code also shows that the missing access is reported and not the damage.
  TDataCursor shared(directory_);
  shared.SetTableName("Old");
  EXPECT_EQ(CodeOf([&] { shared.UpgradeTable(); }), LEDRA_NEEDEXCLACCESS);
}

}  // namespace
}  // namespace dbe
