// Dates written by strftime-style formats, as clip titles, the time-and-date paste items and the
// formatting dialog's date stamp use them, and the help text that lists the fields. The C
// library's strftime does the work in its default ("C") locale. Seconds are 64-bit throughout, so
// dates past 2038 format correctly.
#pragma once

#include <chrono>
#include <ctime>
#include <string>

#include "platform/classlib/date_time.h"

namespace actions {

// The moment in local time, formatted. "%e" is the C library's (a blank-padded day).
std::string FormatCurrentTime(const std::string& format);
std::string FormatTimePoint(const std::string& format, std::chrono::system_clock::time_point moment);

// The date-time's own fields, without a time-zone shift. The first "%e" becomes the day of the
// month without a leading zero and later ones are removed. A value outside the years 1 to 9999
// gives the empty text.
std::string FormatDateTimeStrftime(const std::string& format, classlib::TDateTime date_time);

// strftime on the fields; an empty format gives the empty text. Output of any length is returned
// whole.
std::string FormatTmStrftime(const std::tm& fields, const std::string& format);

// The field list for custom date formats: a heading and one line per field, each line ending in
// CR LF; ranges use the code page's en dash (0x96).
std::string GetCustomDateFormatHelp();

}  // namespace actions
