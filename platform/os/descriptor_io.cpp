/*
 * Opens files by program path and turns the system's partial reads and writes into calls that go
 * on until the count is met, the file ends or an error occurs. The opening functions differ only
 * in the flags they give OpenNative. The transfer loops start again after a signal interrupts
 * them; those with an offset use the positioned system calls, so they neither need nor disturb the
 * seek position that the other functions share.
 */
#include "descriptor_io.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "files.h"

namespace os {
namespace {

FileDescriptor OpenNative(const std::string& path, int flags) {
  const std::string native = ToNativePath(path);
  // Without a native path there is nothing to open, so errno is set by hand to let callers see an
  // ordinary missing file.
  if (native.empty()) {
    errno = ENOENT;
    return FileDescriptor();
  }
  int fd;
  do {
    // O_CLOEXEC keeps the descriptor out of programs started later, with no gap between opening
    // and marking it. The mode matters only when a file is created, and the process umask narrows
    // it.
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
  // O_EXCL makes the existence check and the creation one step, so two processes cannot both
  // believe they created the file.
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
      // Bytes read before the error are not reported, though they are in the buffer and the
      // position has moved past them.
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
    // A short write goes on behind what was taken: if 60 of 100 bytes went out, the next call
    // offers the 40 from byte 60 on.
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

std::int64_t WriteGatheredAt(int fd, std::span<const WritePiece> pieces, std::int64_t offset) {
  if (offset < 0) {
    errno = EINVAL;
    return -1;
  }
  // A bounded batch of pieces a call (a commit's slice has a few dozen); a short write goes on
  // from the byte it stopped at.
  constexpr std::size_t kMostPieces = 64;
  iovec vectors[kMostPieces];
  std::int64_t done = 0;
  std::size_t next = 0;        // the first piece not wholly written
  std::int64_t next_done = 0;  // bytes of it written
  while (next < pieces.size()) {
    std::size_t count = 0;
    for (std::size_t i = next; i < pieces.size() && count < kMostPieces; ++i) {
      const WritePiece& piece = pieces[i];
      // Counts are checked as each batch is built, so a negative one beyond the first batch is
      // found after earlier pieces have been written.
      if (piece.count < 0) {
        errno = EINVAL;
        return -1;
      }
      const std::int64_t skip = i == next ? next_done : 0;
      // Empty pieces take no slot in the batch; the loop further down steps over them.
      if (piece.count == skip) continue;
      vectors[count].iov_base = const_cast<char*>(static_cast<const char*>(piece.bytes) + skip);
      vectors[count].iov_len = static_cast<size_t>(piece.count - skip);
      ++count;
    }
    // Only empty pieces were left, so everything is written.
    if (count == 0) break;
    const ssize_t put = ::pwritev(fd, vectors, static_cast<int>(count),
                                  static_cast<off_t>(offset + done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (put == 0) {
      errno = EIO;  // no progress: never loop forever
      return -1;
    }
    done += put;
    // Past the pieces the call took whole.
    std::int64_t left = put;
    // With pieces of 10, 0 and 20 bytes and 14 written, this passes the first (4 left) and the
    // empty one, then stops at the third with next_done = 4. The next call starts at its byte 4,
    // at offset + 14.
    while (next < pieces.size() && left >= pieces[next].count - next_done) {
      left -= pieces[next].count - next_done;
      next_done = 0;
      ++next;
    }
    next_done += left;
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
  // A descriptor that cannot seek, such as a pipe, fails at the first step, and no truncation is
  // tried.
  return position >= 0 && ::ftruncate(fd, position) == 0;
}

bool TruncateTo(int fd, std::int64_t size_bytes) {
  return ::ftruncate(fd, static_cast<off_t>(size_bytes)) == 0;
}

bool SyncDescriptor(int fd) { return ::fsync(fd) == 0; }

}  // namespace os
