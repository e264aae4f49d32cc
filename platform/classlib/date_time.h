// The class library's date-time values: a double counting days since 1899-12-30 local time, the
// time of day as the fraction (before 1899-12-30 the fraction still counts forward from
// midnight: -1.25 is 1899-12-29 06:00). Encoding, decoding and the calendar rules.
#pragma once

#include <cstdint>

namespace classlib {

using TDateTime = double;

inline constexpr std::int32_t kHoursPerDay = 24;
inline constexpr std::int32_t kMinsPerDay = 24 * 60;
inline constexpr std::int32_t kSecsPerDay = 24 * 60 * 60;
inline constexpr std::int32_t kMSecsPerDay = 24 * 60 * 60 * 1000;
// Days from 0001-01-01 to 1899-12-30.
inline constexpr std::int32_t kDateDelta = 693594;

bool IsLeapYear(int year);
// 28..31; 0 for a month outside 1..12.
int DaysInAMonth(int year, int month);

// Years 1..9999; false for an impossible date.
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
// Hours 0..23, minutes and seconds 0..59, milliseconds 0..999; false otherwise.
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& time);
// Both raise EConvertError on an impossible value.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);

// Date parts of a value whose day lies in years 1..9999; outside, all parts are 0.
void DecodeDate(TDateTime date, int& year, int& month, int& day);
// Time parts of the fraction, rounded to the nearest millisecond.
void DecodeTime(TDateTime time, int& hour, int& minute, int& second, int& millisecond);

// A date plus a time of day, the time counting forward from midnight also before 1899-12-30
// (where the plain sum would count it backwards).
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

// The class library's range of date-time values: finite, with a day number (days since
// 0001-01-01, plus 1) that fits in 32 bits. Values outside it are refused, never clamped:
// raises EConvertError "Invalid date-time value".
void CheckDateTimeRange(TDateTime value);

// 1 = Sunday .. 7 = Saturday. Raises EConvertError for a value outside the range above.
int DayOfWeek(TDateTime date);

// The local clock (os clock, so tests may replace it).
TDateTime Now();
TDateTime Date();

}  // namespace classlib
