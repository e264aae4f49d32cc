// A clipboard for tests: keeps the formats written to it and records how it was used; the
// test can make it refuse to open (another program holds it) or refuse data.
#pragma once

#include <map>
#include <vector>

#include "platform/desktop/clipboard.h"

namespace sim {

class SimClipboard : public desktop::Clipboard {
 public:
  bool Open(desktop::WindowHandle owner) override;
  bool Empty() override;
  bool SetData(desktop::ClipboardFormat format, std::vector<std::uint8_t> data) override;
  void Close() override { open_ = false; }

  bool IsOpen() const { return open_; }
  int OpenCount() const { return open_count_; }
  // What the clipboard holds, by format.
  const std::map<desktop::ClipboardFormat, std::vector<std::uint8_t>>& Formats() const {
    return formats_;
  }
  void RefuseOpen(bool refuse) { refuse_open_ = refuse; }
  void RefuseData(bool refuse) { refuse_data_ = refuse; }

 private:
  std::map<desktop::ClipboardFormat, std::vector<std::uint8_t>> formats_;
  bool open_ = false;
  int open_count_ = 0;
  bool refuse_open_ = false;
  bool refuse_data_ = false;
};

}  // namespace sim
