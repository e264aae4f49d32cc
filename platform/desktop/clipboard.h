// Writing the clipboard: open it, empty it, put data in formats named by their Windows ids,
// close it. Only the one who opened it may write, and it must be closed again. GUI thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/desktop/clipboard_formats.h"
#include "platform/desktop/window_system.h"

namespace desktop {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // False when another program holds it open. owner may be kNoWindow.
  virtual bool Open(WindowHandle owner) = 0;
  // Requires: open. Drops every format and makes the caller the owner.
  virtual bool Empty() = 0;
  // Requires: open. False when the data was refused; the clipboard then keeps nothing of it.
  virtual bool SetData(ClipboardFormat format, std::vector<std::uint8_t> data) = 0;
  virtual void Close() = 0;
};

// Keeps the clipboard open for one scope: closed again on every path out.
class ClipboardSession {
 public:
  ClipboardSession(Clipboard& clipboard, WindowHandle owner)
      : clipboard_(clipboard), open_(clipboard.Open(owner)) {}
  ~ClipboardSession() {
    if (open_) clipboard_.Close();
  }
  ClipboardSession(const ClipboardSession&) = delete;
  ClipboardSession& operator=(const ClipboardSession&) = delete;

  bool IsOpen() const { return open_; }

 private:
  Clipboard& clipboard_;
  bool open_;
};

}  // namespace desktop
