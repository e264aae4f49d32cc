// The class library's process-wide format settings: the separators, formats and names that its
// date, time, number and currency conversions read. They start from fixed values and change only
// when the program assigns them; the operating system's and the C library's locale never leak in.
// Not thread-safe: a caller that switches them for a while holds its own lock (the engine lock).
#pragma once

#include <array>
#include <string>

namespace classlib {

struct TFormatSettings {
  std::string CurrencyString = "$";
  int CurrencyFormat = 0;
  int NegCurrFormat = 0;
  char ThousandSeparator = ',';
  char DecimalSeparator = '.';
  int CurrencyDecimals = 2;
  char DateSeparator = '/';
  std::string ShortDateFormat = "M/d/yyyy";
  std::string LongDateFormat = "dddd, MMMM dd, yyyy";
  char TimeSeparator = ':';
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::string ShortTimeFormat = "h:mm AMPM";
  std::string LongTimeFormat = "h:mm:ss AMPM";
  // A two-digit year y is read as the year nearest after (current year - window), 0 = in the
  // current century.
  int TwoDigitYearCenturyWindow = 50;
  std::array<std::string, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  // Sunday first.
  std::array<std::string, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};

  bool operator==(const TFormatSettings&) const = default;
};

// The one process-wide instance.
TFormatSettings& FormatSettings();

}  // namespace classlib
