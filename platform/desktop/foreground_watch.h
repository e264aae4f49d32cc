// Word that the desktop's front (active) window changed, as the desktop reports it (on X11 a
// change of the root window's _NET_ACTIVE_WINDOW). The handler asks WindowSystem which window
// is now in front. GUI thread.
#pragma once

#include <functional>

namespace desktop {

class ForegroundWatch {
 public:
  virtual ~ForegroundWatch() = default;
  // Replaces the handler; an empty one stops the calls.
  virtual void SetForegroundChangeHandler(std::function<void()> handler) = 0;
};

}  // namespace desktop
