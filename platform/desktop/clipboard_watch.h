// Word that the clipboard's content changed, delivered on the GUI thread from the message loop
// some moments after the change, once per change; and word that it lost its content with the
// program that held it (on X11 the clipboard lives in its holder, so it empties when that
// program ends or lets it go to no one). GUI thread.
#pragma once

#include <functional>

namespace desktop {

// What a change notice tells of the change.
struct ClipboardChange {
  // The content was put on the clipboard before the current change handler was given: the
  // notice shows the clipboard as it was before watching began, not a copy made since.
  bool SetBeforeWatching = false;
};

class ClipboardWatch {
 public:
  using ChangeHandler = std::function<void(const ClipboardChange&)>;

  virtual ~ClipboardWatch() = default;
  // Replaces the handler; an empty one stops the calls. Watching begins anew with each
  // handler given.
  virtual void SetChangeHandler(ChangeHandler handler) = 0;
  // Replaces the handler of an emptied clipboard, called from the loop while the clipboard is
  // still held by no one; an empty one stops the calls.
  virtual void SetHolderGoneHandler(std::function<void()> handler) = 0;
  // Whether another program has put something on the clipboard since this watch was made, as
  // the program started; a desktop that cannot tell answers no.
  virtual bool ChangedSinceCreated() { return false; }
};

}  // namespace desktop
