/*
 * Reduces a user-chosen format to the order of its letters, one separator and a 12-hour flag, then
 * cuts the text at that separator and gives each piece to the letter in the same position. Letter
 * counts in the format do not matter, so "d.m.y" reads the same texts as "dd.mm.yyyy". The inner
 * parsers report failure as false, and the public functions turn that into a conversion error
 * quoting the text. A timestamp is split at its first blank and handed to the date and time
 * readers.
 */
#include "dbengine/core/values/date_format_parser.h"

#include <array>
#include <cctype>
#include <string>

#include "dbengine/core/base/engine_strings.h"
#include "dbengine/core/values/sql_literals.h"
#include "platform/classlib/date_time_text.h"
#include "platform/classlib/integer_text.h"

namespace dbe {

using classlib::TDateTime;

namespace {

// The cast matters because std::toupper is undefined for negative values, which a plain char above
// 127 can be.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The order letters of a format (upper case, ' ' for an unused position) and its separator
// ('\0' when none).
template <std::size_t N>
struct TFormatShape {
  std::array<char, N> order{};
  char separator = '\0';
  bool twelve_hour = false;
};

// A run counts once even across a separator or blank, since only a different letter changes
// current. "dd.mm.yy" gives D, M, Y and '.'; letters beyond N positions are dropped.
template <std::size_t N>
TFormatShape<N> ScanFormat(std::string_view format, std::string_view letters, bool time) {
  TFormatShape<N> shape;
  shape.order.fill(' ');
  std::size_t next = 0;
  char current = '\0';
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = Upper(format[i]);
    if (c == ' ') continue;
    // Tested before the letters: otherwise the A or P could become the separator, and the M in
    // "hh:mm:ss AM" would take a second minutes position.
    if (time && (c == 'A' || c == 'P') && i + 1 < format.size() && Upper(format[i + 1]) == 'M') {
      shape.twelve_hour = true;
      ++i;
      continue;
    }
    if (letters.find(c) != std::string_view::npos) {
      if (c == current) continue;
      current = c;
      if (next < N) shape.order[next++] = c;
    } else if (shape.separator == '\0') {
      shape.separator = format[i];
    }
  }
  return shape;
}

// Each of the three positions must yield a number. "05.03.24" by "dd.mm.yy" gives day 5, month 3
// and year 24 with two digits.
bool TryParseDate(std::string_view text, std::string_view format, TDateTime& value) {
  const TFormatShape<3> shape = ScanFormat<3>(format, "DMY", false);
  int year = 0, month = 0, day = 0;
  std::size_t year_digits = 0;
  std::string_view rest = text;
  for (char letter : shape.order) {
    std::string_view part = rest;
    const std::size_t at =
        shape.separator == '\0' ? std::string_view::npos : rest.find(shape.separator);
    if (at != std::string_view::npos) {
      part = rest.substr(0, at);
      rest = rest.substr(at + 1);
    } else {
      rest = {};
    }
    std::int32_t number = 0;
    if (!classlib::TryStrToInt(part, number)) return false;
    if (letter == 'D') day = number;
    if (letter == 'M') month = number;
    if (letter == 'Y') {
      year = number;
      year_digits = part.size();
    }
  }
  // The length comes from the text, not the format: "24" is expanded, "0024" stays year 24.
  if (year_digits <= 2) year = classlib::ExpandTwoDigitYear(year);
  return classlib::TryEncodeDate(year, month, day, value);
}

bool TryParseTime(std::string_view text, std::string_view format, TDateTime& value) {
  const TFormatShape<4> shape = ScanFormat<4>(format, "HMSZ", true);
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  int pm_offset = 0;
  bool am = false;
  std::string_view rest = text;
  for (char letter : shape.order) {
    // Parts missing at the end of the text stay 0, so "14:30" by "hh:mm:ss" is 14:30:00.
    if (letter == ' ' || rest.empty()) break;
    std::size_t at =
        shape.separator == '\0' ? std::string_view::npos : rest.find(shape.separator);
    // With ':' used up, "30.250" still splits here into 30 seconds and 250 milliseconds.
    if (at == std::string_view::npos) at = rest.find('.');
    std::string part(rest.substr(0, at));
    rest = at == std::string_view::npos ? std::string_view{} : rest.substr(at + 1);
    // The marker may sit in whichever piece holds it: "05 PM" loses "PM" and then the leftover
    // blank, so that "05" converts.
    if (shape.twelve_hour) {
      const std::string upper = UpperAscii(part);
      if (std::size_t marker = upper.find("AM"); marker != std::string::npos) {
        am = true;
        part.erase(marker, 2);
      } else if (marker = upper.find("PM"); marker != std::string::npos) {
        pm_offset = 12;
        part.erase(marker, 2);
      }
      part = std::string(TrimmedBlanks(part));
    }
    std::int32_t number = 0;
    if (!classlib::TryStrToInt(part, number)) return false;
    if (letter == 'H') hour = number;
    if (letter == 'M') minute = number;
    if (letter == 'S') second = number;
    if (letter == 'Z') millisecond = number;
  }
  // Applied after the loop because the marker usually follows the hour, as in "3:15 PM", which
  // becomes 15:15.
  if (shape.twelve_hour) {
    // 12 AM is midnight and 12 PM noon; the other hours take the afternoon's offset.
    if (hour == 12) {
      if (am) hour = 0;
    } else {
      hour += pm_offset;
    }
  }
  return classlib::TryEncodeTime(hour, minute, second, millisecond, value);
}

}  // namespace

TDateTime ParseDateByFormat(std::string_view text, std::string_view format) {
  TDateTime value = 0;
  if (!TryParseDate(text, format, value)) RaiseConvertError("'%s' is not a valid date", {text});
  return value;
}

TDateTime ParseTimeByFormat(std::string_view text, std::string_view format) {
  TDateTime value = 0;
  if (!TryParseTime(text, format, value)) RaiseConvertError("'%s' is not a valid time", {text});
  return value;
}

TDateTime ParseDateTimeByFormat(std::string_view text, std::string_view date_format,
                                std::string_view time_format) {
  const std::size_t blank = text.find(' ');
  // A trailing blank is refused here because TryParseTime would take the empty rest as midnight.
  if (blank == std::string_view::npos || blank == 0 || blank + 1 == text.size() ||
      date_format.empty() || time_format.empty()) {
    RaiseConvertError("'%s' is not a valid date and time", {text});
  }
  return classlib::ComposeDateTime(ParseDateByFormat(text.substr(0, blank), date_format),
                                   ParseTimeByFormat(text.substr(blank + 1), time_format));
}

}  // namespace dbe
