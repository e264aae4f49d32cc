/*
 * Converts dates, times, booleans and decimal numbers to and from SQL text. The date and time
 * readers share TryDate and TryTime, which report failure as false, so each public reader can
 * raise its own message through RaiseConvertError with the whole input in it. Numbers go through
 * the class library, with its decimal separator exchanged for a point on the way out and back on
 * the way in.
 */
#include "dbengine/core/values/sql_literals.h"

#include <algorithm>
#include <cctype>

#include "dbengine/core/base/engine_strings.h"
#include "platform/classlib/convert_error.h"
#include "platform/classlib/currency_text.h"
#include "platform/classlib/float_text.h"
#include "platform/classlib/format_settings.h"
#include "platform/classlib/integer_text.h"

namespace dbe {

using classlib::TDateTime;

namespace {

constexpr std::string_view kNotValidDate = "'%s' is not a valid date";
constexpr std::string_view kNotValidTime = "'%s' is not a valid time";
constexpr std::string_view kNotValidDateTime = "'%s' is not a valid date and time";
constexpr std::string_view kNotValidBoolean = "'%s' is not a valid boolean";

std::string Padded(int value, std::int32_t width) {
  return PadLeftStr(classlib::IntToStr(value), width, '0');
}

// Leaves value untouched when the text is not an integer.
bool ReadInt(std::string_view text, int& value) {
  std::int32_t number = 0;
  if (!classlib::TryStrToInt(text, number)) return false;
  value = number;
  return true;
}

// Splits at the first two dashes, and whatever follows the second must be the day, so
// "2024-01-15-3" fails on "15-3". Digit counts are not checked: "2024-1-5" is accepted.
// TryEncodeDate decides whether the three numbers form a real date.
bool TryDate(std::string_view text, TDateTime& value) {
  const std::size_t first = text.find('-');
  if (first == std::string_view::npos) return false;
  const std::size_t second = text.find('-', first + 1);
  if (second == std::string_view::npos) return false;
  int year = 0, month = 0, day = 0;
  return ReadInt(text.substr(0, first), year) &&
         ReadInt(text.substr(first + 1, second - first - 1), month) &&
         ReadInt(text.substr(second + 1), day) &&
         classlib::TryEncodeDate(year, month, day, value);
}

bool TryTime(std::string_view text, TDateTime& value) {
  std::string rest(text);
  // ASCII upper-casing keeps each character's position, so an offset found here is valid in rest
  // as well.
  const std::string upper = UpperAscii(text);
  bool am = false, pm = false;
  // Just one marker is removed; a second one stays in the text and makes a number fail to parse.
  if (std::size_t at = upper.find("AM"); at != std::string::npos) {
    am = true;
    rest.erase(at, 2);
  } else if (at = upper.find("PM"); at != std::string::npos) {
    pm = true;
    rest.erase(at, 2);
  }
  // Removing the marker from "02:30 PM" leaves a trailing blank, which is trimmed before the parts
  // are read.
  const std::string_view body = TrimmedBlanks(rest);
  const std::size_t first = body.find(':');
  if (first == std::string_view::npos) return false;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  if (!ReadInt(body.substr(0, first), hour)) return false;
  const std::string_view after = body.substr(first + 1);
  const std::size_t colon = after.find(':');
  if (colon == std::string_view::npos) {
    if (!ReadInt(after, minute)) return false;
  } else {
    if (!ReadInt(after.substr(0, colon), minute)) return false;
    const std::string_view seconds = after.substr(colon + 1);
    const std::size_t point = seconds.find('.');
    if (point == std::string_view::npos) {
      if (!ReadInt(seconds, second)) return false;
    } else if (!ReadInt(seconds.substr(0, point), second) ||
               !ReadInt(seconds.substr(point + 1), millisecond)) {
      return false;
    }
  }
  // On the 12-hour clock 12 AM is hour 0 and 12 PM stays 12, while 1 PM becomes 13. An hour
  // already past 12 with PM, such as 13, becomes 25 and is left for TryEncodeTime to refuse.
  if (am && hour == 12) hour = 0;
  if (pm && hour != 12) hour += 12;
  return classlib::TryEncodeTime(hour, minute, second, millisecond, value);
}

}  // namespace

std::string DateToSQLStr(TDateTime date) {
  int year = 0, month = 0, day = 0;
  classlib::DecodeDate(date, year, month, day);
  return Padded(year, 4) + "-" + Padded(month, 2) + "-" + Padded(day, 2);
}

std::string TimeToSQLStr(TDateTime time, bool use_24_hour) {
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  classlib::DecodeTime(time, hour, minute, second, millisecond);
  // Taken from the 24-hour value, before shown_hour is reduced and the half of the day is lost.
  const bool pm = hour >= 12;
  int shown_hour = hour;
  // Hour 0 shows as 12 AM, 12 as 12 PM and 13 as 01 PM.
  if (!use_24_hour) {
    if (shown_hour >= 12) shown_hour -= 12;
    if (shown_hour == 0) shown_hour = 12;
  }
  std::string text = Padded(shown_hour, 2) + ":" + Padded(minute, 2);
  if (second != 0) {
    // Appended piece by piece: GCC 12 misreads the inlined string sums as overlapping copies.
    text.append(":").append(Padded(second, 2));
    // Written without padding because TryTime reads the digits after the point as a whole number:
    // 5 milliseconds give ".5" and read back as 5.
    if (millisecond != 0) text.append(".").append(classlib::IntToStr(millisecond));
  }
  if (!use_24_hour) text += pm ? " PM" : " AM";
  return text;
}

std::string DateTimeToSQLStr(TDateTime value, bool use_24_hour) {
  return DateToSQLStr(value) + " " + TimeToSQLStr(value, use_24_hour);
}

std::string BooleanToSQLStr(bool value) { return value ? "True" : "False"; }

std::string FloatToSQLStr(double value) {
  return ReplacedChar(classlib::FloatToStr(value), classlib::FormatSettings().DecimalSeparator,
                      '.');
}

std::string CurrencyToSQLStr(classlib::Currency value) {
  return ReplacedChar(classlib::CurrToStr(value), classlib::FormatSettings().DecimalSeparator, '.');
}

TDateTime SQLStrToDate(std::string_view text) {
  TDateTime value = 0;
  if (!TryDate(text, value)) RaiseConvertError(kNotValidDate, {text});
  return value;
}

TDateTime SQLStrToTime(std::string_view text) {
  TDateTime value = 0;
  if (!TryTime(text, value)) RaiseConvertError(kNotValidTime, {text});
  return value;
}

TDateTime SQLStrToDateTime(std::string_view text) {
  TDateTime value = 0;
  bool read = false;
  // The blank is tested first and only the first one splits, so "2024-01-05 02:30 PM" gives the
  // time text "02:30 PM". A lone time must therefore hold no blank here: "2:30PM" is read as a
  // time, but "2:30 PM" is split and raises.
  if (const std::size_t blank = text.find(' '); blank != std::string_view::npos) {
    TDateTime date = 0, time = 0;
    read = TryDate(text.substr(0, blank), date) && TryTime(text.substr(blank + 1), time);
    // Runs even after a failed read; the check below raises before that value can be returned.
    value = classlib::ComposeDateTime(date, time);
  } else if (text.find(':') != std::string_view::npos) {
    read = TryTime(text, value);
  } else {
    read = TryDate(text, value);
  }
  if (!read) RaiseConvertError(kNotValidDateTime, {text});
  return value;
}

// The text is compared whole, without trimming, so surrounding blanks make it raise.
bool SQLStrToBoolean(std::string_view text) {
  const std::string upper = UpperAscii(text);
  if (upper == "TRUE") return true;
  if (upper == "FALSE") return false;
  RaiseConvertError(kNotValidBoolean, {text});
}

double SQLStrToFloat(std::string_view text) {
  return classlib::StrToFloat(
      ReplacedChar(text, '.', classlib::FormatSettings().DecimalSeparator));
}

classlib::Currency SQLStrToCurrency(std::string_view text) {
  return classlib::StrToCurr(
      ReplacedChar(text, '.', classlib::FormatSettings().DecimalSeparator));
}

// Inserted arguments are not scanned again, so a "%s" inside the user's text appears as it is. A
// "%s" with no argument left is dropped, surplus arguments are ignored, and a "%" before any other
// character is copied.
void RaiseConvertError(std::string_view format,
                       std::initializer_list<std::string_view> arguments) {
  std::string message;
  auto next = arguments.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      if (next != arguments.end()) message.append(*next++);
      ++i;
    } else {
      message += format[i];
    }
  }
  throw classlib::EConvertError(message);
}

}  // namespace dbe
