/*
 * Passes whole-number conversions straight to the class library; a failed StrToInteger parse
 * leaves as an exception, not a result.
 */
#include "dbengine/core/values/whole_number_text.h"

#include "platform/classlib/integer_text.h"

namespace dbe {

std::string IntegerToStr(std::int32_t value) { return classlib::IntToStr(value); }

std::string LargeIntegerToStr(std::int64_t value) { return classlib::IntToStr(value); }

std::int32_t StrToInteger(std::string_view text) { return classlib::StrToInt(text); }

}  // namespace dbe
