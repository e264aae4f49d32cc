// Decimal text of whole numbers, read and written without any locale: optional leading blanks,
// an optional sign and decimal digits, nothing after them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace classlib {

std::string IntToStr(std::int64_t value);

// False for bad text or a value outside the type.
bool TryStrToInt(std::string_view text, std::int32_t& value);
bool TryStrToInt64(std::string_view text, std::int64_t& value);

// Raise EConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);

}  // namespace classlib
