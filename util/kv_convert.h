// Number <-> text conversions of the utility library, in the C library's printf forms.
#pragma once

#include <cstdint>
#include <string>

// Decimal text to a number as atol reads it: leading white space, an optional sign, digits up
// to the first non-digit; no digits (or a null text) give 0. A value beyond the 32-bit range
// gives the nearest limit.
std::int32_t KV_StrToInt(const char* text);

inline std::int32_t KV_StrToLong(const char* text) { return KV_StrToInt(text); }

std::string KV_IntToStr(std::int32_t value);                          // "%d"
std::string KV_ULongToStr(std::uint32_t value);                       // "%lu"
std::string KV_IntToZeroPadded(std::int32_t value, std::int32_t width);  // "%0*d", width 0..79
std::string KV_ULongToHex8(std::uint32_t value);                      // "%08lX"
std::string KV_ULongToHex4(std::uint32_t value);                      // "%04lX"

// The value of a decimal integer text (blanks may lead, a sign may follow them); the fallback
// for an empty text, any other character, or a value beyond the 32-bit range.
std::int32_t Kvb_StringToIntDefault(const std::string& text, std::int32_t fallback);
