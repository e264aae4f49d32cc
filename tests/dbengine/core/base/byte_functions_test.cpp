/*
 * Exercises the low-level byte and integer helpers with literal inputs whose results can be worked
 * out by hand. Many of the cases sit at a limit, such as a missing buffer, the smallest 32-bit
 * integer, a multiple of zero or a run longer than the helpers report. The tests share no state,
 * but those that change a buffer do so step by step, so their later expectations depend on the
 * earlier calls.
 */
#include "dbengine/core/base/byte_functions.h"

#include <gtest/gtest.h>

#include <limits>

namespace dbe {
namespace {

TEST(ByteFunctions, CompareBytes) {
  const std::uint8_t a[] = {1, 2, 200};
  const std::uint8_t b[] = {1, 2, 100};
  EXPECT_EQ(CompareBytes(a, b, 0, false), 0);
  EXPECT_EQ(CompareBytes(a, b, 2, false), 0);
  EXPECT_EQ(CompareBytes(a, b, 3, false), 1);
  EXPECT_EQ(CompareBytes(b, a, 3, false), -1);
  // With the flag set, the same 200 against 100 orders the other way round.
  EXPECT_EQ(CompareBytes(a, b, 3, true), -1);
  // A missing buffer sorts above a present one, whichever side it is on.
  EXPECT_EQ(CompareBytes(nullptr, b, 3, false), 1);
  EXPECT_EQ(CompareBytes(a, nullptr, 3, false), -1);
}

TEST(ByteFunctions, MinimaMaximaAndNegation) {
  EXPECT_EQ(MaxInteger(-3, 2), 2);
  EXPECT_EQ(MinLargeInt(-3, 2), -3);
  EXPECT_EQ(MaxWord(65535, 1), 65535);
  EXPECT_EQ(MinSmallInt(-32768, 5), -32768);
  EXPECT_EQ(MaxByte(255, 7), 255);
  EXPECT_EQ(MaxExtended(1.5L, -2.0L), 1.5L);
  EXPECT_EQ(NegateInteger(5), -5);
  // +2147483648 does not fit in 32 bits, so the smallest value negates to itself.
  EXPECT_EQ(NegateInteger(std::numeric_limits<std::int32_t>::min()),
            std::numeric_limits<std::int32_t>::min());
}

TEST(ByteFunctions, RoundUpToMultiple) {
  EXPECT_EQ(RoundUpToMultiple(16, 8), 16);
  EXPECT_EQ(RoundUpToMultiple(17, 8), 24);
  EXPECT_EQ(RoundUpToMultiple(0, 8), 0);
  // Rounding goes towards positive infinity, so -5 gives -4, not -8.
  EXPECT_EQ(RoundUpToMultiple(-5, 4), -4);
  EXPECT_EQ(RoundUpToMultiple(5, 0), 5);
}

TEST(ByteFunctions, ResizeBufferGrowsZeroFilledAndShrinksOnlyWhenAsked) {
  std::vector<std::uint8_t> buffer;
  ResizeBuffer(4, buffer, false);
  EXPECT_EQ(buffer, (std::vector<std::uint8_t>{0, 0, 0, 0}));
  buffer[3] = 9;
  ResizeBuffer(6, buffer, false);
  EXPECT_EQ(buffer, (std::vector<std::uint8_t>{0, 0, 0, 9, 0, 0}));
  ResizeBuffer(2, buffer, false);
  EXPECT_EQ(buffer.size(), 6u);
  ResizeBuffer(2, buffer, true);
  EXPECT_EQ(buffer.size(), 2u);
  // Size zero empties the buffer even without the shrink flag.
  ResizeBuffer(0, buffer, false);
  EXPECT_TRUE(buffer.empty());
}

TEST(ByteFunctions, RunLengthsAreCappedAt254) {
  std::vector<std::uint8_t> a(300, 7);
  std::vector<std::uint8_t> b(300, 7);
  EXPECT_EQ(CommonPrefixLength(a.data(), b.data(), 300), 254);
  b[3] = 8;
  EXPECT_EQ(CommonPrefixLength(a.data(), b.data(), 300), 3);
  EXPECT_EQ(CommonPrefixLength(a.data(), b.data(), 2), 2);

  std::vector<std::uint8_t> key(300, 0);
  key[0] = 1;
  // The pointer is one past the end and the count runs backwards: 299 zeros, reported as 254.
  EXPECT_EQ(CountTrailingZeros(key.data() + 300, 300), 254);
  const std::uint8_t short_key[] = {5, 0, 0};
  EXPECT_EQ(CountTrailingZeros(short_key + 3, 3), 2);
  EXPECT_EQ(CountTrailingZeros(short_key + 3, 1), 1);
}

TEST(ByteFunctions, ZeroFillStopsAt255) {
  std::vector<std::uint8_t> buffer(300, 1);
  ZeroFill(buffer.data(), 300);
  EXPECT_EQ(buffer[254], 0);
  EXPECT_EQ(buffer[255], 1);
}

TEST(ByteFunctions, ScrambleIsItsOwnInverse) {
  std::uint8_t data[] = {0x00, 0x00, 0xFF, 0x41};
  ScrambleBytes(data, 4, 0x10, 0x01);
  // Keys: (10,01) (11,00) (12,FF) (13,FE).
  EXPECT_EQ(data[0], 0x11);
  // The first key counts up and the second down, wrapping from 00 to FF.
  EXPECT_EQ(data[1], 0x11);
  EXPECT_EQ(data[2], 0xFF ^ 0x12 ^ 0xFF);
  EXPECT_EQ(data[3], 0x41 ^ 0x13 ^ 0xFE);
  ScrambleBytes(data, 4, 0x10, 0x01);
  EXPECT_EQ(data[0], 0x00);
  EXPECT_EQ(data[3], 0x41);
  ScrambleBytes(data, 0, 0x10, 0x01);
  EXPECT_EQ(data[3], 0x41);
}

}  // namespace
}  // namespace dbe
