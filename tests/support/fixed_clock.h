// A process clock that stands still until a test sets it, for tests of code that reads the time
// or stamps moments.
// Install it with os::ScopedClockOverride.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

#include "platform/os/clock.h"

namespace testing_support {

class FixedClock final : public os::ClockSource {
 public:
  explicit FixedClock(std::chrono::system_clock::time_point now, std::uint32_t ticks = 0)
      : now_(now), ticks_(ticks) {}
  std::chrono::system_clock::time_point Now() const override { return now_; }
  std::uint32_t TickCountMs() const override { return ticks_; }
  void Set(std::chrono::system_clock::time_point now) { now_ = now; }

 private:
  std::chrono::system_clock::time_point now_;
  std::uint32_t ticks_;
};

inline std::chrono::system_clock::time_point UnixMoment(std::int64_t seconds) {
  return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
}

// A wall-clock moment in the process's local time zone.
inline std::chrono::system_clock::time_point LocalMoment(int year, int month, int day, int hour,
                                                         int minute) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&parts));
}

}  // namespace testing_support
