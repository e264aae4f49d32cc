// The simulated desktop's one clock: wall time and the tick count advance only when a test
// (or a sleep on the process clock) moves them, so every run of a scenario sees the same
// times. Installed as the process clock by the simulated desktop. GUI thread.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/os/clock.h"

namespace classlib {
class MessageLoop;
}

namespace sim {

class VirtualClock : public os::ClockSource {
 public:
  // The tick count starts at start_tick_ms, so tests can start just before the 32-bit wrap.
  explicit VirtualClock(std::uint32_t start_tick_ms = 0x10000);

  std::chrono::system_clock::time_point Now() const override;
  std::uint32_t TickCountMs() const override;
  // Time moves on at once; nothing is dispatched.
  void SleepMs(std::uint32_t ms) const override { elapsed_ms_ += ms; }

  void Advance(std::uint32_t ms) { elapsed_ms_ += ms; }
  std::uint64_t ElapsedMs() const { return elapsed_ms_; }

  // Moves time on by ms one millisecond at a time, dispatching the loop's messages and the
  // timers that fall due at each step, as a running loop would.
  void RunFor(classlib::MessageLoop& loop, std::uint32_t ms);
  // As RunFor, but an idle loop moves straight on to its next timer: for scenarios of hours,
  // which a step every millisecond makes minutes long. Only what is in the loop acts on time:
  // a worker thread or another process gets no real time to answer in.
  void RunTimersFor(classlib::MessageLoop& loop, std::uint32_t ms);

 private:
  const std::uint32_t start_tick_ms_;
  mutable std::uint64_t elapsed_ms_ = 0;  // a sleep through the const clock interface moves it
};

}  // namespace sim
