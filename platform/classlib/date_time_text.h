// Reading dates and times from text under the process format settings: the date order of the
// short date format, the date and time separators, the AM and PM strings and the two-digit
// year window. No other locale data takes part.
#pragma once

#include <string_view>

#include "platform/classlib/date_time.h"

namespace classlib {

// A year given with at most two digits, placed in the century window of the format settings:
// with w the window and y the current year, ((y - w) div 100) x 100 + year, plus 100 when that
// is below y - w and w is not 0.
int ExpandTwoDigitYear(int year);

// Numbers separated by the date separator in the order of the short date format; without the
// year the current year. Blanks around the numbers are allowed.
bool TryStrToDate(std::string_view text, TDateTime& value);
// Hours and minutes, optional seconds and milliseconds (after the decimal separator), separated
// by the time separator; an optional AM or PM string (or "AM" / "PM") in any letter case.
bool TryStrToTime(std::string_view text, TDateTime& value);
// A date, a time, or a date followed by blanks and a time.
bool TryStrToDateTime(std::string_view text, TDateTime& value);

// Raise EConvertError "'<text>' is not a valid date" / "... time" / "... date and time".
TDateTime StrToDate(std::string_view text);
TDateTime StrToTime(std::string_view text);
TDateTime StrToDateTime(std::string_view text);

}  // namespace classlib
