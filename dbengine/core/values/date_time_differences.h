// Whole-unit differences of date-times, weekday occurrences in a month, and the current year:
// the calendar helpers of the SQL date functions.
#pragma once

#include <cstdint>

#include "platform/classlib/date_time.h"

namespace dbe {

// Truncated (toward zero) differences later - earlier, from both values' day numbers and
// milliseconds of the day. Raise classlib::EConvertError for a value outside the calendar.
std::int64_t SecondsBetween(classlib::TDateTime later, classlib::TDateTime earlier);
std::int64_t MinutesBetween(classlib::TDateTime later, classlib::TDateTime earlier);
std::int64_t HoursBetween(classlib::TDateTime later, classlib::TDateTime earlier);
std::int64_t DaysBetween(classlib::TDateTime later, classlib::TDateTime earlier);
std::int64_t WeeksBetween(classlib::TDateTime later, classlib::TDateTime earlier);

inline constexpr int kFirstOccurrence = 32;
inline constexpr int kSecondOccurrence = 33;
inline constexpr int kThirdOccurrence = 34;
inline constexpr int kFourthOccurrence = 35;
inline constexpr int kLastOccurrence = 36;

// True when the date falls on the weekday (1 = Sunday .. 7) and is its first, second, third,
// fourth or last occurrence in the date's month, by the code; false for other codes and
// weekdays.
bool MonthHasWeekdayOccurrence(int occurrence, int weekday, classlib::TDateTime date);

// The year of today's date.
int CurrentYear();

}  // namespace dbe
