// Another program on the simulated desktop that reads the clipboard's text at every change at
// once, as a clipboard sync tool does: a millisecond of virtual time after each change, through
// a window of its own, from the program's message loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "main_form_fixture.h"
#include "platform/desktop/clipboard_formats.h"

namespace testing_support {

class ClipboardWatcherProgram {
 public:
  explicit ClipboardWatcherProgram(ProgramInstance& program)
      : program_(program),
        window_(program.platform.desktop().windows().AddWindow({"clipboard sync", "Sync", 9999})),
        seen_changes_(program.platform.desktop().clipboard().ChangeCount()) {
    timer_ = program_.loop.SetTimer(1, [this] { ReadEachChange(); });
  }
  ~ClipboardWatcherProgram() { program_.loop.KillTimer(timer_); }
  ClipboardWatcherProgram(const ClipboardWatcherProgram&) = delete;
  ClipboardWatcherProgram& operator=(const ClipboardWatcherProgram&) = delete;

  // The texts read, one per change.
  std::vector<std::string> read;

 private:
  void ReadEachChange() {
    sim::SimClipboard& clipboard = program_.platform.desktop().clipboard();
    if (clipboard.ChangeCount() == seen_changes_) return;
    seen_changes_ = clipboard.ChangeCount();
    const auto* bytes = clipboard.ReadFromOtherProgram(desktop::kCfText, window_);
    if (bytes == nullptr) return;
    const std::string text(bytes->begin(), bytes->end());
    read.push_back(text.substr(0, text.find('\0')));
  }

  ProgramInstance& program_;
  desktop::WindowHandle window_;
  int seen_changes_;
  classlib::MessageLoop::TimerId timer_{};
};

}  // namespace testing_support
