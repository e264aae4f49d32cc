/*
 * Checks the byte layout of a table file header by encoding a filled-in TDataHeader and comparing
 * the result offset by offset. SampleHeader supplies the values for both the layout test and the
 * round trip, and each test sets HeaderChanged itself. The remaining tests cover a description
 * longer than its area and a buffer too short to hold a header.
 */
#include "dbengine/core/format/data_header.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace dbe {
namespace {

TDataHeader SampleHeader() {
  TDataHeader header;
  header.Common.ChangeCount = 0x11;
  header.Common.Format = 6;
  header.Common.Signature.fill(0xAB);
  header.FirstFreeRecord = 0x22;
  header.NextRecord = 0x33;
  header.LastRecordID = 0x44;
  header.LastAutoInc = -1;
  header.RecordCount = 0x55;
  header.RecordSize = 0x0128;
  // The two bytes differ so that a swapped order shows: 0x0203 must be stored as 03 at offset 47
  // and 02 at 48.
  header.FieldCount = 0x0203;
  header.BlobFieldCount = 0x0080;
  header.BlobBlockSize = 0x0200;
  header.BlobRevision = 0x66;
  header.IndexPageSize = 0x1000;
  header.LastUpdate = 46368.5 - kLastUpdateBias;  // 2026-12-12 12:00
  header.Description = "Clips";
  header.Encrypted = true;
  header.PasswordCheck.fill(0xCD);
  header.LocaleId = 0x0409;
  header.UserMajorVersion = 0x0708;
  header.UserMinorVersion = 0x090A;
  return header;
}

TEST(DataHeaderTest, EncodesGoldenBytes) {
  std::array<std::uint8_t, kTableFileHeaderSize> bytes;
  // Prefilled with a nonzero value so that a byte the encoder skips fails the comparison with 0.
  bytes.fill(0xEE);
  TDataHeader header = SampleHeader();
  header.HeaderChanged = true;
  EncodeDataHeader(header, bytes);

  std::map<std::size_t, std::uint8_t> expected = {
      {0, 0x11},  {8, 6},      {25, 0x22},  {29, 0x33}, {33, 0x44}, {37, 0xFF}, {38, 0xFF},
      {39, 0xFF}, {40, 0xFF},  {41, 0x55},  {45, 0x28}, {46, 0x01}, {47, 0x03}, {48, 0x02},
      {49, 0x80}, {52, 0x02},  {55, 0x66},  {60, 0x10}, {71, 5},    {72, 'C'},  {73, 'l'},
      {74, 'i'},  {75, 'p'},   {76, 's'},   {172, 1},   {189, 0x09}, {190, 0x04},
      {193, 0x08}, {194, 0x07}, {195, 0x0A}, {196, 0x09}, {197, 1}};
  // -647225.5 as a little-endian IEEE double: 0xC123C07300000000.
  const std::uint8_t last_update[8] = {0, 0, 0, 0, 0x73, 0xC0, 0x23, 0xC1};
  for (std::size_t i = 0; i < 8; ++i) expected[63 + i] = last_update[i];
  for (std::size_t i = 9; i < 25; ++i) expected[i] = 0xAB;
  for (std::size_t i = 173; i < 189; ++i) expected[i] = 0xCD;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto it = expected.find(i);
    // An offset absent from the map must be 0, such as 51, the low byte of BlobBlockSize 0x0200.
    EXPECT_EQ(bytes[i], it == expected.end() ? 0 : it->second) << "offset " << i;
  }
}

TEST(DataHeaderTest, RoundTripsAndIgnoresTheStoredChangedFlag) {
  std::array<std::uint8_t, kTableFileHeaderSize> bytes{};
  TDataHeader header = SampleHeader();
  header.HeaderChanged = true;
  EncodeDataHeader(header, bytes);
  // The flag was encoded as set, yet the decoded header must equal one with it cleared.
  header.HeaderChanged = false;
  EXPECT_EQ(DecodeDataHeader(bytes), header);
}

TEST(DataHeaderTest, DescriptionStaysWithinItsArea) {
  std::array<std::uint8_t, kTableFileHeaderSize> bytes{};
  TDataHeader header;
  // The text area spans offsets 72 to 171, so 130 uncut characters would run to 201, over the
  // encrypted flag at 172.
  header.Description = std::string(130, 'd');
  EncodeDataHeader(header, bytes);
  EXPECT_EQ(bytes[71], 100);
  EXPECT_EQ(bytes[172], 0) << "the encrypted flag is not overwritten";
  // A stored length above 100 must be cut to 100 when decoding, not read past the area.
  bytes[71] = 250;
  EXPECT_EQ(DecodeDataHeader(bytes).Description, std::string(100, 'd'));
}

TEST(DataHeaderTest, ShortAreaThrows) {
  std::array<std::uint8_t, kTableFileHeaderSize - 1> bytes{};
  EXPECT_THROW(DecodeDataHeader(bytes), std::out_of_range);
  EXPECT_THROW(EncodeDataHeader(TDataHeader{}, bytes), std::out_of_range);
}

}  // namespace
}  // namespace dbe
