// The simulated desktop as the platform a main window runs on: its windows, screen, clipboard
// and format registry, no widgets (forms run headless, modal shows and file dialogs answered by
// the test's script), a tray, and beeps and program steps written to the desktop's trace.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop/platform.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_file_dialogs.h"
#include "platform/sim/sim_hot_key_manager.h"
#include "platform/sim/sim_modal_driver.h"
#include "platform/sim/sim_printing.h"
#include "platform/sim/sim_program_icons.h"
#include "platform/sim/sim_sound_player.h"

namespace sim {

class SimPlatform : public desktop::Platform {
 public:
  static constexpr std::uint32_t kDefaultDoubleClickIntervalMs = 400;

  explicit SimPlatform(classlib::MessageLoop& loop)
      : desktop_(loop), modal_(desktop_.trace()), hotkeys_(loop, desktop_.trace()),
        file_dialogs_(desktop_.trace()) {}

  desktop::WindowSystem& Windows() override { return desktop_.windows(); }
  desktop::Screen& ScreenInfo() override { return desktop_.screen(); }
  desktop::ClipboardFormatRegistry& Formats() override { return desktop_.formats(); }
  desktop::Clipboard& ClipboardAccess() override { return desktop_.clipboard(); }
  desktop::ClipboardWatch& ClipboardChanges() override { return desktop_.clipboard(); }
  desktop::Keyboard& KeyboardAccess() override { return desktop_.keyboard(); }
  desktop::ForegroundWatch* ForegroundChanges() override { return &desktop_.windows(); }
  desktop::FileDialogs& FileDialogAccess() override { return file_dialogs_; }
  // The file dialogs' script and what they were asked.
  SimFileDialogs& FileDialogScript() { return file_dialogs_; }
  desktop::THotKeyManager& HotKeys() override { return hotkeys_; }
  SimHotKeyManager& SimHotKeys() { return hotkeys_; }
  std::unique_ptr<desktop::SoundPlayer> MakeSoundPlayer() override {
    return std::make_unique<SimSoundPlayer>(desktop_.trace());
  }
  desktop::Printing* Printers() override { return &printing_; }
  SimPrinting& Printer() { return printing_; }
  desktop::ProgramIcons* Icons() override { return &icons_; }
  SimProgramIcons& ProgramIconScript() { return icons_; }
  classlib::TViewFactory* Views() override { return &modal_; }
  SimModalDriver& Modal() { return modal_; }
  bool HasTray() const override { return has_tray_; }
  void SetHasTray(bool has_tray) { has_tray_ = has_tray; }
  // A desktop's usual 400 ms until a test sets another; none for a desktop that gives none.
  std::optional<std::uint32_t> DoubleClickIntervalMs() const override {
    return double_click_interval_ms_;
  }
  void SetDoubleClickIntervalMs(std::optional<std::uint32_t> interval_ms) {
    double_click_interval_ms_ = interval_ms;
  }
  // None until a test names one: a test run must never start programs at the user's login.
  std::string LoginStartFolder() const override { return login_start_folder_; }
  void SetLoginStartFolder(std::string folder) { login_start_folder_ = std::move(folder); }
  void Beep() override { Trace("beep"); }
  void Trace(const std::string& event) override { desktop_.trace().Add(event); }

  SimDesktop& desktop() { return desktop_; }
  // Whether the trace holds the event (its lines are "<ms> <event>").
  bool Traced(const std::string& event) const { return Count(event) > 0; }
  std::ptrdiff_t Count(const std::string& event) const {
    const auto& lines = desktop_trace().Lines();
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.size() > event.size() && line.ends_with(" " + event) &&
             line.find(' ') == line.size() - event.size() - 1;
    });
  }

 private:
  const SimTrace& desktop_trace() const { return const_cast<SimDesktop&>(desktop_).trace(); }

  SimDesktop desktop_;
  SimModalDriver modal_;
  SimHotKeyManager hotkeys_;
  SimPrinting printing_;
  SimProgramIcons icons_;
  SimFileDialogs file_dialogs_;
  bool has_tray_ = true;
  std::optional<std::uint32_t> double_click_interval_ms_ = kDefaultDoubleClickIntervalMs;
  std::string login_start_folder_;
};

}  // namespace sim
