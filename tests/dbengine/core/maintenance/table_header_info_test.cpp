// The header information of tables: the data header and its single values, read from the table
// state while open and from the data file while closed, for current and older formats, with
// the signature and password checks.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "dbengine/core/engine/data_password.h"
#include "dbengine/core/format/data_header.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/index_file_header.h"
#include "dbengine/core/values/value_bytes.h"
#include "error_code_of.h"
#include "maintenance_fixture.h"

namespace dbe {
namespace {

using THeaderImage = std::array<std::uint8_t, 512>;

class TableHeaderInfoTest : public MaintenanceTest {
 protected:
  // The cursor is given a table name but is not opened itself. The password is an output:
  // GetDataHeader replaces what the caller passes in.
  THeaderImage HeaderOf(const std::string& table, std::string& password) {
    TDataCursor cursor(directory_);
    cursor.SetTableName(table);
    THeaderImage header{};
    cursor.GetDataHeader(header, password);
    return header;
  }

  // "Secret", encrypted with the password "secret", which the session then knows.
  void CreateSecretTable() {
    TTableDefinition definition = TestTableDefinition(true);
    definition.Encrypted = true;
    definition.Password = "secret";
    session_.AddPassword("secret");
    TDataTable table(directory_, "Secret");
    table.CreateTable(definition, false);
    table.Close(false, false);
  }
};

TEST_F(TableHeaderInfoTest, AClosedTableIsReadFromItsDataFileWithoutOpening) {
  CreateClipAndGroupTables();
  // Starts non-empty to show that the call overwrites it: an unencrypted table must give back an
  // empty password.
  std::string password = "stale";
  const THeaderImage header = HeaderOf(kClips, password);
  const Bytes file = ReadWholeFile(PathOf("ClipTable.dat"));
  // Compares just the 512 bytes of the image with the start of the data file; the file must be at
  // least that long.
  EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin()));
  EXPECT_EQ(password, "");
  EXPECT_EQ(DecodeDataHeader(header).RecordCount, 80);

  TDataCursor closed(directory_);
  closed.SetTableName(kClips);
  EXPECT_EQ(closed.GetLastAutoIncValue(), 80);
  EXPECT_EQ(closed.GetBlobBlockSize(), 512);
  // 18 bytes of each BLOB block are not available for data, so a block of 512 leaves 494. In the
  // same way 13 bytes of an index page are taken, and 4096 leaves 4083.
  EXPECT_EQ(closed.GetBlobDataSize(), 512 - 18);
  EXPECT_EQ(closed.GetIndexPageSize(), 4096);
  EXPECT_EQ(closed.GetIndexPageDataSize(), 4096 - 13);
  EXPECT_EQ(closed.GetLocaleID(), 0u);
  EXPECT_EQ(closed.GetUserMajorVersion(), 3);
  EXPECT_EQ(closed.GetUserMinorVersion(), 4);
  EXPECT_EQ(closed.GetDescription(), DecodeDataHeader(header).Description);
  // The getter adds 693594 days to the stored number, so the two forms must not be mixed: a stored
  // -653594 would read as 40000.
  EXPECT_DOUBLE_EQ(closed.GetLastUpdated(), DecodeDataHeader(header).LastUpdate + 693594.0);
  EXPECT_GT(closed.GetLastUpdated(), 40000.0);  // a date of this century, not the stored form
  EXPECT_TRUE(directory_.Tables().empty());  // nothing was opened
  // The data header is the only one of the three that a closed cursor can supply. The index and
  // BLOB headers are reported as unavailable by a false result, not by an error.
  THeaderImage other{};
  EXPECT_FALSE(closed.GetIndexHeader(other));
  EXPECT_FALSE(closed.GetBlobHeader(other));
}

TEST_F(TableHeaderInfoTest, AnOpenTableAnswersFromItsState) {
  CreateClipAndGroupTables();
  TDataCursor cursor(directory_);
  cursor.Open(kGroups, false);
  AppendRows(kGroups, "more", 2);  // another cursor: the open one rereads on its next read
  // This is that next read. It brings the table state up to date with the two appended rows before
  // the header image is compared with it.
  cursor.GetRecordCount();
  std::string password;
  THeaderImage header{};
  cursor.GetDataHeader(header, password);
  EXPECT_EQ(DecodeDataHeader(header), cursor.Table()->DataFile().State().Header());
  EXPECT_EQ(cursor.GetLastAutoIncValue(), cursor.Table()->DataFile().State().Header().LastAutoInc);
  EXPECT_EQ(cursor.GetUserMinorVersion(), 4);

  THeaderImage index{};
  ASSERT_TRUE(cursor.GetIndexHeader(index));
  EXPECT_EQ(DecodeIndexHeader(index), cursor.Table()->IndexFile().Header());
  THeaderImage blob{};
  EXPECT_TRUE(cursor.GetBlobHeader(blob));

  // The 5 and 6 come back below as the user major and minor version. The cursor is closed first
  // and a fresh, unopened one does the reading, which shows that the settings reached the data
  // file and not just the table state.
  cursor.WriteHeaderSettings(0, 5, 6, "Renamed groups", false, "");
  cursor.Close();
  TDataCursor closed(directory_);
  closed.SetTableName(kGroups);
  EXPECT_EQ(closed.GetUserMajorVersion(), 5);
  EXPECT_EQ(closed.GetUserMinorVersion(), 6);
  EXPECT_EQ(DecodeDataHeader(HeaderOf(kGroups, password)).Description, "Renamed groups");
}

