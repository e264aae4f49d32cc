// Float and currency text with a caller-chosen decimal character (delimited-text import and
// export) in place of the format settings' decimal separator.
#pragma once

#include <string>
#include <string_view>

#include "platform/classlib/currency.h"

namespace dbe {

// Every decimal character becomes the settings' separator, then the class library reads the
// text (raising classlib::EConvertError on bad text).
double StrToFloatSep(std::string_view text, char decimal_char);
classlib::Currency StrToCurrSep(std::string_view text, char decimal_char);

// The class library's text with every settings separator replaced by the decimal character.
std::string FloatToStrSep(char decimal_char, double value);
std::string CurrToStrSep(char decimal_char, classlib::Currency value);

}  // namespace dbe
