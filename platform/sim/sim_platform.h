// The simulated desktop as the platform a main window runs on: its windows, screen and format
// registry, no views (forms run headless), beeps and program steps written to a trace.
#pragma once

#include <string>
#include <vector>

#include "platform/desktop/platform.h"
#include "platform/sim/clipboard_format_registry_sim.h"
#include "platform/sim/sim_screen.h"
#include "platform/sim/sim_window_system.h"

namespace sim {

class SimPlatform : public desktop::Platform {
 public:
  desktop::WindowSystem& Windows() override { return windows_; }
  desktop::Screen& ScreenInfo() override { return screen_; }
  desktop::ClipboardFormatRegistry& Formats() override { return formats_; }
  classlib::TViewFactory* Views() override { return nullptr; }
  bool HasTray() const override { return has_tray_; }
  void SetHasTray(bool has_tray) { has_tray_ = has_tray; }
  void Beep() override { Trace("beep"); }
  void Trace(const std::string& event) override { trace_.push_back(event); }

  SimWindowSystem& windows() { return windows_; }
  SimScreen& screen() { return screen_; }
  const std::vector<std::string>& TraceLines() const { return trace_; }
  void ClearTrace() { trace_.clear(); }

 private:
  SimWindowSystem windows_;
  SimScreen screen_;
  ClipboardFormatRegistrySim formats_;
  std::vector<std::string> trace_;
  bool has_tray_ = true;
};

}  // namespace sim
