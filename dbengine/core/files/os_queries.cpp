/*
 * Answers the engine's system questions through direct calls and converts the results to the units
 * and text forms the engine works with. The functions share no state and may be called in any
 * order. A host name or kernel version that can't be had comes back as an empty string or 0, not
 * as an error.
 */
#include "dbengine/core/files/os_queries.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <random>

#include "platform/os/clock.h"
#include "platform/os/environment.h"
#include "platform/os/files.h"

namespace dbe {
namespace {
constexpr std::size_t kMaxComputerNameLength = 15;
constexpr std::int32_t kNtPlatform = 2;
constexpr double kMillisecondsPerDay = 86400000.0;
// Days from 1899-12-30 to 1970-01-01.
constexpr double kUnixEpochDays = 25569.0;
}  // namespace

std::string GetCurrentDirectoryStr() { return os::CurrentDirectory(); }

std::string GetTempDirectory() {
  std::string folder = os::GetEnvironmentVariable("TMPDIR").value_or("");
  // Unset and empty TMPDIR are treated alike, which also keeps back() from being called on an
  // empty string.
  if (folder.empty()) folder = "/tmp";
  if (folder.back() != '/') folder.push_back('/');
  return folder;
}

std::string GetComputerNameStr() {
  std::array<char, 256> name{};
  // The zeroed array is offered less its last byte, so a name cut to fit still ends in a null.
  if (gethostname(name.data(), name.size() - 1) != 0) return {};
  std::string text(name.data());
  if (text.size() > kMaxComputerNameLength) text.resize(kMaxComputerNameLength);
  return text;
}

std::uint32_t GetProcessID() { return static_cast<std::uint32_t>(getpid()); }

std::uint32_t GetThreadID() { return static_cast<std::uint32_t>(gettid()); }

std::int64_t GetOSVersionNumber() {
  utsname info{};
  if (uname(&info) != 0) return 0;
  unsigned major = 0;
  unsigned minor = 0;
  // The major number alone is enough: minor then stays 0.
  if (std::sscanf(info.release, "%u.%u", &major, &minor) < 1) return 0;
  // Read back as the text "major.minor": minor 15 is .15, minor 1 is .1.
  const std::string digits = std::to_string(minor);
  std::int64_t minor_units = 0;
  std::int64_t place = 1000;
  // Each digit fills the next decimal place: 6.15 gives 60000 + 1000 + 500 = 61500. Minor 10
  // therefore equals minor 1, and digits after the fourth are dropped.
  for (std::size_t i = 0; i < digits.size() && place > 0; ++i, place /= 10) {
    minor_units += (digits[i] - '0') * place;
  }
  return std::int64_t{major} * 10000 + minor_units;
}

std::int32_t GetOSPlatform() { return kNtPlatform; }

std::uint32_t GetTicks() { return os::TickCountMs(); }

double NowUTC() {
  const auto since_epoch =
      std::chrono::duration_cast<std::chrono::milliseconds>(os::Now().time_since_epoch());
  // Noon on 1970-01-01 is 43200000 ms, giving 25569.5.
  return kUnixEpochDays + static_cast<double>(since_epoch.count()) / kMillisecondsPerDay;
}

std::string NewGuidStr() {
  std::random_device source;
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint32_t word = source();
    for (std::size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // the standard variant
  // Holds 32 digits, 4 hyphens, 2 braces and the closing null.
  std::array<char, 39> text{};
  std::snprintf(text.data(), text.size(),
                "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text.data();
}

}  // namespace dbe
