/*
 * Pins down the arithmetic of TDateTime, a double with whole days from 1899-12-30 and the time of
 * day as its fraction. Values are encoded, composed and decoded, then taken through TTimeStamp,
 * which keeps a day number and the milliseconds since midnight apart. Impossible input gives false
 * from the Try functions and EConvertError from the others.
 */
#include "platform/classlib/date_time.h"

#include <gtest/gtest.h>

#include "platform/classlib/convert_error.h"
#include "platform/classlib/time_stamp.h"

namespace {

using namespace classlib;

TEST(DateTime, EncodesDaysFrom18991230) {
  struct Row {
    int year, month, day;
    double value;
  } const rows[] = {
      {1899, 12, 30, 0}, {1900, 1, 1, 2}, {1899, 12, 29, -1}, {2000, 2, 29, 36585},
      {1, 1, 1, -693593}, {9999, 12, 31, 2958465}, {2024, 1, 3, 45294},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(EncodeDate(row.year, row.month, row.day), row.value);
    int y = 0, m = 0, d = 0;
    // The added 18:00 must not change the date. For day -1 the composed value is -1.75, where
    // rounding down would give the day before.
    DecodeDate(ComposeDateTime(row.value, 0.75), y, m, d);
    EXPECT_EQ(y, row.year);
    EXPECT_EQ(m, row.month);
    EXPECT_EQ(d, row.day);
  }
}

TEST(DateTime, RejectsImpossibleDatesAndTimes) {
  TDateTime value = 0;
  EXPECT_FALSE(TryEncodeDate(2005, 2, 29, value));
  // 1900 is divisible by 100 but not by 400, so it has no February 29; 2000 has one.
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, value));
  EXPECT_TRUE(TryEncodeDate(2000, 2, 29, value));
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, value));
  EXPECT_FALSE(TryEncodeDate(2005, 13, 1, value));
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, value));
  EXPECT_FALSE(TryEncodeTime(1, 60, 0, 0, value));
  EXPECT_FALSE(TryEncodeTime(1, 0, 0, 1000, value));
  EXPECT_THROW(EncodeDate(2005, 2, 30), EConvertError);
}

TEST(DateTime, TimeBeforeDayZeroCountsForwardFromMidnight) {
  const TDateTime value = ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0, 0));
  // Before day zero the time is subtracted from the day: -1 and 0.25 make -1.25, not -0.75.
  EXPECT_EQ(value, -1.25);
  int h = 0, n = 0, s = 0, z = 0;
  DecodeTime(value, h, n, s, z);
  EXPECT_EQ(h, 6);
  EXPECT_EQ(TimeStampToDateTime(DateTimeToTimeStamp(value)), value);
}

TEST(DateTime, DecodesTimeToTheMillisecond) {
  int h = 0, n = 0, s = 0, z = 0;
  DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, z);
  EXPECT_EQ((std::array{h, n, s, z}), (std::array{23, 59, 59, 999}));
}

TEST(DateTime, DayOfWeekStartsOnSunday) {
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);  // a Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 7)), 1);
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 25)), 2);
}

TEST(TimeStamp, CountsDaysFromYearOne) {
  const TTimeStamp stamp = DateTimeToTimeStamp(ComposeDateTime(EncodeDate(1, 1, 1), 0.5));
  EXPECT_EQ(stamp.Date, 1);
  EXPECT_EQ(stamp.Time, 43200000);
  EXPECT_EQ(DateTimeToTimeStamp(0).Date, kDateDelta);
  // Day 1 already counts as a full day, hence 86400000 plus the half day.
  EXPECT_EQ(TimeStampToMSecs(stamp), 86400000.0 + 43200000.0);
  const TTimeStamp back = MSecsToTimeStamp(TimeStampToMSecs(stamp));
  EXPECT_EQ(back.Date, 1);
  EXPECT_EQ(back.Time, 43200000);
  EXPECT_THROW(MSecsToTimeStamp(-5), EConvertError);
  EXPECT_THROW(DateTimeToTimeStamp(1e300), EConvertError);
}

TEST(TimeStamp, AFractionRoundingToAWholeDayIsNextMidnight) {
  // About 86 nanoseconds before midnight rounds to 86400000 ms, which has to carry into the next
  // day with Time 0.
  const TTimeStamp stamp = DateTimeToTimeStamp(1.0 - 1e-12);
  EXPECT_EQ(stamp.Date, kDateDelta + 1);
  EXPECT_EQ(stamp.Time, 0);
}

}  // namespace
