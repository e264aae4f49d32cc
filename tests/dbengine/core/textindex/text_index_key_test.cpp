/*
 * Fixes the byte layout of text index keys and of the ranges built from them. A key is a byte of
 * 1, the field number high byte first, the upper-cased word padded with zeros, then the RecordID.
 * The exact range is compared with MakeTextIndexKey results, so it leans on the layout the first
 * test spells out.
 */
#include "dbengine/core/textindex/text_index_key.h"

#include <gtest/gtest.h>

#include <string>

namespace dbe {
namespace {

TEST(TextIndexKeyTest, KeyBytesAreFieldWordAndRecordID) {
  const TTextIndexKey key = MakeTextIndexKey(0x0102, "caf\xE9", 5, 0);
  TTextIndexKey expected{};
  expected[0] = 1;
  expected[1] = 0x01;
  expected[2] = 0x02;
  expected[3] = 'C';
  expected[4] = 'A';
  expected[5] = 'F';
  expected[6] = static_cast<std::uint8_t>('\xC9');  // the code page's own upper case
  expected[64] = 0x80;                              // RecordID 5, big-endian, top bit inverted
  expected[67] = 0x05;
  EXPECT_EQ(key, expected);
}

TEST(TextIndexKeyTest, LongWordsKeepSixtyOneCharacters) {
  const TTextIndexKey key = MakeTextIndexKey(1, std::string(70, 'w'), -1, 0);
  // The word has bytes 3 to 63, so 9 of the 70 letters are dropped.
  EXPECT_EQ(std::string(key.begin() + 3, key.begin() + 64), std::string(61, 'W'));
  EXPECT_EQ(key[64], 0x7F);  // -1 sorts below every positive RecordID
  EXPECT_EQ(key[67], 0xFF);
}

TEST(TextIndexKeyTest, RangesSpanEveryRecordOfTheWordOrPrefix) {
  const TTextKeyRange exact = MakeTextKeyRange(3, "ab", false, 0);
  EXPECT_EQ(exact.Low, MakeTextIndexKey(3, "AB", std::int32_t{-2147483647 - 1}, 0));
  EXPECT_EQ(exact.High, MakeTextIndexKey(3, "AB", 2147483647, 0));

  const TTextKeyRange prefix = MakeTextKeyRange(3, "ab", true, 0);
  // Bytes 0 to 4 hold the shared start; 0x00 and 0xFF from byte 5 on enclose longer words and all
  // RecordIDs.
  for (std::size_t i = 5; i < kTextKeyBytes; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(prefix.Low[i], 0x00);
    EXPECT_EQ(prefix.High[i], 0xFF);
  }
  EXPECT_EQ(prefix.High[3], 'A');
  EXPECT_EQ(prefix.High[4], 'B');
}

}  // namespace
}  // namespace dbe
