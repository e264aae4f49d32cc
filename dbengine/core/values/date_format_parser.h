// Reading dates, times and timestamps by the user-chosen formats of delimited-text import: the
// format gives only the order of the parts and their separator (e.g. "dd.mm.yy", "hh:mm AM").
// Failures raise classlib::EConvertError "'<text>' is not a valid date" / "... time" /
// "... date and time".
#pragma once

#include <string_view>

#include "platform/classlib/date_time.h"

namespace dbe {

// Letters D, M, Y (any case, runs count once) give the order, the first other non-blank
// character of the format the separator; a year of at most two digits goes through the
// century window.
classlib::TDateTime ParseDateByFormat(std::string_view text, std::string_view format);

// Letters H, M, S, Z give the order of up to four parts; "AM" or "PM" (an A or P followed by M)
// in the format makes it 12-hour, and then "AM" or "PM" in the text decides the half day.
// Milliseconds may follow the seconds after "." even when the separator differs.
classlib::TDateTime ParseTimeByFormat(std::string_view text, std::string_view format);

// The text splits at its first blank into a date and a time part.
classlib::TDateTime ParseDateTimeByFormat(std::string_view text, std::string_view date_format,
                                          std::string_view time_format);

}  // namespace dbe
