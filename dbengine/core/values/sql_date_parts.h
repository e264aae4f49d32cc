// Date parts and millisecond decompositions behind the query language's EXTRACT and *FROMMSECS
// functions. Dates are the class library's date-time values; the time fraction is ignored.
#pragma once

#include <cstdint>

#include "platform/classlib/date_time.h"

namespace dbe {

// Monday 1 .. Sunday 7.
int IsoDayOfWeek(classlib::TDateTime date);
// 1..366.
int DayOfYear(classlib::TDateTime date);
// The Monday that starts week 1 of the year: the Monday on or before January 4.
classlib::TDateTime IsoWeekStart(int year);
// 1..53; days before the year's week 1 belong to the last week of the year before, and days
// from the next year's week-1 Monday on to week 1 of the next year.
int IsoWeekOfYear(classlib::TDateTime date);

// A millisecond count split into years of 365 days, days, hours, minutes, seconds and
// milliseconds; each function gives one part of the same split. Divisions truncate toward
// zero, so a negative count gives parts that are all 0 or negative.
std::int64_t YearsFromMSecs(std::int64_t ms);
std::int64_t DaysFromMSecs(std::int64_t ms);
std::int64_t HoursFromMSecs(std::int64_t ms);
std::int64_t MinutesFromMSecs(std::int64_t ms);
std::int64_t SecondsFromMSecs(std::int64_t ms);
std::int64_t MSecsFromMSecs(std::int64_t ms);

}  // namespace dbe
