/*
 * Pins the byte layout of the BLOB file header and of the block header, and the bounds of the
 * checks on free-block numbers and block sizes. The two encoding tests fill their buffer with 0xEE
 * first, so that a byte the encoder leaves alone shows, and then decode the same bytes back into
 * the struct.
 */
#include "dbengine/core/format/blob_file_header.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace dbe {
namespace {

TEST(BlobFileHeaderTest, EncodesGoldenHeader) {
  std::array<std::uint8_t, kTableFileHeaderSize> bytes;
  bytes.fill(0xEE);
  TBlobHeader header;
  header.Common = NewCommonHeader(TMD5Digest{});
  header.Common.ChangeCount = 2;
  header.FirstFreeBlock = 0x0304;
  header.NextBlock = 5;
  header.HeaderChanged = true;
  EncodeBlobHeader(header, bytes);
  // Offsets not listed must be 0, so the encoder has to overwrite the whole 0xEE fill. Numbers are
  // little-endian: 0x0304 puts 04 at 25 and 03 at 26.
  const std::map<std::size_t, std::uint8_t> expected = {
      {0, 2}, {8, 6}, {25, 0x04}, {26, 0x03}, {29, 5}, {33, 1}};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto it = expected.find(i);
    EXPECT_EQ(bytes[i], it == expected.end() ? 0 : it->second) << "offset " << i;
  }
  header.HeaderChanged = false;  // readers ignore the stored flag
  EXPECT_EQ(DecodeBlobHeader(bytes), header);
}

TEST(BlobFileHeaderTest, EncodesGoldenBlockHeader) {
  std::array<std::uint8_t, 20> bytes;
  bytes.fill(0xEE);
  const TBlockHeader block{1, 3, 494, 0x01020304, 1000};
  EncodeBlockHeader(block, bytes);
  // The used count 494 is 0x01EE, so the 0xEE at offset 8 is data. The last two bytes are fill:
  // the header ends after 18.
  const std::array<std::uint8_t, 20> expected = {1, 0, 0, 0, 3, 0, 0, 0, 0xEE, 0x01,
                                                 4, 3, 2, 1, 0xE8, 0x03, 0, 0, 0xEE, 0xEE};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(DecodeBlockHeader(bytes), block);
  // One byte short of a block header.
  EXPECT_THROW(DecodeBlockHeader(std::span(bytes).first(17)), std::out_of_range);
}

TEST(BlobFileHeaderTest, FreeBlockValidity) {
  struct Row {
    const char* name;
    std::int32_t block;
    std::int32_t count;
    bool valid;
  } rows[] = {
      {"zero without blocks", 0, 0, true}, {"one without blocks", 1, 0, false},
      {"zero always", 0, 4, true},         {"last block", 4, 4, true},
      {"past the last", 5, 4, false},      {"negative", -1, 4, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(IsValidFreeBlock(row.block, row.count), row.valid);
  }
}

TEST(BlobFileHeaderTest, BlockSizeValidity) {
  EXPECT_TRUE(IsValidBlobBlockSize(64));
  EXPECT_TRUE(IsValidBlobBlockSize(512));
  EXPECT_TRUE(IsValidBlobBlockSize(65536));
  EXPECT_FALSE(IsValidBlobBlockSize(56));
  EXPECT_FALSE(IsValidBlobBlockSize(0));
  EXPECT_FALSE(IsValidBlobBlockSize(-512));
  EXPECT_FALSE(IsValidBlobBlockSize(65544));
  // Within the bounds, but not a multiple of 8.
  EXPECT_FALSE(IsValidBlobBlockSize(100));
}

}  // namespace
}  // namespace dbe
