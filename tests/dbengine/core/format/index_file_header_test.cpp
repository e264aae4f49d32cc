/*
 * Pins the index header's byte layout in both directions: a filled header must encode to known
 * bytes at known offsets and decode back to an equal header. Two smaller tests cover a stored key
 * order of zero and an area one byte too short, which encoding and decoding both refuse.
 */
#include "dbengine/core/format/index_file_header.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace dbe {
namespace {

TEST(IndexFileHeaderTest, EncodesGoldenHeader) {
  std::array<std::uint8_t, kTableFileHeaderSize> bytes;
  // A non-zero fill exposes any offset the encoder leaves unwritten, since the loop below expects
  // 0 wherever the map has no entry.
  bytes.fill(0xEE);
  TIndexHeader header;
  header.Common = NewCommonHeader(TMD5Digest{});
  header.Common.ChangeCount = 3;
  header.FirstFreePage = 0x0102;
  header.NextPage = 9;
  header.IndexCount = 30;
  header.RootPages[0] = 4;
  // The last of 32 four-byte roots: 34 + 31 * 4 = 158, where -2 is stored low byte first as FE FF
  // FF FF.
  header.RootPages[31] = -2;
  header.DataRootPages[31] = 0x01020304;
  header.HeaderChanged = true;
  EncodeIndexHeader(header, bytes);
  const std::map<std::size_t, std::uint8_t> expected = {
      {0, 3},     {8, 6},     {25, 0x02}, {26, 0x01}, {29, 9},    {33, 30},
      {34, 4},    {158, 0xFE}, {159, 0xFF}, {160, 0xFF}, {161, 0xFF},
      {286, 0x04}, {287, 0x03}, {288, 0x02}, {289, 0x01}, {290, 1},    {291, 1}};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto it = expected.find(i);
    EXPECT_EQ(bytes[i], it == expected.end() ? 0 : it->second) << "offset " << i;
  }
  header.HeaderChanged = false;  // readers ignore the stored flag
  EXPECT_EQ(DecodeIndexHeader(bytes), header);
}

// A file written before keys were marked with their text order holds 0 there.
TEST(IndexFileHeaderTest, KeyOrderOfAnOlderFileReadsAsZero) {
  std::array<std::uint8_t, kTableFileHeaderSize> bytes{};
  EncodeIndexHeader(TIndexHeader{}, bytes);
  EXPECT_EQ(bytes[291], kCurrentKeyOrder);
  bytes[291] = 0;
  EXPECT_EQ(DecodeIndexHeader(bytes).KeyOrder, 0);
}

TEST(IndexFileHeaderTest, ShortAreasAreRefused) {
  std::array<std::uint8_t, kTableFileHeaderSize - 1> bytes{};
  EXPECT_THROW(DecodeIndexHeader(bytes), std::out_of_range);
  EXPECT_THROW(EncodeIndexHeader(TIndexHeader{}, bytes), std::out_of_range);
}

}  // namespace
}  // namespace dbe