TEST_F(TableHeaderInfoTest, AnOlderFormatIsLaidOutAsACurrentHeader) {
  // An image in the older layout, placed by hand at that layout's offsets. It carries no signature
  // and no record count, so the expectations below also fix what the reader must fill in: this
  // engine's signature, 0 records, an index page size of 4096 and an empty password check.
  Bytes old(700, 0);
  WriteInt32LE(7, std::span(old).subspan(0, 4));      // change counter
  WriteInt32LE(100, std::span(old).subspan(4, 4));    // BLOB block size, kept unrounded
  old[8] = 5;                                          // version "3.00"
  WriteInt32LE(3, std::span(old).subspan(9, 4));      // first free slot
  WriteInt32LE(4, std::span(old).subspan(13, 4));     // next slot
  WriteInt32LE(42, std::span(old).subspan(17, 4));    // last auto-increment value
  WriteUInt16LE(60, std::span(old).subspan(21, 2));   // record size
  WriteUInt16LE(2, std::span(old).subspan(23, 2));    // fields
  WriteUInt16LE(1, std::span(old).subspan(25, 2));    // BLOB fields
  WriteDoubleLE(700000.5, std::span(old).subspan(27, 8));
  const std::string description = "Old clips";
  // The text is stored with its length in front: for "Old clips" byte 35 holds 9 and the
  // characters fill bytes 36 to 44. It has to end before offset 103, where the language begins.
  old[35] = static_cast<std::uint8_t>(description.size());
  std::memcpy(old.data() + 36, description.data(), description.size());
  // Language and sublanguage are separate values here and are joined into one locale number: 0x01
  // shifted left by 10 bits is 0x0400, and with 0x09 that gives the 0x0409 expected below.
  WriteUInt16LE(0x09, std::span(old).subspan(103, 2));  // English
  WriteUInt16LE(0x01, std::span(old).subspan(105, 2));  // United States
  WriteUInt16LE(2, std::span(old).subspan(107, 2));
  WriteUInt16LE(7, std::span(old).subspan(109, 2));
  WriteInt32LE(9, std::span(old).subspan(112, 4));     // BLOB revision counter
  WriteWholeFile(PathOf("Old.dat"), old);

  std::string password;
  const TDataHeader header = DecodeDataHeader(HeaderOf("Old", password));
  EXPECT_EQ(header.Common.ChangeCount, 7u);
  EXPECT_EQ(header.Common.Format, 5);
  EXPECT_EQ(header.Common.Signature, engine_.SignatureDigest());
  EXPECT_EQ(header.BlobBlockSize, 100);
  EXPECT_EQ(header.FirstFreeRecord, 3);
  EXPECT_EQ(header.NextRecord, 4);
  EXPECT_EQ(header.LastAutoInc, 42);
  // The record ID counter is expected to take over the last auto-increment value, 42.
  EXPECT_EQ(header.LastRecordID, 42);
  EXPECT_EQ(header.RecordCount, 0);
  EXPECT_EQ(header.RecordSize, 60);
  EXPECT_EQ(header.FieldCount, 2);
  EXPECT_EQ(header.BlobFieldCount, 1);
  EXPECT_EQ(header.LastUpdate, 700000.5);
  EXPECT_EQ(header.Description, description);
  EXPECT_EQ(header.LocaleId, 0x0409u);
  EXPECT_EQ(header.UserMajorVersion, 2);
  EXPECT_EQ(header.UserMinorVersion, 7);
  EXPECT_EQ(header.BlobRevision, 9);
  EXPECT_EQ(header.IndexPageSize, 4096);
  EXPECT_EQ(header.PasswordCheck, TMD5Digest{});
  TDataCursor closed(directory_);
  closed.SetTableName("Old");
  EXPECT_EQ(closed.GetIndexPageSize(), 4096);
  EXPECT_EQ(closed.GetLocaleID(), 0x0409u);
}

