/*
 * Prints numbers through one bounded printf helper and reads them in two ways. KV_StrToInt takes
 * the digits it finds and clamps the value, while Kvb_StringToIntDefault accepts the whole text or
 * gives the fallback. Both gather digits in 64 bits, so a value past the 32-bit range is noticed
 * before it is narrowed.
 */
#include "util/kv_convert.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The arguments must match the format exactly; a result over 95 characters is cut.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  char buffer[96];
  const int length = std::snprintf(buffer, sizeof buffer, format, args...);
  if (length < 0) return std::string();
  return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(length),
                                                   sizeof buffer - 1));
}

}  // namespace

std::int32_t KV_StrToInt(const char* text) {
  if (text == nullptr) return 0;
  while (IsCSpace(*text)) ++text;
  bool negative = false;
  // One sign at most is taken, so "--5" stops at the second and gives 0.
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  // Accumulated as a magnitude bounded just past the 32-bit range, so it cannot overflow.
  constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    // "9999999999" is held at 2147483648 however many digits follow; the clamp below makes that
    // 2147483647, or -2147483648 after a minus.
    magnitude = std::min(kCap, magnitude * 10 + (*text - '0'));
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
}

std::string KV_IntToStr(std::int32_t value) { return Format("%d", value); }

std::string KV_ULongToStr(std::uint32_t value) { return Format("%u", value); }

// The width counts the sign: -5 with width 4 gives "-005".
std::string KV_IntToZeroPadded(std::int32_t value, std::int32_t width) {
  // Keeps the text under 80 characters; a negative width would mean left-justified blanks.
  return Format("%0*d", std::clamp<std::int32_t>(width, 0, 79), value);
}

std::string KV_ULongToHex8(std::uint32_t value) { return Format("%08X", value); }

// Four digits are the least, not the most: 0x12345 gives "12345".
std::string KV_ULongToHex4(std::uint32_t value) { return Format("%04X", value); }

std::int32_t Kvb_StringToIntDefault(const std::string& text, std::int32_t fallback) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return fallback;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return fallback;
    magnitude = magnitude * 10 + (text[i] - '0');
    // Checked at each digit, so a long text cannot overflow 64 bits. 2147483648 passes here
    // because it is valid after a minus; without one, the check below refuses it.
    if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return fallback;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<std::int32_t>::max()) return fallback;
  return static_cast<std::int32_t>(value);
}
