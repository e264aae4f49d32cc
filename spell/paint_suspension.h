// When live underlining stops for a while: a paint slower than the cut-off counts as slow, and
// more slow paints within the window than allowed suspend the underlines until no key has been
// pressed for the restart time; a focus change, a mouse button release or the context menu end
// a suspension within 10 ms, and so does a selection that stopped changing. Times are the
// process clock's milliseconds; the timer runs on the loop. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/classlib/timer.h"

namespace spell {

struct TLiveTiming {
  std::uint32_t window_ms = 800;
  std::uint32_t bad_time_count = 2;
  std::uint32_t no_activity_restart_ms = 1600;
  std::uint32_t cutoff_ms = 300;
};

class TPaintSuspension {
 public:
  explicit TPaintSuspension(classlib::MessageLoop& loop = classlib::MainLoop());

  TLiveTiming Timing;

  bool Suspended() const { return suspended_; }
  // A paint took that long.
  void PaintTook(std::uint32_t elapsed_ms);
  // Every key-down keeps a suspension going while it may still be extended.
  void KeyDown();
  // Focus changes, mouse button releases and the context menu.
  void EndSoon();
  // The selection's length as the edit reports it now; true when it changed (underlines are
  // then suspended until it stops changing).
  bool SelectionChanged(int selection_length);

  // The suspension ended: the underlines are to be drawn again.
  std::function<void()> OnResume;

 private:
  void Suspend();
  void RestartSuspension();
  void TimerFired();

  classlib::TTimer timer_;
  bool suspended_ = false;
  bool may_extend_ = true;
  std::uint32_t window_start_ms_ = 0;
  std::uint32_t slow_count_ = 0;
  int last_selection_length_ = 0;
};

}  // namespace spell
