// A Wayland session of the test's own: Weston drawing into a window on the test's Xvfb, with
// XWayland for X11 clients. Its X11 back end gives it a seat, which a native Wayland client
// needs to set the clipboard (the headless back end has none). X11 programs reach the session
// through xwayland_display(), native Wayland ones through wayland_socket(); a screenshot of the
// Xvfb shows the whole session as the compositor draws it. Tests skip when a program of the
// session is not installed; one that is installed and does not start is a failure.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace testing_support {

class WestonNest {
 public:
  // The first of weston, Xwayland and wl-copy that is not on PATH; nothing when all are.
  static std::optional<std::string> MissingProgram();

  // Starts Weston in a window of the host display and waits until it names XWayland's display.
  // Throws std::runtime_error (with the end of Weston's log) when it does not start.
  explicit WestonNest(const std::string& host_display);
  // Ends the copies still serving, then Weston, which ends XWayland and its own clients.
  ~WestonNest();
  WestonNest(const WestonNest&) = delete;
  WestonNest& operator=(const WestonNest&) = delete;

  // The absolute path of the compositor's socket: a WAYLAND_DISPLAY that works from any
  // runtime folder.
  const std::string& wayland_socket() const { return wayland_socket_; }
  // ":<number>"
  const std::string& xwayland_display() const { return xwayland_display_; }

  // Puts the text (as UTF-8 plain text) on the clipboard through wl-copy, a native Wayland
  // client, which serves it until another copy takes its place or the session ends. Throws
  // std::runtime_error when wl-copy cannot be started.
  void CopyText(const std::string& text);

 private:
  // Starts the program (arguments[0], a path) in the session's runtime folder with the
  // environment's entries ("NAME=value") in place of the test's own.
  pid_t Spawn(const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment);
  std::string LogTail() const;

  TempDir runtime_;
  std::string log_path_;
  std::string wayland_socket_;
  std::string xwayland_display_;
  pid_t pid_ = -1;
  std::vector<pid_t> copies_;
};

}  // namespace testing_support
