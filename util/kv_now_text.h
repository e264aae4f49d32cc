// Today's date (and time) as a text for the user, in English names.
#pragma once

#include <string>

// "Monday January 05, 2025" with longForm, else "Mon Jan 05, 2025"; withTime appends
// " at " and the 12-hour time, such as "03:07pm".
std::string Kvb_NowAsText(bool longForm, bool withTime);

namespace os {
struct LocalDateTime;
}

namespace util {

// The same text for a given local moment.
std::string DateText(const os::LocalDateTime& moment, bool longForm, bool withTime);

}  // namespace util
