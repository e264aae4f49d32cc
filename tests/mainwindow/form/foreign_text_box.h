// A text box in another program's window on the simulated desktop: it reads the keys the
// program injects while its window is in front, every 10 ms of virtual time from the program's
// message loop, as a real one reads them from the server. Ctrl+A selects everything, Ctrl+C
// copies the selection, Ctrl+V reads the clipboard's text then, and Tab types a tab. Keys
// injected before it was made are not its. Set to read more than once per paste, it pastes as
// a rich text editor does: it asks for the list of formats, reads the text, and reads it again
// a little later, typing what the last read gave; the keys after Ctrl+V wait meanwhile. Set
// to read late, it reads that long after it took the Ctrl+V, as a busy program does. It reads
// through its own window, so the desktop can tell its reads from another program's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "main_form_fixture.h"
#include "platform/os/clock.h"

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
  // Reads of the clipboard per Ctrl+V, each but the first kRereadMs after the one before.
  int reads_per_paste = 1;
  // Pastes whose reads gave different texts.
  int differing_reads = 0;
  // How long after the Ctrl+V the paste's first read comes; 0: at once.
  std::uint32_t first_read_delay_ms = 0;

  static constexpr std::uint32_t kRereadMs = 50;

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
  std::optional<std::string> ReadText() {
    const auto* bytes =
        program_.platform.desktop().clipboard().ReadFromOtherProgram(desktop::kCfText, window_);
    if (bytes == nullptr) return std::nullopt;
    const std::string read(bytes->begin(), bytes->end());
    return read.substr(0, read.find('\0'));
  }
  // The paste's reads after the first, when they are due; whether the paste is over.
  bool ReadAgain() {
    while (reads_left_ > 0) {
      if (static_cast<std::int32_t>(os::TickCountMs() - next_read_ms_) < 0) return false;
      const std::optional<std::string> again = ReadText();
      // A late first read has nothing before it to differ from.
      if (pasting_ && again != pasting_) ++differing_reads;
      if (again) pasting_ = again;
      --reads_left_;
      next_read_ms_ = os::TickCountMs() + kRereadMs;
    }
    if (pasting_) Type(*pasting_);
    return true;
  }
  void ReadKeys() {
    if (reads_left_ > 0 && !ReadAgain()) return;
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
        if (reads_per_paste > 1) desk.clipboard().ListFormatsForOtherProgram(window_);
        if (first_read_delay_ms > 0) {
          ++pastes;
          pasting_.reset();
          reads_left_ = reads_per_paste;
          next_read_ms_ = os::TickCountMs() + first_read_delay_ms;
          ++read_;
          return;
        }
        pasting_ = ReadText();
        if (!pasting_) continue;
        ++pastes;
        reads_left_ = reads_per_paste - 1;
        next_read_ms_ = os::TickCountMs() + kRereadMs;
        if (reads_left_ == 0) {
          Type(*pasting_);
        } else {
          ++read_;
          return;
        }
      }
    }
  }

  ProgramInstance& program_;
  desktop::WindowHandle window_;
  classlib::MessageLoop::TimerId timer_{};
  std::size_t read_ = 0;
  bool control_down_ = false;
  // The paste under way: what it read last, the reads still to come and when the next is due.
  std::optional<std::string> pasting_;
  int reads_left_ = 0;
  std::uint32_t next_read_ms_ = 0;
};

}  // namespace testing_support
