// Another client that reads CLIPBOARD's text at every change at once, as a clipboard sync tool
// does: XFixes tells it of each new owner, and it converts UTF8_STRING through a window of its
// own. It runs on its own connection and thread and keeps what it read.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class ClipboardWatcher {
 public:
  // Watching before it returns. Throws std::runtime_error when the display cannot be opened or
  // lacks XFixes.
  explicit ClipboardWatcher(const std::string& display_name);
  ~ClipboardWatcher();
  ClipboardWatcher(const ClipboardWatcher&) = delete;
  ClipboardWatcher& operator=(const ClipboardWatcher&) = delete;

  // The texts read so far, one per change that served one.
  std::vector<std::string> Read() const;

 private:
  void Run(const std::string& display_name);

  mutable std::mutex mutex_;
  std::vector<std::string> read_;
  std::atomic<bool> watching_{false};
  std::atomic<bool> failed_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace testing_support
