/*
 * Pins down the fixed-size byte form of an index definition and the default primary index.
 * Descriptors are encoded into an Area, compared with a table of offsets or decoded again, and
 * must come back equal. The longest name, a full set of key fields and a damaged length byte cover
 * the edges.
 */
#include "dbengine/core/format/index_descriptor.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "dbengine/core/format/field_descriptor.h"

namespace dbe {
namespace {

using Area = std::array<std::uint8_t, kIndexDescriptorBytes>;

TEST(IndexDescriptorTest, EncodesGoldenBytes) {
  TIndexDescriptor descriptor;
  descriptor.Name = "ByParentId";
  descriptor.KeySize = 0x0109;
  descriptor.Descending = true;
  descriptor.CaseInsensitive = true;
  descriptor.Compression = kFullCompression;
  descriptor.FieldCount = 2;
  descriptor.DescendingFields[1] = true;
  descriptor.FieldNumbers[0] = 4;
  descriptor.FieldNumbers[1] = kRecordHashFieldNumber;
  descriptor.NoKeyStatistics = true;
  descriptor.RemoveMark = true;
  Area bytes;
  // The filler makes any byte the encoder skips stand out: it must write the whole area, zeros
  // included, and not rely on a cleared buffer.
  bytes.fill(0xEE);
  EncodeIndexDescriptor(descriptor, bytes);

  // The field count is a single byte at 130, followed by 128 one-byte descending flags from 131
  // and 128 two-byte field numbers from 259, low byte first. So flag 1 is at 132, and field number
  // 1, 0xFFFE, is at 261 and 262.
  std::map<std::size_t, std::uint8_t> expected = {
      {0, 10},  {61, 0x09}, {62, 0x01}, {126, 1}, {127, 1}, {128, 0}, {129, 3},  {130, 2},
      {132, 1}, {259, 4},   {260, 0},   {261, 0xFE}, {262, 0xFF}, {515, 1}, {517, 1}};
  const std::string name = "ByParentId";
  for (std::size_t i = 0; i < name.size(); ++i) expected[1 + i] = static_cast<std::uint8_t>(name[i]);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto it = expected.find(i);
    EXPECT_EQ(bytes[i], it == expected.end() ? 0 : it->second) << "offset " << i;
  }
  EXPECT_EQ(DecodeIndexDescriptor(bytes), descriptor);
}

TEST(IndexDescriptorTest, RoundTrips) {
  struct Row {
    const char* name;
    TIndexDescriptor descriptor;
  } rows[] = {
      {"default primary", DefaultPrimaryIndexDescriptor()},
      {"longest name and every field", [] {
         TIndexDescriptor d;
         d.Name = std::string(60, 'Z');
         d.KeySize = 4106;
         d.Unique = true;
         d.Compression = kTrailingCompression;
         // All 128 entries are in use, so the flags and numbers fill their areas to the last byte,
         // and the count must be read back as unsigned.
         d.FieldCount = 128;
         for (std::size_t i = 0; i < kMaxIndexFields; ++i) {
           d.FieldNumbers[i] = static_cast<std::uint16_t>(i + 1);
           d.DescendingFields[i] = i % 3 == 0;
         }
         d.RebuildMark = true;
         return d;
       }()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Area bytes;
    EncodeIndexDescriptor(row.descriptor, bytes);
    EXPECT_EQ(DecodeIndexDescriptor(bytes), row.descriptor);
  }
}

TEST(IndexDescriptorTest, DefaultPrimaryIsUniqueOverRecordId) {
  const TIndexDescriptor primary = DefaultPrimaryIndexDescriptor();
  EXPECT_TRUE(primary.Name.empty());
  EXPECT_TRUE(primary.Unique);
  // The four bytes of the RecordID integer plus one.
  EXPECT_EQ(primary.KeySize, 5);
  EXPECT_EQ(primary.FieldCount, 1);
  EXPECT_EQ(primary.FieldNumbers[0], kRecordIDFieldNumber);
  EXPECT_EQ(primary.FieldNumbers[1], 0);
  EXPECT_EQ(primary.Compression, kNoCompression);
  EXPECT_FALSE(primary.NoKeyStatistics);
}

TEST(IndexDescriptorTest, OverlongNamesAreCutWhenWrittenAndKeptWhenRead) {
  TIndexDescriptor descriptor;
  // The length byte has to be cut along with the text: 70 characters are stored as 60, since the
  // key size follows directly at offset 61.
  descriptor.Name = std::string(70, 'N');
  Area bytes;
  EncodeIndexDescriptor(descriptor, bytes);
  EXPECT_EQ(bytes[0], 60);
  EXPECT_EQ(DecodeIndexDescriptor(bytes).Name, std::string(60, 'N'));

  bytes[0] = 255;  // damaged: reads on into the following fields, never past the entry
  EXPECT_EQ(DecodeIndexDescriptor(bytes).Name.size(), 255u);
}

}  // namespace
}  // namespace dbe
