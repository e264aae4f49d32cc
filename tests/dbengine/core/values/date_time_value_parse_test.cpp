/*
 * Checks that a text in a value buffer is replaced in place by its stored binary form: a day
 * number, the milliseconds of the day, or a double of milliseconds. A rejected text is still
 * overwritten, with the form of date-time zero, whereas other data types and a buffer too small
 * for the result keep their bytes.
 */
#include "dbengine/core/values/date_time_value_parse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dbengine/core/values/stored_date_time.h"
#include "dbengine/core/values/value_bytes.h"
#include "dbengine/core/values/value_text.h"

namespace dbe {
namespace date_time_value_parse_test {

std::vector<std::uint8_t> Buffer(const std::string& text) {
  // At least 16 bytes, so that even a short text leaves room for the 8-byte timestamp written over
  // it.
  std::vector<std::uint8_t> buffer(std::max<std::size_t>(text.size() + 1, 16), 0);
  std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
  return buffer;
}

TEST(ParseDateTimeValue, StoresTheEngineForm) {
  auto date = Buffer("2024-02-29");
  ASSERT_TRUE(ParseDateTimeValue(date, kDataTypeDate));
  EXPECT_EQ(ReadInt32LE(date), 738945);  // 0001-01-01 is day 1

  auto time = Buffer("1:02:03.4 PM");
  ASSERT_TRUE(ParseDateTimeValue(time, kDataTypeTime));
  // The digits after the point count as milliseconds, not as a decimal fraction: ".4" adds 4, not
  // 400.
  EXPECT_EQ(ReadInt32LE(time), ((13 * 60 + 2) * 60 + 3) * 1000 + 4);

  auto stamp = Buffer("2024-02-29 00:00:01");
  ASSERT_TRUE(ParseDateTimeValue(stamp, kDataTypeTimestamp));
  EXPECT_EQ(ReadDoubleLE(stamp), 738945.0 * 86400000 + 1000);
}

TEST(ParseDateTimeValue, FailureStoresDateTimeZero) {
  // Date-time zero is 1899-12-30 and not day 0, so the expected number comes from the conversion
  // itself.
  const std::int32_t day_zero = DateToDayNumber(0.0);
  auto date = Buffer("2024-02-30");
  EXPECT_FALSE(ParseDateTimeValue(date, kDataTypeDate));
  EXPECT_EQ(ReadInt32LE(date), day_zero);

  auto time = Buffer("25:99");
  EXPECT_FALSE(ParseDateTimeValue(time, kDataTypeTime));
  EXPECT_EQ(ReadInt32LE(time), 0);

  auto stamp = Buffer("not a stamp");
  EXPECT_FALSE(ParseDateTimeValue(stamp, kDataTypeTimestamp));
  EXPECT_EQ(ReadDoubleLE(stamp), DateTimeToTimestampMs(0.0));
}

TEST(ParseDateTimeValue, OtherTypesAndShortBuffers) {
  auto buffer = Buffer("2024-01-01");
  const auto before = buffer;
  EXPECT_TRUE(ParseDateTimeValue(buffer, kDataTypeString));
  EXPECT_TRUE(ParseDateTimeValue(buffer, kDataTypeInteger));
  EXPECT_EQ(buffer, before);
  // An unterminated text is read to the buffer's end; a buffer that cannot hold the stored
  // form is left alone.
  std::vector<std::uint8_t> short_buffer = {'1', ':', '2'};
  EXPECT_FALSE(ParseDateTimeValue(short_buffer, kDataTypeTime));
  EXPECT_EQ(std::string(ValueText(short_buffer)), "1:2");
}

}  // namespace date_time_value_parse_test
}  // namespace dbe
