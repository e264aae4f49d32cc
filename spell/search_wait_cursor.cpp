#include "search_wait_cursor.h"

#include "platform/os/clock.h"

namespace spell {

TSearchWaitCursor::TSearchWaitCursor(bool enabled)
    : enabled_(enabled), start_ms_(os::TickCountMs()) {}

void TSearchWaitCursor::Tick() {
  if (!enabled_ || cursor_) return;
  // Unsigned difference: the tick count wraps.
  if (os::TickCountMs() - start_ms_ > kShowAfterMs) cursor_.emplace();
}

}  // namespace spell
