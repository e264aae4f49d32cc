/*
 * Checks decimal parsing and number formatting against fixed results: parsing skips leading
 * blanks, takes one sign, stops at the first non-digit and clamps to the 32-bit range.
 */
#include "util/kv_convert.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(KvStrToInt, ReadsAsAtolDoes) {
  const struct {
    const char* text;
    // The minimum is written as -2147483647 - 1 because 2147483648 alone does not fit a 32-bit
    // int.
    std::int32_t expected;
  } cases[] = {
      {"42", 42},
      {"  \t-17abc", -17},
      {"+8", 8},
      {"abc", 0},
      {"", 0},
      {"- 5", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"99999999999999999999", 2147483647},
      {"-99999999999999999999", -2147483647 - 1},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(KV_StrToInt(row.text), row.expected);
    EXPECT_EQ(KV_StrToLong(row.text), row.expected);
  }
  EXPECT_EQ(KV_StrToInt(nullptr), 0);
}

TEST(KvNumberToText, Forms) {
  EXPECT_EQ(KV_IntToStr(-12), "-12");
  EXPECT_EQ(KV_ULongToStr(4294967295u), "4294967295");
  EXPECT_EQ(KV_IntToZeroPadded(7, 3), "007");
  EXPECT_EQ(KV_IntToZeroPadded(7, 0), "7");
  EXPECT_EQ(KV_IntToZeroPadded(12345, 4), "12345");
  // The width counts the sign, so -7 in width 4 gets only two zeros.
  EXPECT_EQ(KV_IntToZeroPadded(-7, 4), "-007");
  EXPECT_EQ(KV_IntToZeroPadded(7, -3), "7");
  // A width of 1000 is cut to 79 characters rather than honoured.
  EXPECT_EQ(KV_IntToZeroPadded(7, 1000).size(), 79u);
  EXPECT_EQ(KV_ULongToHex8(0xBEEFu), "0000BEEF");
  EXPECT_EQ(KV_ULongToHex8(0xFFFFFFFFu), "FFFFFFFF");
  EXPECT_EQ(KV_ULongToHex4(0xabu), "00AB");
  EXPECT_EQ(KV_ULongToHex4(0x12345u), "12345");
}

}  // namespace
