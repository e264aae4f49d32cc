// Word that the clipboard's content changed, delivered on the GUI thread from the message loop
// some moments after the change, once per change. GUI thread.
#pragma once

#include <functional>

namespace desktop {

class ClipboardWatch {
 public:
  virtual ~ClipboardWatch() = default;
  // Replaces the handler; an empty one stops the calls.
  virtual void SetChangeHandler(std::function<void()> handler) = 0;
};

}  // namespace desktop