TEST_F(TableHeaderInfoTest, FilesThatAreNotTablesOfThisEngineAreRefused) {
  CreateTable(kGroups, table_fixtures::GroupTableFields());
  const Bytes sound = ReadWholeFile(PathOf("GroupTable.dat"));
  // Each row overwrites a single byte of a sound file and names the error that must follow. Offset
  // 8 is the version byte.
  const struct {
    const char* name;
    std::size_t offset;
    std::uint8_t value;
    TErrorCode code;
  } cases[] = {{"foreign signature", 12, 0x5A, LEDRA_BADSIGNATURE},
               {"unknown version", 8, 7, LEDRA_BADSIGNATURE},
               {"older encrypted", 86, 1, LEDRA_OLDVERSION}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Bytes damaged = sound;
    damaged[row.offset] = row.value;
    // This case needs two changed bytes: the 1 at offset 86 and an older version, 4, at offset 8.
    // Together they must give LEDRA_OLDVERSION, where the unknown version 7 gives
    // LEDRA_BADSIGNATURE.
    if (row.code == LEDRA_OLDVERSION) damaged[8] = 4;
    WriteWholeFile(PathOf("GroupTable.dat"), damaged);
    TDataCursor cursor(directory_);
    cursor.SetTableName(kGroups);
    EXPECT_EQ(CodeOf([&] { cursor.GetLastAutoIncValue(); }), row.code);
  }
  // 300 bytes are fewer than the 512 of a header, so the read comes up short and gives
  // LEDRA_READERR. A file that does not exist is told apart from this by LEDRA_OSENOENT.
  WriteWholeFile(PathOf("GroupTable.dat"), Bytes(sound.begin(), sound.begin() + 300));
  TDataCursor cursor(directory_);
  cursor.SetTableName(kGroups);
  EXPECT_EQ(CodeOf([&] { cursor.GetLocaleID(); }), LEDRA_READERR);
  cursor.SetTableName("Missing");
  EXPECT_EQ(CodeOf([&] { cursor.GetLocaleID(); }), LEDRA_OSENOENT);
}

TEST_F(TableHeaderInfoTest, AnEncryptedTableNeedsItsPassword) {
  CreateSecretTable();
  std::string password;
  HeaderOf("Secret", password);
  EXPECT_EQ(password, "secret");

  // The earlier successful read does not help once the password is gone: the closed table is
  // checked against what the session knows at the time of the call.
  session_.RemovePassword("secret");
  TDataCursor cursor(directory_);
  cursor.SetTableName("Secret");
  THeaderImage header{};
  EXPECT_EQ(CodeOf([&] { cursor.GetDataHeader(header, password); }), LEDRA_NOTSUFFTABLERIGHTS);

  // The session is passed as the callback's untyped argument, so the lambda needs no capture. It
  // adds the password and returns true, and the request refused above then succeeds.
  session_.SetPasswordCallback(&session_, [](void* session) {
    static_cast<TDataSession*>(session)->AddPassword("secret");
    return true;
  });
  // Cleared so that "secret" can only come from the call that follows.
  password.clear();
  cursor.GetDataHeader(header, password);
  EXPECT_EQ(password, "secret");
  EXPECT_TRUE(DecodeDataHeader(header).Encrypted);
}

TEST_F(TableHeaderInfoTest, EncryptionAndPasswordOfOpenAndClosedTables) {
  CreateTable(kGroups, table_fixtures::GroupTableFields());
  CreateSecretTable();
  // A second known password that does not belong to "Secret". The expected result must therefore
  // be the one that fits the table, not just one the session holds.
  session_.AddPassword("other");
  const struct {
    const char* table;
    bool open;
    bool encrypted;
    const char* password;
  } cases[] = {{kGroups, false, false, ""},
               {kGroups, true, false, ""},
               {"Secret", false, true, "secret"},
               {"Secret", true, true, "secret"}};
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.table) + (row.open ? " open" : " closed"));
    TDataCursor cursor(directory_);
    if (row.open) {
      cursor.Open(row.table, false);
    } else {
      cursor.SetTableName(row.table);
    }
    EXPECT_EQ(cursor.IsEncrypted(), row.encrypted);
    EXPECT_EQ(cursor.GetPassword(), row.password);
  }
  // An open table keeps the password it was opened under after the session forgets it.
  TDataCursor cursor(directory_);
  cursor.Open("Secret", false);
  session_.RemovePassword("secret");
  EXPECT_TRUE(cursor.IsEncrypted());
  EXPECT_EQ(cursor.GetPassword(), "secret");
  // Closing gives up the password kept with the open table. The same getter then depends on the
  // session again, which no longer knows it.
  cursor.Close();
  EXPECT_EQ(CodeOf([&] { cursor.GetPassword(); }), LEDRA_NOTSUFFTABLERIGHTS);
}

}  // namespace
}  // namespace dbe
