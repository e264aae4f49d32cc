// The slow-paint rule and the timer that ends a suspension.
#include "paint_suspension.h"

#include "platform/os/clock.h"

namespace spell {

namespace {
// Counts slow paints and runs one timer that ends every suspension. PaintTook and SelectionChanged
// start a suspension, KeyDown and EndSoon change when the timer fires, and TimerFired clears the
// state and calls OnResume.
constexpr std::uint32_t kEndSoonMs = 10;
// A paint longer than this is a clock jump, not a slow paint.
constexpr std::uint32_t kLongestCountedPaintMs = 0xFFFFF;
}  // namespace

TPaintSuspension::TPaintSuspension(classlib::MessageLoop& loop) : timer_(loop) {
  timer_.SetEnabled(false);
  timer_.SetOnTimer([this] { TimerFired(); });
}

void TPaintSuspension::PaintTook(std::uint32_t elapsed_ms) {
  if (elapsed_ms <= Timing.cutoff_ms || elapsed_ms >= kLongestCountedPaintMs) return;
  const std::uint32_t now = os::TickCountMs();
  // The window runs from its first slow paint, and unsigned subtraction keeps the age right when
  // the tick count wraps. With the default limit of 2, the third slow paint within 800 ms
  // suspends.
  if (slow_count_ > 0 && now - window_start_ms_ < Timing.window_ms) {
    if (++slow_count_ > Timing.bad_time_count) Suspend();
  } else {
    window_start_ms_ = now;
    slow_count_ = 1;
  }
}

void TPaintSuspension::Suspend() {
  suspended_ = true;
  RestartSuspension();
}

void TPaintSuspension::RestartSuspension() {
  if (!suspended_) return;
  timer_.SetEnabled(false);
  timer_.SetInterval(Timing.no_activity_restart_ms);
  timer_.SetEnabled(true);
}

void TPaintSuspension::KeyDown() {
  if (may_extend_) RestartSuspension();
}

void TPaintSuspension::EndSoon() {
  if (!suspended_) return;
  timer_.SetEnabled(false);
  timer_.SetInterval(kEndSoonMs);
  timer_.SetEnabled(true);
}

bool TPaintSuspension::SelectionChanged(int selection_length) {
  if (selection_length == last_selection_length_) return false;
  // Once the selection is gone, key presses no longer prolong the suspension until TimerFired
  // allows it again.
  if (selection_length == 0) may_extend_ = false;
  suspended_ = true;
  RestartSuspension();
  last_selection_length_ = selection_length;
  return true;
}

void TPaintSuspension::TimerFired() {
  if (!suspended_) return;
  timer_.SetEnabled(false);
  // Cleared before OnResume, so a handler that redraws already sees Suspended() as false.
  suspended_ = false;
  may_extend_ = true;
  if (OnResume) OnResume();
}

}  // namespace spell
