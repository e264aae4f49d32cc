// Advisory locks of the kernel on an open file.
//
// Range locks are open-file-description locks: they belong to one open() of the file (shared by
// its dup()s), conflict with the locks of every other open of the same file, in this process or
// another, and vanish when the last descriptor of that open is closed or the process ends.
// Locks of one and the same open never conflict with each other; callers that need that keep
// their own table.
//
// Share locks (flock) are a separate kind that never meets the range locks on local file systems:
// they stand for the sharing mode an open asked for.
//
// Calls that fail return false with errno in os::LastErrorCode(); a lock held by someone else
// gives EWOULDBLOCK.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>

namespace os {

enum class RangeLockKind { kShared, kExclusive };

// Takes bytes [offset, offset + length) without waiting. Requires offset >= 0 and length >= 1;
// an exclusive lock needs a descriptor open for writing, a shared one for reading.
bool TryLockRange(int fd, std::int64_t offset, std::int64_t length, RangeLockKind kind);

// Releases bytes [offset, offset + length) of this open's locks (also when none were held).
bool UnlockRange(int fd, std::int64_t offset, std::int64_t length);

// Takes the whole-file share lock of this open without waiting: shared opens coexist,
// an exclusive one excludes every other open.
bool TryShareLock(int fd, RangeLockKind kind);

// As TryShareLock, waiting up to `timeout` while another open holds the file (EWOULDBLOCK when
// it still does). For short exclusive work shared between processes, never for the engine.
bool WaitForShareLock(int fd, RangeLockKind kind, std::chrono::milliseconds timeout);

// Which file a descriptor refers to, whatever name it was opened by.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentifyFile(int fd);

}  // namespace os
