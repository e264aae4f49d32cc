/*
 * Exchanges one character around the class library's number conversions: readers change the text
 * before it is parsed, writers after it is formed. The separator is fetched from the settings on
 * each call.
 */
#include "dbengine/core/base/engine_strings.h"
#include "dbengine/core/values/separator_numbers.h"

#include <algorithm>

#include "platform/classlib/currency_text.h"
#include "platform/classlib/float_text.h"
#include "platform/classlib/format_settings.h"

namespace dbe {

namespace {

char SettingsSeparator() { return classlib::FormatSettings().DecimalSeparator; }

}  // namespace

// With ',' as the decimal character and '.' in the settings, "3,5" reads as 3.5.
double StrToFloatSep(std::string_view text, char decimal_char) {
  return classlib::StrToFloat(ReplacedChar(text, decimal_char, SettingsSeparator()));
}

classlib::Currency StrToCurrSep(std::string_view text, char decimal_char) {
  return classlib::StrToCurr(ReplacedChar(text, decimal_char, SettingsSeparator()));
}

std::string FloatToStrSep(char decimal_char, double value) {
  return ReplacedChar(classlib::FloatToStr(value), SettingsSeparator(), decimal_char);
}

std::string CurrToStrSep(char decimal_char, classlib::Currency value) {
  return ReplacedChar(classlib::CurrToStr(value), SettingsSeparator(), decimal_char);
}

}  // namespace dbe
