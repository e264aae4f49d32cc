/*
 * Checks the counting of set bits in runs of 32-bit words, and the record bitmap's own count.
 * CountSetBits and CountSetBitsPortable must both agree with a plain loop over every bit, on
 * hand-picked words and on random ones. The bitmap's count is compared with a scan of its records.
 */
#include "dbengine/core/base/word_bit_count.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "dbengine/core/base/data_bitmap.h"

namespace dbe {
namespace {

// Bit by bit: the count every faster form must agree with.
std::int64_t CountBitByBit(const std::vector<std::uint32_t>& words) {
  std::int64_t set = 0;
  for (const std::uint32_t word : words) {
    for (int bit = 0; bit < 32; ++bit) set += (word >> bit) & 1U;
  }
  return set;
}

std::vector<std::uint32_t> RandomWords(std::size_t count, std::uint32_t seed, bool sparse) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> words(count);
  for (std::uint32_t& word : words) {
    word = static_cast<std::uint32_t>(random());
    // Clears about three words in four, so that runs of empty words lie between the filled ones.
    // The second draw is made only for sparse data.
    if (sparse && random() % 4 != 0) word = 0;
  }
  return words;
}

struct WordRunCase {
  std::string name;
  std::vector<std::uint32_t> words;
};

TEST(WordBitCount, AgreesWithABitByBitCount) {
  const std::vector<WordRunCase> cases = {
      {"no words", {}},
      {"one empty word", {0}},
      {"one full word", {0xFFFFFFFFU}},
      {"odd count, high bits", {0x80000000U, 0x80000001U, 0xC0000000U}},
      {"even count, alternating", {0xAAAAAAAAU, 0x55555555U, 0, 0xFFFFFFFFU}},
      {"runs of empty words", {0, 0, 0, 1, 0, 0, 0x10000U, 0}},
      {"dense random, odd", RandomWords(1001, 7, false)},
      {"sparse random, even", RandomWords(3126, 11, true)},
  };
  for (const WordRunCase& row : cases) {
    SCOPED_TRACE(row.name);
    const std::int64_t expected = CountBitByBit(row.words);
    EXPECT_EQ(CountSetBits(row.words), expected);
    EXPECT_EQ(CountSetBitsPortable(row.words), expected);
  }
}

TEST(WordBitCount, BitmapCountMatchesAScanOfItsRecords) {
  std::mt19937 random(3);
  // The sizes lie on either side of a 32-bit boundary, and others end partway through a word.
  for (const std::int32_t count : {1, 31, 32, 33, 95, 1000, 100001}) {
    SCOPED_TRACE(count);
    TDataBitmap bitmap;
    bitmap.SetBitCount(count);
    // Records are numbered from 1, so the last valid one is count itself.
    for (std::int32_t n = 1; n <= count; ++n) {
      if (random() % 3 == 0) bitmap.Include(n);
    }
    std::int32_t scanned = 0;
    for (std::int32_t n = 1; n <= count; ++n) scanned += bitmap.IsSet(n) ? 1 : 0;
    EXPECT_EQ(bitmap.CountSet(), scanned);
    bitmap.SetAll();
    // With every record set the result must be exactly count: for 33 records, spare bits behind
    // the last record must not be counted.
    EXPECT_EQ(bitmap.CountSet(), count);
  }
}

}  // namespace
}  // namespace dbe
