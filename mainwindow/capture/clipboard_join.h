// Whether a clipboard change notice is a copy to capture or only shows what the clipboard held
// before the program joined the watch. The rule, kept here alone:
// - Joining tells at once what the clipboard holds. A notice of content set before the watch
//   began that comes within 100 ms of any join is that join's own: it is not scheduled.
// - A reset join (start-up, capture switched on, the re-establish command) passes over what
//   the clipboard already holds, however late its notice comes: no capture runs until a notice
//   shows a copy made since the join, however soon that copy comes. The program's own copy
//   command (a forced capture) still captures.
// - A join for a new source window keeps capturing: a late notice of its own is captured
//   again, and so is filed as a duplicate of the capture before it.
// - At start-up, a copy another program made after the program started, before the watch
//   began, counts as made since the join (the start-up hands it in as such a notice).
// Clock values are the 32-bit millisecond tick count, compared by unsigned difference.
#pragma once

#include <cstdint>

#include "platform/desktop/clipboard_watch.h"

namespace mainwindow {

class ClipboardJoin {
 public:
  // A join that passes over what the clipboard holds.
  void Reset(std::uint32_t now_ms) {
    CaptureResetPending = true;
    LastChainReestablishClock = now_ms;
  }
  // A join that keeps capturing: only its own notice is passed over.
  void Rejoined(std::uint32_t now_ms) { LastChainReestablishClock = now_ms; }

  // Takes in a change notice; whether it is scheduled as a capture.
  bool TakeNotice(const desktop::ClipboardChange& change, std::uint32_t now_ms) {
    if (!change.SetBeforeWatching) {
      CaptureResetPending = false;
      return true;
    }
    return now_ms - LastChainReestablishClock >= kJoinNoticeMs;
  }

  // No copy has shown since the last reset join: the clipboard holds what it held before,
  // which is no new clip.
  bool HoldsWhatWasThereBefore() const { return CaptureResetPending; }

 private:
  static constexpr std::uint32_t kJoinNoticeMs = 100;

  bool CaptureResetPending = false;
  std::uint32_t LastChainReestablishClock = 0;
};

}  // namespace mainwindow
