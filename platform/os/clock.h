// The local wall clock and the millisecond tick count.
// Tests replace both through a ScopedClockOverride; the headless desktop's virtual clock
// installs one the same way.
#pragma once

#include <chrono>
#include <cstdint>

namespace os {

// A moment broken down in local time.
struct LocalDateTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int day_of_week = 0;  // 0 = Sunday
};

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual std::chrono::system_clock::time_point Now() const = 0;
  // Milliseconds since an arbitrary start, monotonic; wraps as a 32-bit count.
  virtual std::uint32_t TickCountMs() const = 0;
  // Waits that many milliseconds without dispatching anything. A virtual clock advances
  // itself instead of waiting.
  virtual void SleepMs(std::uint32_t ms) const;
};

std::chrono::system_clock::time_point Now();
std::uint32_t TickCountMs();
// Sleeps on the process clock: real time, or virtual time under a simulation.
void SleepMs(std::uint32_t ms);
// Whether the process clock is the system's, not a replacement: only then does a wait for a
// timer end when the timer falls due.
bool IsSystemClock();
LocalDateTime LocalNow();
// Seconds since 1970 on the process clock, as the program stores moments in options.
std::int64_t UnixSecondsNow();
LocalDateTime ToLocalDateTime(std::chrono::system_clock::time_point moment);

// Makes a clock the process clock for its lifetime. Not nestable across threads;
// the program has one GUI thread.
class ScopedClockOverride {
 public:
  explicit ScopedClockOverride(const ClockSource& clock);
  ~ScopedClockOverride();
  ScopedClockOverride(const ScopedClockOverride&) = delete;
  ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;

 private:
  const ClockSource* previous_;
};

}  // namespace os
