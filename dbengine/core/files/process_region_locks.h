// The byte ranges that this process holds locked on operating-system files, per file (device and
// inode), whatever name or open they were taken through.
//
// The kernel's open-file-description locks refuse ranges to other opens only; this table adds
// what the engine's exclusive byte-range locks also demand inside one process: a range that
// overlaps one held through the same open is refused too, and only the exact range that was
// locked, by the open that locked it, can be unlocked. There is one table per process, as there
// is one kernel lock table per machine. Thread-safe.
#pragma once

#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>

#include "platform/os/range_lock.h"

namespace dbe {

class ProcessRegionLocks {
 public:
  // The one table of the process; it lives until the process ends.
  static ProcessRegionLocks& Instance();

  ProcessRegionLocks() = default;
  ProcessRegionLocks(const ProcessRegionLocks&) = delete;
  ProcessRegionLocks& operator=(const ProcessRegionLocks&) = delete;

  // Records [offset, offset + length) for the owner when no held range of the file overlaps it
  // and take_kernel_lock() succeeds. Requires: offset >= 0, length >= 1, no overflow.
  template <typename KernelLock>
  bool Acquire(const os::FileIdentity& file, std::uint64_t owner, std::int64_t offset,
               std::int64_t length, KernelLock take_kernel_lock) {
    std::lock_guard guard(mutex_);
    if (Overlaps(file, offset, offset + (length - 1))) return false;
    if (!take_kernel_lock()) return false;
    ranges_[file].emplace(offset, Range{offset + (length - 1), owner});
    return true;
  }

  // Forgets the owner's range when it was locked with exactly this offset and length, or the
  // owner's adjacent ranges that together cover exactly that span (one kernel call for a run of
  // record locks), and release_kernel_lock() succeeds.
  template <typename KernelUnlock>
  bool Release(const os::FileIdentity& file, std::uint64_t owner, std::int64_t offset,
               std::int64_t length, KernelUnlock release_kernel_lock) {
    std::lock_guard guard(mutex_);
    const auto file_it = ranges_.find(file);
    if (file_it == ranges_.end()) return false;
    auto& held = file_it->second;
    const auto first = held.find(offset);
    const std::int64_t last = offset + (length - 1);
    auto end = first;
    bool covered = false;
    for (std::int64_t next = offset; end != held.end() && end->first == next; ++end) {
      if (end->second.owner != owner || end->second.last > last) return false;
      covered = end->second.last == last;
      if (covered) break;
      next = end->second.last + 1;
    }
    if (!covered) return false;
    if (!release_kernel_lock()) return false;
    held.erase(first, std::next(end));
    if (held.empty()) ranges_.erase(file_it);
    return true;
  }

  // Forgets every range of the owner: its open is being closed, which frees them in the kernel.
  void ReleaseAll(const os::FileIdentity& file, std::uint64_t owner);

  // A number that no other open of this process uses.
  std::uint64_t NewOwner();

 private:
  struct Range {
    std::int64_t last;  // inclusive
    std::uint64_t owner;
  };

  bool Overlaps(const os::FileIdentity& file, std::int64_t first, std::int64_t last) const;

  std::mutex mutex_;
  std::map<os::FileIdentity, std::map<std::int64_t, Range>> ranges_;  // by first byte
  std::uint64_t last_owner_ = 0;
};

}  // namespace dbe
