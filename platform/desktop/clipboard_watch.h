// Word that the clipboard's content changed, delivered on the GUI thread from the message loop
// some moments after the change, once per change; and word that it lost its content with the
// program that held it (on X11 the clipboard lives in its holder, so it empties when that
// program ends or lets it go to no one). GUI thread.
#pragma once

#include <functional>

namespace desktop {

class ClipboardWatch {
 public:
  virtual ~ClipboardWatch() = default;
  // Replaces the handler; an empty one stops the calls.
  virtual void SetChangeHandler(std::function<void()> handler) = 0;
  // Replaces the handler of an emptied clipboard, called from the loop while the clipboard is
  // still held by no one; an empty one stops the calls.
  virtual void SetHolderGoneHandler(std::function<void()> handler) = 0;
};

}  // namespace desktop
