// One running instance per key: a lock file (in the user's runtime folder, or one the caller
// names), held for the lifetime of the lock object and released by the kernel when the process ends, however it
// ends. A second holder of the same key, in this process or another, is refused.
#pragma once

#include <optional>
#include <string>

#include "platform/os/file_descriptor.h"

namespace os {

// $XDG_RUNTIME_DIR when it names a folder of this user that only they may enter; otherwise
// "/tmp/quillvane-<uid>", made private to the user when missing. Nothing when neither is usable
// (the fallback is someone else's, or not a folder).
std::optional<std::string> UserRuntimeFolder();

// The file name, in the folder, that a key's lock or doorbell uses: "quillvane-<hash of
// key><suffix>".
std::string InstanceFileName(const std::string& key, const std::string& suffix);

class InstanceLock {
 public:
  // Takes the lock named after the key (any text; the file name is a hash of it) in the
  // folder. Nothing when another holder has it. Throws std::system_error when the lock file
  // cannot be made or opened.
  static std::optional<InstanceLock> TryAcquire(const std::string& folder, const std::string& key);
  // Takes the lock of this very file (a native path), made when missing. Nothing when another
  // holder has it; throws std::system_error when the file cannot be made or opened.
  static std::optional<InstanceLock> TryAcquireFile(const std::string& path);

  const std::string& path() const { return path_; }

 private:
  InstanceLock(FileDescriptor fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

  FileDescriptor fd_;
  std::string path_;
};

}  // namespace os
