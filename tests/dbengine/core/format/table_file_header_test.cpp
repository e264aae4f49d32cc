/*
 * Checks the 25 bytes common to table file headers and the code that opening derives from them.
 * They are a little-endian change counter, four bytes that are zero in a new header, a format byte
 * and a 16-byte signature. The check looks at the format first and at the signature after it.
 */
#include "dbengine/core/format/table_file_header.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace dbe {
namespace {

// Makes recognisable digests of consecutive bytes: Digest(0x10) is 0x10 to 0x1F.
TMD5Digest Digest(std::uint8_t first) {
  TMD5Digest digest{};
  for (std::size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<std::uint8_t>(first + i);
  return digest;
}

TEST(TableFileHeaderTest, EncodesGoldenBytes) {
  std::array<std::uint8_t, kTableFileHeaderSize> header;
  header.fill(0xEE);
  TCommonHeader common = NewCommonHeader(Digest(0x10));
  common.ChangeCount = 0x01020304;
  EncodeCommonHeader(common, header);

  const std::array<std::uint8_t, 25> expected = {
      0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0, 6,  0x10, 0x11, 0x12, 0x13,
      0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), header.begin()));
  EXPECT_EQ(header[25], 0xEE) << "bytes past the common part are the caller's";
  EXPECT_EQ(DecodeCommonHeader(header), common);
}

TEST(TableFileHeaderTest, ShortAreaThrows) {
  // One byte less than the 25 needed; both directions must throw instead of running over the end.
  std::array<std::uint8_t, 24> small{};
  EXPECT_THROW(DecodeCommonHeader(small), std::out_of_range);
  EXPECT_THROW(EncodeCommonHeader(TCommonHeader{}, small), std::out_of_range);
}

TEST(TableFileHeaderTest, CheckGivesTheOpeningCodes) {
  const TMD5Digest engine = Digest(1);
  const TMD5Digest fallback = Digest(100);
  // Either signature is accepted with format 6. A lower format reports an old version even with a
  // foreign digest, while a higher one counts as a bad signature even with the right digest.
  struct Row {
    std::string name;
    std::uint8_t format;
    TMD5Digest signature;
    TErrorCode expected;
  } rows[] = {
      {"current", 6, engine, LEDRA_NONE},
      {"default signature", 6, fallback, LEDRA_NONE},
      {"older format", 5, engine, LEDRA_OLDVERSION},
      {"format zero", 0, engine, LEDRA_OLDVERSION},
      {"newer format", 7, engine, LEDRA_BADSIGNATURE},
      {"foreign digest", 6, Digest(50), LEDRA_BADSIGNATURE},
      {"older format wins over digest", 5, Digest(50), LEDRA_OLDVERSION},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TCommonHeader common;
    common.Format = row.format;
    common.Signature = row.signature;
    EXPECT_EQ(CheckCommonHeader(common, engine, fallback), row.expected);
  }
}

}  // namespace
}  // namespace dbe
