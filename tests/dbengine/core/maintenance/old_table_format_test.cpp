// The old-format readers on tables written byte by byte: each version's header, definitions,
// record slots, index definitions, parameter chain and BLOB positions read back as written.
#include "dbengine/core/format/old_table_format.h"

#include <gtest/gtest.h>

#include "dbengine/core/maintenance/table_upgrade.h"
#include "error_code_of.h"
#include "old_table_builder.h"

namespace dbe {
namespace {

// Catches the old-format corruption error alone, so any other exception escapes and fails the
// test. A result of 0 means that nothing was thrown.
TErrorCode OldCodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EOldTableCorrupt& error) {
    return error.Code();
  }
  return 0;
}

// The expected values are those the builder puts in, so a change to its rows or header has to be
// made here too.
TEST(OldTableFormatTest, EachVersionReadsBackAsWritten) {
  for (std::uint8_t version = 0; version <= 5; ++version) {
    SCOPED_TRACE(static_cast<int>(version));
    const old_tables::TOldTableFiles files = old_tables::BuildOldTable({.Version = version});
    const TOldDataFile data = DecodeOldDataFile(files.Data);
    EXPECT_EQ(data.Header.Version, version);
    EXPECT_EQ(data.Header.BlobBlockSize, old_tables::kOldBlockSize);
    EXPECT_EQ(data.Header.LastAutoInc, 3);
    EXPECT_EQ(data.Header.Description, "Old clips");
    EXPECT_EQ(data.Header.UserMinorVersion, 2);
    // The builder writes the revision from version 4 on; for older tables the reader has to give
    // 0.
    EXPECT_EQ(data.Header.BlobRevision, version >= 4 ? old_tables::kOldBlobRevision : 0);
    EXPECT_EQ(data.RecordSlots, 3);
    ASSERT_EQ(data.Fields.size(), 4u);
    EXPECT_EQ(data.Fields[0].Field.Name, "Name");
    EXPECT_EQ(data.Fields[0].Field.Description, "about Name");
    EXPECT_EQ(data.Fields[0].OldOffset, 9);
    EXPECT_EQ(data.Fields[2].OldValueSize, version <= 4 ? 8 : 34);  // BCD
    EXPECT_EQ(data.Fields[3].OldValueSize, version >= 4 ? 8 : 4);   // BLOB
    // Slots are numbered from 1. Slot 2 is the "apple" row, whose first byte is the status 1.
    EXPECT_EQ(OldRecord(data, files.Data, 2)[0], 1);                // the deleted slot
    // The + 1 steps over the field's NULL byte to the first letter of "fig".
    EXPECT_EQ(OldRecord(data, files.Data, 3)[data.Fields[0].OldOffset + 1], 'f');

    const TOldIndexFile index = DecodeOldIndexFile(version, files.Index);
    EXPECT_EQ(index.Primary.FieldCount, 1);
    EXPECT_TRUE(index.Primary.Unique);
    ASSERT_EQ(index.Secondary.size(), 1u);
    EXPECT_EQ(index.Secondary[0].Name, "ById");
    EXPECT_EQ(index.Secondary[0].FieldNumbers[0], 2);
    EXPECT_EQ(index.Secondary[0].KeySize, 12);
    EXPECT_EQ(index.FirstParameterPage, version == 5 ? 1 : 0);
    if (version == 5) {
      // Page 1 is the one the builder appends for version 5 only, so older index files have no
      // parameters to decode.
      const TTextIndexParams params =
          DecodeOldTextIndexParams(ReadOldParameterPages(files.Index, 1));
      EXPECT_EQ(params.StopWords, std::vector<std::string>{"FOX"});
      EXPECT_TRUE(params.IncludeChars.test('a'));
    }
    const TOldBlobHeader blob = DecodeOldBlobHeader(files.Blob);
    // Up to version 4 the stored value is the byte offset 612, and (612 - 512) / 100 + 1 gives
    // block 2; version 5 stores the 2 itself.
    EXPECT_EQ(OldBlockNumber(version, blob.NextBlock, old_tables::kOldBlockSize), 2);
  }
}

TEST(OldTableFormatTest, DamageGivesEachFilesCorruptionCode) {
  // Version 5 is the one with a parameter page, which the chain and character-set cases need.
  const old_tables::TOldTableFiles files = old_tables::BuildOldTable({.Version = 5});
  // Takes the bytes by value, so each case damages its own copy and the shared files stay intact
  // for the next one.
  const auto with = [](old_tables::Bytes bytes, std::size_t at, std::uint8_t value) {
    bytes[at] = value;
    return bytes;
  };
  const auto cut = [](old_tables::Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
  };
  // Each case changes one stored number. Setting byte 24, the high byte of the field count, to 9
  // gives 4 + 9 * 256 = 2308 fields. A 40 at byte 13 claims 39 slots where three are stored.
  // Offset 250 lies beyond the 70-byte record. Byte 7 of page 1 belongs to the link to the next
  // page, so a 1 there makes the page follow itself. In the page's content, byte 3 is the top byte
  // of the word count, and byte 11 (4 + 4 + 3 for "FOX") starts the first set's length.
  struct Case {
    const char* name;
    std::function<void()> read;
    TErrorCode code;
  } cases[] = {
      {"a version the old readers do not know", [&] { DecodeOldDataFile(with(files.Data, 8, 6)); },
       LEDRA_HEADERCORRUPT},
      {"more fields than the file holds", [&] { DecodeOldDataFile(with(files.Data, 24, 9)); },
       LEDRA_HEADERCORRUPT},
      {"a field past the old record", [&] { DecodeOldDataFile(with(files.Data, 127 + 90, 250)); },
       LEDRA_FILECORRUPT},
      {"more record slots than the file holds",
       [&] { DecodeOldDataFile(with(files.Data, 13, 40)); }, LEDRA_FILECORRUPT},
      {"too many indexes", [&] { DecodeOldIndexFile(5, with(files.Index, 13, 31)); },
       LEDRA_INDEXCORRUPT},
      {"a chain that loops", [&] { ReadOldParameterPages(with(files.Index, 4096 + 7, 1), 1); },
       LEDRA_INDEXCORRUPT},
      {"a set of the wrong length",
       [&] { DecodeOldTextIndexParams({with(ReadOldParameterPages(files.Index, 1)[0], 11, 31)}); },
       LEDRA_INDEXCORRUPT},
      {"a chain past the file", [&] { ReadOldParameterPages(files.Index, 2); }, LEDRA_INDEXCORRUPT},
      {"a negative stop-word count",
       [&] { DecodeOldTextIndexParams({with(ReadOldParameterPages(files.Index, 1)[0], 3, 0x80)}); },
       LEDRA_INDEXCORRUPT},
      {"a BLOB header cut short", [&] { DecodeOldBlobHeader(cut(files.Blob, 100)); },
       LEDRA_MEMOCORRUPT},
      {"a block offset inside the header", [&] { OldBlockNumber(3, 100, 100); }, LEDRA_MEMOCORRUPT},
  };
  // The code tells which file is damaged, so a case that fails with another file's code is a
  // mismatch too.
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(OldCodeOf(row.read), row.code);
  }
}

}  // namespace
}  // namespace dbe
