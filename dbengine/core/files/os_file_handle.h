// The operating-system handle of one open engine file: the descriptor, the file it refers to and
// the identity under which its byte-range locks are kept in this process. Closing it (or
// destroying it) frees its range locks and its sharing claim with the descriptor.
#pragma once

#include <cstdint>

#include "platform/os/file_descriptor.h"
#include "platform/os/range_lock.h"

namespace dbe {

class OSFileHandle {
 public:
  OSFileHandle() = default;  // closed
  // Requires: descriptor is open.
  OSFileHandle(os::FileDescriptor descriptor, bool read_only);
  ~OSFileHandle();

  OSFileHandle(OSFileHandle&& other) noexcept = default;
  OSFileHandle& operator=(OSFileHandle&& other) noexcept;
  OSFileHandle(const OSFileHandle&) = delete;
  OSFileHandle& operator=(const OSFileHandle&) = delete;

  bool IsOpen() const { return descriptor_.IsOpen(); }
  int Descriptor() const { return descriptor_.Get(); }
  bool ReadOnly() const { return read_only_; }
  const os::FileIdentity& Identity() const { return identity_; }
  std::uint64_t LockOwner() const { return lock_owner_; }

  // False when the system reported a failure; the handle is closed either way.
  bool Close();

 private:
  os::FileDescriptor descriptor_;
  bool read_only_ = false;
  os::FileIdentity identity_;
  std::uint64_t lock_owner_ = 0;
};

}  // namespace dbe
