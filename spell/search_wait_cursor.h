// The wait cursor of a long search for the next problem word (or of a word count): it shows
// once the search has run for more than a second, looked at word by word, and goes when the
// search stops, on every way out. GUI thread.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/desktop/wait_cursor.h"

namespace spell {

class TSearchWaitCursor {
 public:
  static constexpr std::uint32_t kShowAfterMs = 1000;

  // Not enabled: the search never shows it.
  explicit TSearchWaitCursor(bool enabled);
  // After each word: shows the cursor once the search has lasted long enough.
  void Tick();
  // The search stopped: the previous cursor comes back.
  void Stop() { cursor_.reset(); }
  bool Showing() const { return cursor_.has_value(); }

 private:
  bool enabled_;
  std::uint32_t start_ms_;
  std::optional<desktop::ScopedWaitCursor> cursor_;
};

}  // namespace spell
