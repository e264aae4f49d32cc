// The backup file's header and file entries byte for byte.
#include "dbengine/core/maintenance/backup_file_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dbe {
namespace backup_file_layout_test {

using Bytes = std::vector<std::uint8_t>;

// Writes the characters alone, with no terminator; the callers push the length byte themselves
// first, so a wrong length in the encoder shows up as a byte difference.
void Append(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

TEST(BackupFileLayoutTest, TheHeaderIsWrittenLittleEndianWithLengthBytes) {
  TBackupHeader header;
  for (std::uint8_t i = 0; i < 16; ++i) header.Signature[i] = i;
  header.DateTime = 46368.5;
  header.Description = "Daily";
  header.TableNames = {"ClipTable", "GroupTable"};

  Bytes expected;
  for (std::uint8_t i = 0; i < 16; ++i) expected.push_back(i);
  for (const std::uint8_t b : {0xF8, 0xA7, 0, 0, 0, 0, 0, 0}) expected.push_back(b);  // 43000
  // 46368.5 is the IEEE double 0x40E6A41000000000, stored lowest byte first: four zero bytes, then
  // 10 A4 E6 40.
  for (const std::uint8_t b : {0, 0, 0, 0, 0x10, 0xA4, 0xE6, 0x40}) expected.push_back(b);
  expected.push_back(5);
  Append(expected, "Daily");
  for (const std::uint8_t b : {2, 0, 0, 0}) expected.push_back(b);
  expected.push_back(9);
  Append(expected, "ClipTable");
  expected.push_back(10);
  Append(expected, "GroupTable");
  EXPECT_EQ(EncodeBackupHeader(header), expected);
}

TEST(BackupFileLayoutTest, FileEntriesCarryTheBlobCountOnlyForTheDataFile) {
  Bytes data = {13};
  Append(data, "ClipTable.dat");
  // The count 4 takes four bytes and the size eight: 70000 is 0x11170, hence 70 11 01 and five
  // zeros.
  for (const std::uint8_t b : {4, 0, 0, 0, 0x70, 0x11, 0x01, 0, 0, 0, 0, 0}) data.push_back(b);
  EXPECT_EQ(EncodeBackupFileEntry({"ClipTable.dat", 4, 70000}, true), data);

  Bytes index = {13};
  Append(index, "ClipTable.idx");
  // The count 4 is passed here too, but the false flag drops it, so the size 4096 (0x1000) follows
  // the name directly.
  for (const std::uint8_t b : {0x00, 0x10, 0, 0, 0, 0, 0, 0}) index.push_back(b);
  EXPECT_EQ(EncodeBackupFileEntry({"ClipTable.idx", 4, 4096}, false), index);
}

TEST(BackupFileLayoutTest, LongTextsAreCutTo255Characters) {
  TBackupHeader header;
  header.Description = std::string(300, 'd');
  const Bytes bytes = EncodeBackupHeader(header);
  // One length byte can count no further than 255, so 300 characters shrink to 255; with no table
  // names the header ends at its four-byte count, 292 bytes in all.
  ASSERT_EQ(bytes.size(), 16u + 8 + 8 + 1 + 255 + 4);
  EXPECT_EQ(bytes[32], 255);
}

}  // namespace backup_file_layout_test
}  // namespace dbe
