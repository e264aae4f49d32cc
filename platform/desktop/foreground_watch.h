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
  // Whether every change of the window WindowSystem calls the front one is announced now: only
  // then may the program stop looking for changes itself.
  virtual bool AnnouncesEveryChange() { return true; }
};

}  // namespace desktop
