/*
 * Each setter stores its value and lets Update start, keep or stop the loop's timer, so the
 * setters work in any order.
 */
#include "platform/classlib/timer.h"

namespace classlib {

void TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Update();
}

void TTimer::SetInterval(std::uint32_t interval_ms) {
  interval_ms_ = interval_ms;
  Update();
}

void TTimer::SetOnTimer(std::function<void()> handler) {
  on_timer_ = std::move(handler);
  Update();
}

void TTimer::Update() {
  const bool wanted = enabled_ && interval_ms_ > 0 && on_timer_;
  // The callback reads on_timer_ at each tick, so replacing the handler needs no restart.
  if (wanted && id_ != 0 && running_interval_ms_ == interval_ms_) return;  // keeps counting
  Release();
  if (!wanted) return;
  running_interval_ms_ = interval_ms_;
  id_ = loop_.SetTimer(interval_ms_, [this] {
    if (on_timer_) on_timer_();
  });
}

void TTimer::Release() {
  if (id_ == 0) return;
  loop_.KillTimer(id_);
  id_ = 0;
}

}  // namespace classlib
