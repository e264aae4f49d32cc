/*
 * Converts an integer whose last decimal digit holds the number of decimal places into a currency
 * value, by building the decimal text and parsing it.
 */
#include "dbengine/core/scaled_int_currency.h"

#include <exception>
#include <string>

#include "dbengine/core/engine_strings.h"
#include "platform/classlib/currency_text.h"
#include "platform/classlib/format_settings.h"
#include "platform/classlib/integer_text.h"

namespace dbe {

classlib::Currency ScaledIntToCurrency(std::int64_t value) {
  try {
    std::string digits = classlib::IntToStr(value);
    std::string sign;
    // The sign is set aside so that padding zeros land between it and the digits.
    if (!digits.empty() && digits[0] == '-') {
      sign = "-";
      digits.erase(0, 1);
    }
    // The last digit is the scale, the rest the amount: 12342 gives 12.34. A short amount is
    // padded, so 53 becomes 005 and then 0.005; 0 leaves no digits and takes the branch for empty
    // text.
    const std::size_t decimals = static_cast<std::size_t>(digits.back() - '0');
    digits.pop_back();
    digits = PadLeftStr(digits, static_cast<std::int32_t>(decimals), '0');
    if (decimals > 0) {
      const std::size_t point = digits.size() - decimals;
      const std::string whole = point == 0 ? "0" : digits.substr(0, point);
      digits = whole + classlib::FormatSettings().DecimalSeparator + digits.substr(point);
    } else if (digits.empty()) {
      digits = '0';
    }
    return classlib::StrToCurr(sign + digits);
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace dbe
