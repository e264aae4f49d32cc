#include "platform/os/instance_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/os/range_lock.h"

namespace os {
namespace {

// A folder this user owns and nobody else may write or enter.
bool IsPrivateFolder(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

std::uint64_t Fnv1a64(const std::string& text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const unsigned char byte : text) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

}  // namespace

std::optional<std::string> UserRuntimeFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime)) {
    return std::string(runtime);
  }
  const std::string fallback = "/tmp/quillvane-" + std::to_string(geteuid());
  // An existing folder is trusted only when it is ours and private (not planted by another user).
  if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  if (!IsPrivateFolder(fallback)) return std::nullopt;
  return fallback;
}

std::string InstanceFileName(const std::string& key, const std::string& suffix) {
  char name[40];
  std::snprintf(name, sizeof name, "quillvane-%016llx",
                static_cast<unsigned long long>(Fnv1a64(key)));
  return name + suffix;
}

std::optional<InstanceLock> InstanceLock::TryAcquire(const std::string& folder,
                                                     const std::string& key) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  return TryAcquireFile(path + InstanceFileName(key, ".lock"));
}

std::optional<InstanceLock> InstanceLock::TryAcquireFile(const std::string& path) {
  FileDescriptor fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.IsOpen()) {
    throw std::system_error(errno, std::generic_category(), "cannot open the lock file " + path);
  }
  // flock belongs to this open: a second open, in this process too, is refused.
  if (!TryShareLock(fd.Get(), RangeLockKind::kExclusive)) return std::nullopt;
  return InstanceLock(std::move(fd), path);
}

}  // namespace os
