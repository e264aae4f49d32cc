// Marks a paste as running for its whole length, exceptions included: a command that arrives
// while the paste pumps messages sees the flag and is refused.
#pragma once

namespace mainwindow {

class PasteInProgress {
 public:
  explicit PasteInProgress(bool& running) : running_(running) { running_ = true; }
  ~PasteInProgress() { running_ = false; }
  PasteInProgress(const PasteInProgress&) = delete;
  PasteInProgress& operator=(const PasteInProgress&) = delete;

 private:
  bool& running_;
};

}  // namespace mainwindow
