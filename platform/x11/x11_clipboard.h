// The CLIPBOARD selection of an X display as the program's clipboard. Reading asks the owner
// for TARGETS and converts each target, large ones through INCR, after checking the announced
// size; putting data back makes this client the owner, which serves every format it holds
// (INCR for large ones) until another client takes the selection. XFixes reports every change
// of owner, and an owner that ends or lets go to no one. Its own connection; events are handled from the message loop as they arrive and
// while a read waits. GUI thread; this header keeps Xlib to the backend.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/message_loop.h"
#include "platform/desktop/clipboard.h"
#include "platform/desktop/clipboard_format_registry.h"
#include "platform/desktop/clipboard_watch.h"

namespace x11 {

class X11Clipboard : public desktop::Clipboard, public desktop::ClipboardWatch {
 public:
  // An empty name means $DISPLAY. The registry and the loop must outlive the clipboard.
  // Throws std::runtime_error when the display cannot be opened or lacks XFixes.
  X11Clipboard(const std::string& display_name, desktop::ClipboardFormatRegistry& registry,
               classlib::MessageLoop& loop = classlib::MainLoop());
  ~X11Clipboard() override;
  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;

  bool Open(desktop::WindowHandle owner) override;
  bool Empty() override;
  bool SetData(desktop::ClipboardFormat format, std::vector<std::uint8_t> data) override;
  std::vector<desktop::ClipboardFormat> EnumFormats() override;
  desktop::ClipboardData GetData(desktop::ClipboardFormat format, std::uint64_t max_bytes) override;
  bool Close() override;
  // Notes the server's time: a change whose selection time is not later shows the clipboard
  // as it was before watching began.
  void SetChangeHandler(ChangeHandler handler) override;
  void SetHolderGoneHandler(std::function<void()> handler) override;
  // By the server's time of the last owner change another client made, against this client's
  // start.
  bool ChangedSinceCreated() override;

  // Handles the events that wait: requests for what this client serves, and owner changes.
  void ProcessEvents();
  bool OwnsSelection() const;
  // This client owns the selection, or the program's views do through their own connection
  // (the test is theirs to give: a copy in one of the program's text boxes).
  bool HeldByThisProgram() override;
  void SetViewsOwnSelectionTest(std::function<bool()> views_own);
  // Conversions of a format's data this client has answered (TARGETS and TIMESTAMP not
  // counted).
  std::uint64_t ReadsByOtherPrograms() const override;
  // Every request of another client for the selection (TARGETS, refused ones and each INCR
  // piece taken included).
  std::uint64_t RequestsByOtherPrograms() const override;
  // The client that made the window, as the server names it, is the program: its own requests
  // only (it may ask through another of its windows). Every other program's when the server
  // cannot name the window's client.
  std::uint64_t ReadsByProgramOf(desktop::WindowHandle window) const override;
  std::uint64_t RequestsByProgramOf(desktop::WindowHandle window) const override;
  std::string TextLineBreak() const override { return "\n"; }

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace x11
