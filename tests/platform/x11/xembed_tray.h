// A notification area (an XEmbed system tray) on a test's X display: it owns the screen's tray
// selection, announces itself, and docks every icon that asks into its own window at the top
// left of the screen, so a program's tray icon shows and takes clicks as under a desktop panel.
// It serves the display from a thread of its own, on a connection of its own.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace testing_support {

class XEmbedTray {
 public:
  // Throws std::runtime_error when the display cannot be opened.
  explicit XEmbedTray(const std::string& display_name);
  ~XEmbedTray();
  XEmbedTray(const XEmbedTray&) = delete;
  XEmbedTray& operator=(const XEmbedTray&) = delete;

  // Icons docked so far.
  int DockedIcons() const { return docked_; }
  // Whether the tray has taken its selection and announced itself.
  bool Ready() const { return ready_; }

 private:
  void Serve(std::string display_name);

  std::atomic<bool> stop_{false};
  std::atomic<bool> ready_{false};
  std::atomic<bool> failed_{false};
  std::atomic<int> docked_{0};
  std::thread thread_;
};

}  // namespace testing_support
