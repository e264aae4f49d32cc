// A timer that fires on a thread of its own (the remote session's ping): while it is enabled,
// has a non-zero interval and a handler, a TTimerThread calls the handler every Interval
// milliseconds. Changing Enabled, Interval or the handler replaces the thread.
// The handler runs on the timer's thread. The owner's thread makes every change; stopping waits
// for a handler call in progress, except when the handler itself stops its timer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "dbengine/core/base/engine_event.h"

namespace dbe {

class TThreadTimer;

// The thread of one enabled timer. It shares its own state with the running thread, which
// keeps it alive until its loop has ended.
class TTimerThread : public std::enable_shared_from_this<TTimerThread> {
 public:
  TTimerThread(TThreadTimer& timer, std::int32_t interval_ms);
  TTimerThread(const TTimerThread&) = delete;
  TTimerThread& operator=(const TTimerThread&) = delete;

  void Start();
  // Ends the loop: waits for it, or lets it end alone when called on the thread itself.
  void StopThread();

 private:
  void Execute();

  TThreadTimer& timer_;
  const std::int32_t interval_ms_;
  TEvent event_;
  std::mutex start_mutex_;
  std::thread thread_;
};

class TThreadTimer {
 public:
  using TTimerEvent = std::function<void(TThreadTimer& sender)>;

  TThreadTimer() = default;
  ~TThreadTimer();
  TThreadTimer(const TThreadTimer&) = delete;
  TThreadTimer& operator=(const TThreadTimer&) = delete;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  std::int32_t Interval() const { return interval_ms_; }
  void SetInterval(std::int32_t interval_ms);
  void SetOnTimer(TTimerEvent on_timer);

  // The running thread, or nullptr.
  const TTimerThread* Thread() const { return thread_.get(); }

  // Calls the handler with this timer as sender, when one is set.
  void DoTimer();

 private:
  void UpdateTimer();
  void StopThread();

  std::int32_t interval_ms_ = 1000;
  bool enabled_ = false;
  mutable std::mutex on_timer_mutex_;  // the handler is read on the timer's thread
  TTimerEvent on_timer_;
  std::shared_ptr<TTimerThread> thread_;
};

}  // namespace dbe
