/*
 * Checks table file headers in memory, without a file on disk: creating them, encoding them to
 * bytes, decoding those bytes again, and keeping the counters and the free-slot head. Some tests
 * build a file image with CreateDataFile, then compare it with golden bytes or feed it, whole or
 * damaged, to a second header. That second header goes through DecodeHeader, CheckOpened and
 * DecodeDefinitions in this order, the definitions starting at byte 512. The tests of limits,
 * counters and free slots start from CreateNew and change the state directly.
 */
#include "dbengine/core/format/data_file_header.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>

#include "dbengine/core/format/blob_file_header.h"
#include "dbengine/core/values/field_data_type.h"
#include "table_fixtures.h"

namespace dbe {
namespace {

using namespace table_fixtures;

TMD5Digest Signature() { return MD5DigestString("QVN Engine"); }

std::vector<std::uint8_t> CreateDataFile(TDataFileHeader& file,
                                         const std::vector<TFieldDescriptor>& fields) {
  return PureDataFileBytes(file, fields, Signature());
}

TEST(DataFileHeaderTest, OneFieldTableGoldenBytes) {
  const std::vector<TFieldDescriptor> fields = OneFieldTableFields();
  TDataFileHeader file;
  const std::vector<std::uint8_t> bytes = CreateDataFile(file, fields);
  // One field takes the 512 header bytes and one 768-byte definition, 1280 in all.
  ASSERT_EQ(bytes.size(), 512u + 768u);
  ExpectGoldenBytes(bytes, OneFieldTableGoldenBytes(Signature()));
  EXPECT_EQ(file.Verify(static_cast<std::int64_t>(bytes.size())), LEDRA_NONE);
  EXPECT_DOUBLE_EQ(file.LastUpdate(), kNoon20261212);
}

TEST(DataFileHeaderTest, ClipTableCreation) {
  const std::vector<TFieldDescriptor> fields = ClipTableFields();
  TDataFileHeader file;
  const std::vector<std::uint8_t> bytes = CreateDataFile(file, fields);
  ExpectClipTableBytes(bytes);

  // A second header knows only what the bytes carry, so a property lost in encoding shows up as a
  // difference here.
  TDataFileHeader reopened;
  reopened.DecodeHeader(bytes);
  EXPECT_EQ(reopened.CheckOpened(Signature(), Signature()), LEDRA_NONE);
  reopened.DecodeDefinitions(std::span(bytes).subspan(512));
  EXPECT_EQ(reopened.Fields(), fields);
  EXPECT_EQ(reopened.Verify(static_cast<std::int64_t>(bytes.size())), LEDRA_NONE);
  EXPECT_EQ(reopened.GetFieldNumber("cliptext"), 14);
  // Read as a signed 16-bit number, 0xFFFE is -2, the form GetFieldDescriptor takes below; 0
  // stands for a name that is not found.
  EXPECT_EQ(reopened.GetFieldNumber("RECORDHASH"), 0xFFFE);
  EXPECT_EQ(reopened.GetFieldNumber("Missing"), 0);
  ASSERT_NE(reopened.FindFieldByName("recordid"), nullptr);
  EXPECT_EQ(reopened.FindFieldByName("recordid")->Offset, 5);
  EXPECT_EQ(reopened.FindFieldDescriptor(20)->Position, 20);
  EXPECT_EQ(reopened.GetFieldDescriptor(-2)->PhysicalSize, 16);
  EXPECT_EQ(reopened.GetFieldDescriptor(35), nullptr);
}

TEST(DataFileHeaderTest, BlobFileCreationGoldenBytes) {
  TBlobHeader header;
  header.Common = NewCommonHeader(Signature());
  header.HeaderChanged = true;
  ++header.Common.ChangeCount;  // the forced write
  std::array<std::uint8_t, kTableFileHeaderSize> bytes{};
  EncodeBlobHeader(header, bytes);
  ExpectGoldenBytes(bytes, NewBlobFileGoldenBytes(Signature()));
}

TEST(DataFileHeaderTest, OpeningChecks) {
  const std::vector<TFieldDescriptor> fields = OneFieldTableFields();
  TDataFileHeader file;
  const std::vector<std::uint8_t> sound = CreateDataFile(file, fields);
  const TMD5Digest fallback = MD5DigestString("other installation");
  // Each row overwrites one byte of a sound image. The field count is little-endian with its low
  // byte at 47, so 0x04 at 48 over a count of one makes 0x0401, which is 1025.
  struct Row {
    const char* name;
    std::size_t offset;
    std::uint8_t value;
    TErrorCode expected;
  } rows[] = {
      {"sound", 0, 1, LEDRA_NONE},
      {"older format", 8, 5, LEDRA_OLDVERSION},
      {"newer format", 8, 7, LEDRA_BADSIGNATURE},
      {"foreign signature", 12, 0x5A, LEDRA_BADSIGNATURE},
      {"1025 fields", 48, 0x04, LEDRA_HEADERCORRUPT},  // 0x0401
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::uint8_t> bytes = sound;
    bytes[row.offset] = row.value;
    TDataFileHeader opened;
    opened.DecodeHeader(bytes);
    EXPECT_EQ(opened.CheckOpened(Signature(), fallback), row.expected);
  }
  TDataFileHeader opened;
  opened.DecodeHeader(sound);
  // Either of the two signatures is enough: here the file's own one matches the second argument.
  EXPECT_EQ(opened.CheckOpened(fallback, Signature()), LEDRA_NONE) << "the default signature";
  // The single definition needs 768 bytes; one byte less throws instead of reading past the span.
  EXPECT_THROW(opened.DecodeDefinitions(std::span(sound).subspan(512, 767)), std::out_of_range);
}

TEST(DataFileHeaderTest, DefinitionLimits) {
  TDataFileHeader file;
  file.CreateNew(Signature());
  std::vector<TFieldDescriptor> blobs(128, Field("B", classlib::ftBlob, 0));
  EXPECT_EQ(file.SetFieldDescriptors(blobs), LEDRA_NONE);
  EXPECT_EQ(file.Header().BlobFieldCount, 128);
  blobs.push_back(Field("B", classlib::ftBlob, 0));
  EXPECT_EQ(file.SetFieldDescriptors(blobs), LEDRA_BLOBLIMIT);
  EXPECT_EQ(file.Header().FieldCount, 128) << "a refused set changes nothing";
  // 128 strings of 512 characters come to at least 65536 bytes, so the record size refuses them
  // although 128 fields were accepted above.
  std::vector<TFieldDescriptor> wide(128, Field("S", classlib::ftString, 512));
  EXPECT_EQ(file.SetFieldDescriptors(wide), LEDRA_RECTOOBIG);
}

TEST(DataFileHeaderTest, CountersWrapAndMarkChangesOnlyWhenTheyDiffer) {
  TDataFileHeader file;
  file.CreateNew(Signature());
  file.ClearHeaderChanged();
  // The count is 0 already, so storing 0 again must leave the change mark off.
  file.SetRecordCount(0);
  EXPECT_FALSE(file.HeaderChanged());
  file.IncRecordCount();
  EXPECT_TRUE(file.HeaderChanged());
  EXPECT_EQ(file.RecordCount(), 1);
  // A damaged count at either end of the range does not overflow.
  file.SetRecordCount(std::numeric_limits<std::int32_t>::max());
  file.IncRecordCount();
  EXPECT_EQ(file.RecordCount(), std::numeric_limits<std::int32_t>::max());
  file.SetRecordCount(std::numeric_limits<std::int32_t>::min());
  file.DecRecordCount();
  EXPECT_EQ(file.RecordCount(), std::numeric_limits<std::int32_t>::min());
  // Record IDs wrap to 1 after the largest value, unlike the record count above, which stays at
  // its limit.
  file.SetLastRecordID(std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(file.AdvanceRecordID(), 1);
  EXPECT_EQ(file.AdvanceRecordID(), 2);
  for (int i = 0; i < 3; ++i) file.AdvanceBlobRevision();
  EXPECT_EQ(file.Header().BlobRevision, 3);
  const std::uint32_t count = file.ChangeCount();
  file.MarkHeaderChanged();
  EXPECT_EQ(file.ChangeCount(), count + 1);
}

TEST(DataFileHeaderTest, FreeRecordChainHeadAndEmpty) {
  TDataFileHeader file;
  file.CreateNew(Signature());
  // With no chain the answer is the slot after the last counted one, so two counted slots give 3;
  // a chain head, such as 2 below, comes before that.
  EXPECT_EQ(file.GetFreeRecord(), 1) << "a new slot at the end of an empty file";
  file.CountNewRecord();
  file.CountNewRecord();
  EXPECT_EQ(file.GetFreeRecord(), 3);
  file.SetFreeRecord(2);
  EXPECT_EQ(file.GetFreeRecord(), 2);
  file.SetLastAutoInc(7);
  file.Empty();
  EXPECT_EQ(file.GetFreeRecord(), 1);
  EXPECT_EQ(file.LastAutoInc(), 0);
  EXPECT_EQ(file.ChangeCount(), 0u);
}

}  // namespace
}  // namespace dbe
