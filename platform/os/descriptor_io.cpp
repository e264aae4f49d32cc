#include "descriptor_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "files.h"

namespace os {
namespace {

FileDescriptor OpenNative(const std::string& path, int flags) {
  const std::string native = ToNativePath(path);
  if (native.empty()) {
    errno = ENOENT;
    return FileDescriptor();
  }
  int fd;
  do {
    fd = ::open(native.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return FileDescriptor(fd);
}

}  // namespace

FileDescriptor OpenExistingFile(const std::string& path, FileAccess access) {
  return OpenNative(path, access == FileAccess::kRead ? O_RDONLY : O_RDWR);
}

FileDescriptor OpenOrCreateFile(const std::string& path) {
  return OpenNative(path, O_RDWR | O_CREAT);
}

FileDescriptor CreateNewFile(const std::string& path) {
  return OpenNative(path, O_RDWR | O_CREAT | O_EXCL);
}

std::int64_t ReadFully(int fd, void* buffer, std::int64_t count) {
  if (count < 0) {
    errno = EINVAL;
    return -1;
  }
  auto* bytes = static_cast<char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(fd, bytes + done, static_cast<size_t>(count - done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;  // end of file
    done += got;
  }
  return done;
}

std::int64_t WriteFully(int fd, const void* buffer, std::int64_t count) {
  if (count < 0) {
    errno = EINVAL;
    return -1;
  }
  const auto* bytes = static_cast<const char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(fd, bytes + done, static_cast<size_t>(count - done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    done += put;
  }
  return done;
}

std::int64_t ReadFullyAt(int fd, void* buffer, std::int64_t count, std::int64_t offset) {
  if (count < 0 || offset < 0) {
    errno = EINVAL;
    return -1;
  }
  auto* bytes = static_cast<char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, bytes + done, static_cast<size_t>(count - done),
                                static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;  // end of file
    done += got;
  }
  return done;
}

std::int64_t WriteFullyAt(int fd, const void* buffer, std::int64_t count, std::int64_t offset) {
  if (count < 0 || offset < 0) {
    errno = EINVAL;
    return -1;
  }
  const auto* bytes = static_cast<const char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t put = ::pwrite(fd, bytes + done, static_cast<size_t>(count - done),
                                 static_cast<off_t>(offset + done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    done += put;
  }
  return done;
}

std::int64_t SeekDescriptor(int fd, SeekOrigin origin, std::int64_t offset) {
  int whence = SEEK_SET;
  if (origin == SeekOrigin::kCurrent) whence = SEEK_CUR;
  if (origin == SeekOrigin::kEnd) whence = SEEK_END;
  return ::lseek(fd, static_cast<off_t>(offset), whence);
}

bool TruncateAtPosition(int fd) {
  const off_t position = ::lseek(fd, 0, SEEK_CUR);
  return position >= 0 && ::ftruncate(fd, position) == 0;
}

bool TruncateTo(int fd, std::int64_t size_bytes) {
  return ::ftruncate(fd, static_cast<off_t>(size_bytes)) == 0;
}

bool SyncDescriptor(int fd) { return ::fsync(fd) == 0; }

}  // namespace os
