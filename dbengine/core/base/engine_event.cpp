#include "dbengine/core/base/engine_event.h"

#include <chrono>

namespace dbe {

void SignalEvent(TEvent& event) {
  // Notified under the lock: the woken waiter may free the event as soon as it returns.
  std::lock_guard<std::mutex> lock(event.mutex_);
  event.signalled_ = true;
  event.signalled_changed_.notify_one();
}

TWaitResult WaitForEvent(TEvent& event, std::int32_t timeout_ms) {
  std::unique_lock<std::mutex> lock(event.mutex_);
  const auto is_signalled = [&event] { return event.signalled_; };
  if (timeout_ms < 0) {
    event.signalled_changed_.wait(lock, is_signalled);
  } else if (!event.signalled_changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                                is_signalled)) {
    return TWaitResult::kTimeout;
  }
  event.signalled_ = false;
  return TWaitResult::kSignalled;
}

}  // namespace dbe
