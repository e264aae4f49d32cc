// The class library's timer component: while enabled, with an interval above 0 and an OnTimer
// handler, it calls the handler on the loop's thread every Interval milliseconds. Enabling a
// running timer again with an unchanged interval does not restart its count; a new interval
// does. Loop thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/classlib/message_loop.h"

namespace classlib {

class TTimer {
 public:
  explicit TTimer(MessageLoop& loop = MainLoop()) : loop_(loop) {}
  ~TTimer() { Release(); }
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  std::uint32_t Interval() const { return interval_ms_; }
  void SetInterval(std::uint32_t interval_ms);

  void SetOnTimer(std::function<void()> handler);

 private:
  void Update();
  void Release();

  MessageLoop& loop_;
  std::function<void()> on_timer_;
  bool enabled_ = true;
  std::uint32_t interval_ms_ = 1000;
  MessageLoop::TimerId id_ = 0;  // 0 = no timer running
  std::uint32_t running_interval_ms_ = 0;
};

}  // namespace classlib
