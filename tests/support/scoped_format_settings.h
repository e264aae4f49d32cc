// Restores the class library's format settings when a test ends, and pins the local clock's
// date so that the two-digit year window and "today" are fixed.
#pragma once

#include <chrono>

#include "platform/classlib/format_settings.h"
#include "platform/os/clock.h"

namespace testing_support {

class ScopedFormatSettings {
 public:
  ScopedFormatSettings() : saved_(classlib::FormatSettings()) {}
  ~ScopedFormatSettings() { classlib::FormatSettings() = saved_; }
  ScopedFormatSettings(const ScopedFormatSettings&) = delete;
  ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

  classlib::TFormatSettings& operator*() { return classlib::FormatSettings(); }
  classlib::TFormatSettings* operator->() { return &classlib::FormatSettings(); }

 private:
  classlib::TFormatSettings saved_;
};

// A clock standing at 2026-06-15 12:00 UTC (the same local date in every time zone).
class FixedMidYearClock : public os::ClockSource {
 public:
  std::chrono::system_clock::time_point Now() const override {
    return std::chrono::sys_days{std::chrono::year{2026} / 6 / 15} + std::chrono::hours{12};
  }
  std::uint32_t TickCountMs() const override { return 0; }
};

class ScopedMidYearClock {
 public:
  ScopedMidYearClock() : override_(clock_) {}

 private:
  FixedMidYearClock clock_;
  os::ScopedClockOverride override_;
};

}  // namespace testing_support
