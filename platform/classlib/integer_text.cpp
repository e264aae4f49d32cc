/*
 * Converts whole numbers to decimal text and back. Reading goes through ParseInt64; the Try
 * functions return false on failure and leave the caller's value untouched, while StrToInt and
 * StrToInt64 turn that into an EConvertError.
 */
#include "platform/classlib/integer_text.h"

#include <charconv>
#include <limits>

#include "platform/classlib/convert_error.h"

namespace classlib {

namespace {

bool ParseInt64(std::string_view text, std::int64_t& value) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
    negative = text[at] == '-';
    ++at;
  }
  // Refuses empty text, blanks alone and a sign without digits.
  if (at == text.size()) return false;
  std::uint64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c < '0' || c > '9') return false;
    // Tested before multiplying, since unsigned overflow wraps silently. For the digit 6 the limit
    // is 1844674407370955160, so 1844674407370955161 is refused.
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - (c - '0')) / 10) return false;
    magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
  }
  constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int64_t>::max();
  // The negative side reaches one further: 9223372036854775808 passes only with a minus sign.
  if (magnitude > kMaxPositive + (negative ? 1 : 0)) return false;
  // Negating while unsigned avoids signed overflow for that lowest value.
  value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

[[noreturn]] void RaiseBadInteger(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace

std::string IntToStr(std::int64_t value) {
  // The longest result, the lowest 64-bit value, takes 20 characters.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

bool TryStrToInt(std::string_view text, std::int32_t& value) {
  std::int64_t wide = 0;
  if (!ParseInt64(text, wide) || wide < std::numeric_limits<std::int32_t>::min() ||
      wide > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  value = static_cast<std::int32_t>(wide);
  return true;
}

bool TryStrToInt64(std::string_view text, std::int64_t& value) { return ParseInt64(text, value); }

std::int32_t StrToInt(std::string_view text) {
  std::int32_t value = 0;
  if (!TryStrToInt(text, value)) RaiseBadInteger(text);
  return value;
}

std::int64_t StrToInt64(std::string_view text) {
  std::int64_t value = 0;
  if (!TryStrToInt64(text, value)) RaiseBadInteger(text);
  return value;
}

}  // namespace classlib
