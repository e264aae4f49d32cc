// An auto-reset event: one signal releases one wait (or the next one to come), then the event
// is clear again. Unnamed and not signalled when created; safe to use from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace dbe {

enum class TWaitResult : std::int32_t {
  kAbandoned = 0,
  kSignalled = 1,
  kTimeout = 2,
  kFailed = 3,
};

class TEvent {
 public:
  TEvent() = default;
  TEvent(const TEvent&) = delete;
  TEvent& operator=(const TEvent&) = delete;

 private:
  friend void SignalEvent(TEvent& event);
  friend TWaitResult WaitForEvent(TEvent& event, std::int32_t timeout_ms);

  std::mutex mutex_;
  std::condition_variable signalled_changed_;
  bool signalled_ = false;
};

void SignalEvent(TEvent& event);

// Waits until the event is signalled (and clears it) or the time runs out; a negative time-out
// waits for ever.
TWaitResult WaitForEvent(TEvent& event, std::int32_t timeout_ms);

}  // namespace dbe
