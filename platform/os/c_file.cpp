/*
 * Opens a C stream in steps instead of calling fopen, so that the file's type is checked before
 * anything can block on it or empty it. The mode letters become open flags, the open descriptor is
 * examined, and only then is it truncated if asked and wrapped in a stream. Failures return an
 * empty handle.
 */
#include "c_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "file_descriptor.h"
#include "files.h"

namespace os {
namespace {

struct OpenMode {
  char kind = 'r';  // 'r', 'w' or 'a'
  bool update = false;
  bool exclusive = false;
};

std::optional<OpenMode> ParseMode(std::string_view letters) {
  if (letters.empty()) return std::nullopt;
  OpenMode mode;
  mode.kind = letters[0];
  if (mode.kind != 'r' && mode.kind != 'w' && mode.kind != 'a') return std::nullopt;
  // The letters 'b' and 'e' are accepted without being recorded, since the descriptor is always
  // opened close-on-exec and the stream always binary.
  for (const char letter : letters.substr(1)) {
    if (letter == '+') {
      mode.update = true;
    } else if (letter == 'x') {
      mode.exclusive = true;
    } else if (letter != 'b' && letter != 'e') {
      return std::nullopt;
    }
  }
  return mode;
}

int OpenFlags(const OpenMode& mode) {
  int flags = O_CLOEXEC | O_NONBLOCK;
  if (mode.update) {
    flags |= O_RDWR;
  } else {
    flags |= mode.kind == 'r' ? O_RDONLY : O_WRONLY;
  }
  if (mode.kind != 'r') flags |= O_CREAT;
  if (mode.kind == 'a') flags |= O_APPEND;
  if (mode.exclusive) flags |= O_EXCL;
  // No O_TRUNC: the file is emptied only once it is known to be a regular file.
  return flags;
}

}  // namespace

CFile OpenCFile(const std::string& path, const char* mode_letters) {
  const auto mode = ParseMode(mode_letters == nullptr ? "" : mode_letters);
  if (!mode) {
    errno = EINVAL;
    return CFile();
  }
  // Non-blocking, so that opening a FIFO cannot wait for a writer.
  FileDescriptor fd(open(ToNativePath(path).c_str(), OpenFlags(*mode), 0666));
  if (!fd.IsOpen()) return CFile();
  struct stat info {};
  // Asking the descriptor, not the path, means the file checked is the very one that will be used.
  if (fstat(fd.Get(), &info) != 0) return CFile();
  if (!S_ISREG(info.st_mode)) {
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return CFile();
  }
  // Non-blocking mode was wanted only for the open; the stream gets a descriptor with that flag
  // cleared.
  const int status_flags = fcntl(fd.Get(), F_GETFL);
  if (status_flags < 0 || fcntl(fd.Get(), F_SETFL, status_flags & ~O_NONBLOCK) != 0) {
    return CFile();
  }
  if (mode->kind == 'w' && ftruncate(fd.Get(), 0) != 0) return CFile();
  // Exclusive creation has already happened in open, so "wxb" reaches fdopen as plain "wb".
  std::string stream_mode(1, mode->kind);
  if (mode->update) stream_mode += '+';
  stream_mode += 'b';
  std::FILE* file = fdopen(fd.Get(), stream_mode.c_str());
  if (file == nullptr) return CFile();
  // From here the stream owns the descriptor and fclose closes it, so fd must let go.
  fd.Release();
  return CFile(file);
}

}  // namespace os
