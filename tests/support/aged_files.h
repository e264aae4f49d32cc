#pragma once

#include <optional>
#include <string>

#include "platform/os/files.h"
#include "support/file_bytes.h"

namespace testing_support {

// Makes files whose creation times strictly increase: file times advance in clock ticks
// (often several milliseconds), so each new file waits, on the file system and not on a
// timer, for the tick after the previous file's.
class AgedFiles {
 public:
  explicit AgedFiles(std::string probe_path) : probe_(std::move(probe_path)) {}

  void Make(const std::string& path) {
    if (last_) {
      for (;;) {
        WriteFileBytes(probe_, "");
        const auto probe_time = os::QueryFile(probe_)->created;
        os::DeleteFile(probe_);
        if (probe_time > *last_) break;
      }
    }
    WriteFileBytes(path, "x");
    last_ = os::QueryFile(path)->created;
  }

 private:
  std::string probe_;
  std::optional<os::FileTime> last_;
};

}  // namespace testing_support
