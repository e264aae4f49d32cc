// Writing date-time values as text by a format string, with the names, separators and AM/PM
// strings of the process format settings.
#pragma once

#include <string>
#include <string_view>

#include "platform/classlib/date_time.h"

namespace classlib {

// Specifiers, letters in any case: c (short date and long time, the time left out at midnight),
// d dd ddd dddd ddddd dddddd, m mm mmm mmmm (m and mm right after h or hh are minutes),
// yy yyyy, h hh (12-hour when the format holds an AM/PM specifier), n nn, s ss, z zzz, t tt,
// am/pm a/p ampm, / (date separator), : (time separator); text in single or double quotes is
// copied without its quotes; any other character is copied. A value outside the class library's
// range (NaN, infinities, huge values; see CheckDateTimeRange) is refused with EConvertError.
std::string FormatDateTime(std::string_view format, TDateTime value);

}  // namespace classlib
