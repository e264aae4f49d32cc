#include "platform/sim/virtual_clock.h"

#include <algorithm>

#include "platform/classlib/message_loop.h"

namespace sim {
namespace {

// A fixed moment (2024-03-01 12:00:00 UTC), so dates in traces do not depend on the day.
constexpr std::chrono::seconds kStartSinceEpoch{1709294400};

}  // namespace

VirtualClock::VirtualClock(std::uint32_t start_tick_ms) : start_tick_ms_(start_tick_ms) {}

std::chrono::system_clock::time_point VirtualClock::Now() const {
  return std::chrono::system_clock::time_point(kStartSinceEpoch) +
         std::chrono::milliseconds(elapsed_ms_);
}

std::uint32_t VirtualClock::TickCountMs() const {
  return start_tick_ms_ + static_cast<std::uint32_t>(elapsed_ms_);
}

void VirtualClock::RunFor(classlib::MessageLoop& loop, std::uint32_t ms) {
  loop.ProcessMessages();
  for (std::uint32_t step = 0; step < ms; ++step) {
    Advance(1);
    loop.ProcessMessages();
  }
}

void VirtualClock::RunTimersFor(classlib::MessageLoop& loop, std::uint32_t ms) {
  loop.ProcessMessages();
  std::uint32_t left = ms;
  while (left > 0) {
    // A posted message is served a millisecond on, as RunFor serves it.
    const std::uint32_t step =
        loop.HasPendingMessages() ? 1 : std::max<std::uint32_t>(loop.MsUntilNextTimer(left), 1);
    Advance(step);
    left -= step;
    loop.ProcessMessages();
  }
}

}  // namespace sim
