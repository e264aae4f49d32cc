// Text of 8-byte floats under the process format settings' decimal separator; no other locale
// data takes part.
#pragma once

#include <string>
#include <string_view>

namespace classlib {

// General format with 15 significant digits: fixed notation unless the decimal exponent is
// above 15 or below -4, then "1.5E-7" / "1E20" style; "NAN", "INF", "-INF".
std::string FloatToStr(double value);

// False for bad text or a value beyond the double range.
bool TryStrToFloat(std::string_view text, double& value);
// Raises EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(std::string_view text);

}  // namespace classlib
