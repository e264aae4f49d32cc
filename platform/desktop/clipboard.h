// The clipboard: open it, read the formats it holds in the desktop's order, or empty it and put
// data in formats named by their Windows ids, then close it. Only the one who opened it may
// read or write, and it must be closed again. GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop/clipboard_formats.h"
#include "platform/desktop/window_system.h"

namespace desktop {

// One format's data as the desktop gave it.
struct ClipboardData {
  enum class Outcome {
    kOk,           // bytes hold the data (possibly none)
    kUnavailable,  // the holder gave nothing for the format
    kTooLarge,     // the announced size passed the caller's limit, so nothing was fetched
  };
  Outcome outcome = Outcome::kUnavailable;
  std::vector<std::uint8_t> bytes;
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // False when another program holds it open. owner may be kNoWindow.
  virtual bool Open(WindowHandle owner) = 0;
  // Requires: open. Drops every format and makes the caller the owner.
  virtual bool Empty() = 0;
  // Requires: open. False when the data was refused; the clipboard then keeps nothing of it.
  virtual bool SetData(ClipboardFormat format, std::vector<std::uint8_t> data) = 0;
  // Requires: open. Every format the clipboard offers, in the desktop's order, each once.
  virtual std::vector<ClipboardFormat> EnumFormats() = 0;
  // Requires: open. The data of one format; one whose size is known to pass max_bytes before
  // it is fetched comes back kTooLarge without its bytes.
  virtual ClipboardData GetData(ClipboardFormat format, std::uint64_t max_bytes) = 0;
  // False when the desktop refused; the clipboard counts as closed either way.
  virtual bool Close() = 0;
  // Whether this program put the clipboard's content there: its own writes or a copy command
  // of one of its windows. Need not be open.
  virtual bool HeldByThisProgram() { return false; }
  // How many times another program has read data this program put on the clipboard, so a
  // paste can wait for the target to take its data before the clipboard changes again. A
  // desktop that cannot tell always answers 0.
  virtual std::uint64_t ReadsByOtherPrograms() const { return 0; }
  // How many requests other programs have made of what this program put on the clipboard:
  // the reads, and asks for the list of formats and refused asks too. A program may ask for
  // the list first or read twice for one paste: the paste is over once they have gone quiet.
  // A desktop that cannot tell always answers 0.
  virtual std::uint64_t RequestsByOtherPrograms() const { return 0; }
  // The same two counts for the program that made the window alone: a paste waits for its
  // target, whatever a clipboard watcher beside it reads at every change. A desktop that cannot
  // tell which program asked, or which made the window, counts every other program's.
  virtual std::uint64_t ReadsByProgramOf(WindowHandle window) const {
    (void)window;
    return ReadsByOtherPrograms();
  }
  virtual std::uint64_t RequestsByProgramOf(WindowHandle window) const {
    (void)window;
    return RequestsByOtherPrograms();
  }
  // The line break of the desktop's text, as other programs take it from the clipboard: CR LF
  // where the clipboard follows Windows, LF on X11 (a CR shows there as a box).
  virtual std::string TextLineBreak() const { return "\r\n"; }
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
