/*
 * Routes the free functions' readings and sleeps through one pointer to a clock object, which
 * starts at the system's clock and which ScopedClockOverride swaps and later puts back. The
 * pointer is shared without a lock and the replacement is held by address, so a clock must outlive
 * its override, and overrides must end in reverse order of their start.
 */
#include "clock.h"

#include <time.h>

#include <thread>

namespace os {
namespace {

class SystemClock final : public ClockSource {
 public:
  std::chrono::system_clock::time_point Now() const override {
    return std::chrono::system_clock::now();
  }
  std::uint32_t TickCountMs() const override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    // Keeping the low 32 bits makes the count start again at 0 after about 49.7 days; unsigned
    // subtraction of two readings still gives the right gap across one wrap.
    return static_cast<std::uint32_t>(ms);
  }
};

const SystemClock kSystemClock;
const ClockSource* active_clock = &kSystemClock;

}  // namespace

std::chrono::system_clock::time_point Now() { return active_clock->Now(); }

std::uint32_t TickCountMs() { return active_clock->TickCountMs(); }

void ClockSource::SleepMs(std::uint32_t ms) const {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SleepMs(std::uint32_t ms) { active_clock->SleepMs(ms); }

bool IsSystemClock() { return active_clock == &kSystemClock; }

LocalDateTime LocalNow() { return ToLocalDateTime(Now()); }

std::int64_t UnixSecondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(Now().time_since_epoch()).count();
}

LocalDateTime ToLocalDateTime(std::chrono::system_clock::time_point moment) {
  using namespace std::chrono;
  const auto since_epoch = moment.time_since_epoch();
  auto seconds = duration_cast<std::chrono::seconds>(since_epoch);
  auto ms = duration_cast<milliseconds>(since_epoch - seconds).count();
  // duration_cast rounds toward zero, so a moment 250 ms before 1970 gives 0 s and -250 ms;
  // borrowing a second turns that into -1 s and 750 ms.
  if (ms < 0) {
    ms += 1000;
    seconds -= std::chrono::seconds(1);
  }
  const time_t whole = static_cast<time_t>(seconds.count());
  tm local{};
  localtime_r(&whole, &local);
  return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                       local.tm_min,         local.tm_sec,     static_cast<int>(ms),
                       local.tm_wday};
}

ScopedClockOverride::ScopedClockOverride(const ClockSource& clock) : previous_(active_clock) {
  active_clock = &clock;
}

ScopedClockOverride::~ScopedClockOverride() { active_clock = previous_; }

}  // namespace os
