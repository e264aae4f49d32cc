// TLocaleFormats: the date, time, number and currency formats of one locale, in the shape of the
// class library's process-wide format settings, so that a table's locale can be installed for a
// while (the format upgrade does) and the previous settings put back afterwards.
#pragma once

#include <array>
#include <string>

namespace dbe {

struct TLocaleFormats {
  std::string CurrencyString;
  int CurrencyFormat = 0;
  int NegCurrFormat = 0;
  char ThousandSeparator = '\0';
  char DecimalSeparator = '\0';
  int CurrencyDecimals = 0;
  char DateSeparator = '\0';
  std::string ShortDateFormat;
  std::string LongDateFormat;
  char TimeSeparator = '\0';
  std::string TimeAMString;
  std::string TimePMString;
  std::string ShortTimeFormat;
  std::string LongTimeFormat;
  std::array<std::string, 12> ShortMonthNames;
  std::array<std::string, 12> LongMonthNames;
  // Sunday first.
  std::array<std::string, 7> ShortDayNames;
  std::array<std::string, 7> LongDayNames;

  bool operator==(const TLocaleFormats&) const = default;
};

}  // namespace dbe
