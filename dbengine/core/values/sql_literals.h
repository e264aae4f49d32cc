// The one locale-independent text form of dates, times, timestamps, booleans and decimal numbers
// in SQL text and converted field values: dates "yyyy-mm-dd", times with colons and an optional
// AM/PM marker, numbers with a point. The readers raise classlib::EConvertError.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/classlib/currency.h"
#include "platform/classlib/date_time.h"

namespace dbe {

// The year padded to 4 digits, month and day to 2, joined by "-".
std::string DateToSQLStr(classlib::TDateTime date);
// "hh:nn", then ":ss" only when the seconds are not 0 and after it ".<ms>" (plain decimal)
// only when the milliseconds are not 0; without use_24_hour the hour runs 12, 1..11 and
// " AM" or " PM" follows.
std::string TimeToSQLStr(classlib::TDateTime time, bool use_24_hour);
std::string DateTimeToSQLStr(classlib::TDateTime value, bool use_24_hour);
std::string BooleanToSQLStr(bool value);
// The class library's text with its decimal separator replaced by ".".
std::string FloatToSQLStr(double value);
std::string CurrencyToSQLStr(classlib::Currency value);

// "year-month-day"; "'<text>' is not a valid date".
classlib::TDateTime SQLStrToDate(std::string_view text);
// "h:m[:s[.ms]]" with "AM" or "PM" anywhere, any case; ".5" is 5 milliseconds, not 500.
// "'<text>' is not a valid time".
classlib::TDateTime SQLStrToTime(std::string_view text);
// Date, blank, time; or a time when the text holds ":"; or a date.
// "'<text>' is not a valid date and time".
classlib::TDateTime SQLStrToDateTime(std::string_view text);
// "TRUE" or "FALSE" in any case; "'<text>' is not a valid boolean".
bool SQLStrToBoolean(std::string_view text);
// Every "." becomes the settings' decimal separator before the class library reads the text.
double SQLStrToFloat(std::string_view text);
classlib::Currency SQLStrToCurrency(std::string_view text);

// Raises classlib::EConvertError with each "%s" of the format replaced by the next argument.
[[noreturn]] void RaiseConvertError(std::string_view format,
                                    std::initializer_list<std::string_view> arguments);

// Frees the block the variable holds and leaves it empty; the variable is empty before the block
// is freed, so it ends empty whatever the freeing does.
template <typename T>
void FreeMemAndNil(std::unique_ptr<T>& variable) noexcept {
  std::unique_ptr<T> block = std::move(variable);
}

}  // namespace dbe
