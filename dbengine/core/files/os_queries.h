// What the engine asks of the operating system: folders, names, ids, version, clocks and GUIDs.
#pragma once

#include <cstdint>
#include <string>

namespace dbe {

std::string GetCurrentDirectoryStr();
// $TMPDIR, else /tmp, with a trailing delimiter.
std::string GetTempDirectory();
// The host name, at most 15 characters as the engine's computer names are.
std::string GetComputerNameStr();

std::uint32_t GetProcessID();
std::uint32_t GetThreadID();

// The kernel's major.minor version as currency (ten-thousandths): 6.1 gives 61000.
std::int64_t GetOSVersionNumber();
// The platform id: 2, the NT family (never the Windows 9x platform, 1).
std::int32_t GetOSPlatform();
inline constexpr std::int32_t kWindows9xPlatform = 1;

// The monotonic millisecond tick count; the ticks from t1 to t2 across a wrap of the count.
std::uint32_t GetTicks();
constexpr std::uint32_t TicksBetween(std::uint32_t t1, std::uint32_t t2) { return t2 - t1; }

// Now in UTC as a date-time: days since 1899-12-30, the time of day as the fraction.
double NowUTC();

// A new random GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hexadecimal).
std::string NewGuidStr();

}  // namespace dbe
