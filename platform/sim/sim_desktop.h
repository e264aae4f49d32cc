// The whole simulated desktop of a scenario test: one virtual clock, installed as the process
// clock for the desktop's lifetime, one trace that every part writes to, and the clipboard,
// keyboard, windows, screen and format registry. Make one per test, on the GUI thread.
#pragma once

#include "platform/classlib/message_loop.h"
#include "platform/os/clock.h"
#include "platform/sim/clipboard_format_registry_sim.h"
#include "platform/sim/sim_clipboard.h"
#include "platform/sim/sim_keyboard.h"
#include "platform/sim/sim_screen.h"
#include "platform/sim/sim_trace.h"
#include "platform/sim/sim_window_system.h"
#include "platform/sim/virtual_clock.h"

namespace sim {

class SimDesktop {
 public:
  explicit SimDesktop(classlib::MessageLoop& loop = classlib::MainLoop());
  SimDesktop(const SimDesktop&) = delete;
  SimDesktop& operator=(const SimDesktop&) = delete;

  VirtualClock& clock() { return clock_; }
  SimTrace& trace() { return trace_; }
  SimClipboard& clipboard() { return clipboard_; }
  SimKeyboard& keyboard() { return keyboard_; }
  SimWindowSystem& windows() { return windows_; }
  SimScreen& screen() { return screen_; }
  ClipboardFormatRegistrySim& formats() { return formats_; }
  classlib::MessageLoop& loop() { return loop_; }

  // Lets ms of virtual time pass with the message loop running.
  void RunFor(std::uint32_t ms) { clock_.RunFor(loop_, ms); }
  // The same for long spans in which only the loop's timers act (VirtualClock says how).
  void RunTimersFor(std::uint32_t ms) { clock_.RunTimersFor(loop_, ms); }

 private:
  classlib::MessageLoop& loop_;
  VirtualClock clock_;
  os::ScopedClockOverride clock_override_;
  SimTrace trace_;
  SimClipboard clipboard_;
  SimKeyboard keyboard_;
  SimWindowSystem windows_;
  SimScreen screen_;
  ClipboardFormatRegistrySim formats_;
};

}  // namespace sim
