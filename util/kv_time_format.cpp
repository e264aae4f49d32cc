/*
 * Fills a time pattern in two passes over one reading of the clock: the 12-hour field by text
 * replacement, then the rest by strftime.
 */
#include "util/kv_time_format.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include "platform/os/clock.h"
#include "util/kv_convert.h"
#include "util/kv_text.h"

namespace {

// No strftime field is longer than this, so the result always fits: it is never cut.
constexpr std::size_t kMaxBytesPerPatternByte = 64;
constexpr std::size_t kMinRoomBytes = 2048;

}  // namespace

std::string KV_ExpandTimeFormat(std::string pattern) {
  if (pattern.find('%') == std::string::npos) return pattern;

  const std::time_t now = std::chrono::system_clock::to_time_t(os::Now());
  std::tm local{};
  localtime_r(&now, &local);

  // Hours 0 and 12 both show as 12; 15 shows as 3.
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  KV_ReplaceAll(pattern, "%l", KV_IntToStr(hour12), false);

  // The extra byte holds the terminating zero: a 40-byte pattern gets 2561 bytes.
  std::vector<char> room(std::max(kMinRoomBytes, pattern.size() * kMaxBytesPerPatternByte + 1));
  const std::size_t length = std::strftime(room.data(), room.size(), pattern.c_str(), &local);
  return std::string(room.data(), length);
}
