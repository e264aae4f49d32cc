/*
 * Wraps two kernel locks, fcntl records on byte ranges and flock on the whole file, in calls that
 * retry after a signal and leave the cause of failure in errno. Range calls check their bounds,
 * then pass a record to SetRange; WaitForShareLock polls TryShareLock.
 */
#include "range_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <limits>
#include <thread>

namespace os {
namespace {

bool ValidRange(std::int64_t offset, std::int64_t length) {
  // Subtracting from the maximum avoids overflow: an offset at the maximum passes with length 1
  // and fails with length 2.
  return offset >= 0 && length >= 1 &&
         offset <= std::numeric_limits<std::int64_t>::max() - (length - 1);
}

struct flock RangeRecord(short type, std::int64_t offset, std::int64_t length) {
  struct flock record {};
  record.l_type = type;
  record.l_whence = SEEK_SET;
  record.l_start = static_cast<off_t>(offset);
  record.l_len = static_cast<off_t>(length);
  record.l_pid = 0;  // required for open-file-description locks
  return record;
}

bool SetRange(int fd, struct flock record) {
  int result;
  do {
    result = ::fcntl(fd, F_OFD_SETLK, &record);
  } while (result != 0 && errno == EINTR);
  if (result != 0 && errno == EAGAIN) errno = EWOULDBLOCK;
  return result == 0;
}

}  // namespace

bool TryLockRange(int fd, std::int64_t offset, std::int64_t length, RangeLockKind kind) {
  if (!ValidRange(offset, length)) {
    errno = EINVAL;
    return false;
  }
  const short type = kind == RangeLockKind::kExclusive ? F_WRLCK : F_RDLCK;
  return SetRange(fd, RangeRecord(type, offset, length));
}

bool UnlockRange(int fd, std::int64_t offset, std::int64_t length) {
  if (!ValidRange(offset, length)) {
    errno = EINVAL;
    return false;
  }
  return SetRange(fd, RangeRecord(F_UNLCK, offset, length));
}

bool TryShareLock(int fd, RangeLockKind kind) {
  // An open that already holds the other kind converts it, but not atomically: a refused
  // conversion can lose the lock held before.
  const int operation = (kind == RangeLockKind::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  int result;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool WaitForShareLock(int fd, RangeLockKind kind, std::chrono::milliseconds timeout) {
  constexpr std::chrono::milliseconds kPollInterval{2};
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (TryShareLock(fd, kind)) return true;
    // Tested after a try, so a zero timeout still makes one attempt; errors other than a held lock
    // end the wait at once.
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::optional<FileIdentity> IdentifyFile(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  // Inode numbers are unique only within one device, so both are needed.
  return FileIdentity{info.st_dev, info.st_ino};
}

}  // namespace os
