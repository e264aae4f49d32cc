#include "file_move.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "files.h"

namespace os {

bool MoveFileNoReplace(const std::string& from, const std::string& to) {
  const std::string native_from = ToNativePath(from);
  const std::string native_to = ToNativePath(to);
  if (native_from.empty() || native_to.empty()) {
    errno = ENOENT;
    return false;
  }
  if (::renameat2(AT_FDCWD, native_from.c_str(), AT_FDCWD, native_to.c_str(), RENAME_NOREPLACE) ==
      0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the flag: a hard link refuses a taken name just as atomically.
  if (::link(native_from.c_str(), native_to.c_str()) != 0) return false;
  if (::unlink(native_from.c_str()) != 0) {
    const int error = errno;
    ::unlink(native_to.c_str());
    errno = error;
    return false;
  }
  return true;
}

}  // namespace os
