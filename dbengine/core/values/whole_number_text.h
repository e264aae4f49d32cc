// Decimal text of the engine's whole numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dbe {

std::string IntegerToStr(std::int32_t value);
std::string LargeIntegerToStr(std::int64_t value);
// Raises classlib::EConvertError on text that is not a 32-bit decimal integer.
std::int32_t StrToInteger(std::string_view text);

}  // namespace dbe
