/*
 * Writes lines straight to the memo, or holds them until the outermost batch ends.
 */
#include "memo_line_sink.h"

#include <utility>

namespace classlib {

void TMemoLineSink::AppendLine(const std::string& line) {
  if (update_depth_ > 0) {
    pending_.push_back(line);
    return;
  }
  memo_.AppendLines({line});
}

void TMemoLineSink::Clear() {
  pending_.clear();
  memo_.SetLines({});
}

void TMemoLineSink::EndUpdate() {
  if (update_depth_ == 0) return;  // an unpaired end
  // With two nested begins, the first end leaves depth 1 and flushes nothing.
  if (--update_depth_ > 0) return;
  memo_.AppendLines(std::exchange(pending_, {}));
}

}  // namespace classlib
