// A text box in another program's window on the simulated desktop: it reads the keys the
// program injects while its window is in front, every 10 ms of virtual time from the program's
// message loop, as a real one reads them from the server. Ctrl+A selects everything, Ctrl+C
// copies the selection, Ctrl+V reads the clipboard's text then, and Tab types a tab. Keys
// injected before it was made are not its.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "main_form_fixture.h"

namespace testing_support {

class ForeignTextBox {
 public:
  ForeignTextBox(ProgramInstance& program, desktop::WindowHandle window)
      : program_(program),
        window_(window),
        read_(program.platform.desktop().keyboard().InjectedEvents().size()) {
    timer_ = program_.loop.SetTimer(10, [this] { ReadKeys(); });
  }
  ~ForeignTextBox() { program_.loop.KillTimer(timer_); }
  ForeignTextBox(const ForeignTextBox&) = delete;
  ForeignTextBox& operator=(const ForeignTextBox&) = delete;

  std::string text;
  std::size_t sel_start = 0;
  std::size_t sel_length = 0;
  int copies = 0;
  int pastes = 0;

 private:
  static constexpr desktop::VirtualKey kVkTab = 0x09;

  static bool IsControl(desktop::VirtualKey key) {
    return key == desktop::kVkControl || key == desktop::kVkLeftControl ||
           key == desktop::kVkRightControl;
  }
  void Type(const std::string& typed) {
    text.replace(sel_start, sel_length, typed);
    sel_start += typed.size();
    sel_length = 0;
  }
  void ReadKeys() {
    sim::SimDesktop& desk = program_.platform.desktop();
    const auto& events = desk.keyboard().InjectedEvents();
    for (; read_ < events.size(); ++read_) {
      const sim::KeyEvent& event = events[read_];
      const bool down = event.direction == desktop::KeyDirection::kDown;
      if (IsControl(event.key)) {
        control_down_ = down;
        continue;
      }
      if (!down || desk.windows().ForegroundWindow() != window_) continue;
      if (!control_down_) {
        if (event.key == kVkTab) Type("\t");
        continue;
      }
      if (event.key == 'A') {
        sel_start = 0;
        sel_length = text.size();
      } else if (event.key == 'C' && sel_length > 0) {
        ++copies;
        std::vector<std::uint8_t> bytes(text.begin() + sel_start,
                                        text.begin() + sel_start + sel_length);
        bytes.push_back(0);
        desk.clipboard().PutFromOtherProgram({{desktop::kCfText, bytes}});
      } else if (event.key == 'V') {
        const auto* bytes = desk.clipboard().ReadFromOtherProgram(desktop::kCfText);
        if (bytes == nullptr) continue;
        ++pastes;
        std::string pasted(bytes->begin(), bytes->end());
        Type(pasted.substr(0, pasted.find('\0')));
      }
    }
  }

  ProgramInstance& program_;
  desktop::WindowHandle window_;
  classlib::MessageLoop::TimerId timer_{};
  std::size_t read_ = 0;
  bool control_down_ = false;
};

}  // namespace testing_support
