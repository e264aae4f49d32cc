#include "dbengine/core/files/os_file_handle.h"

#include <utility>

#include "dbengine/core/files/process_region_locks.h"

namespace dbe {

OSFileHandle::OSFileHandle(os::FileDescriptor descriptor, bool read_only)
    : descriptor_(std::move(descriptor)),
      read_only_(read_only),
      identity_(os::IdentifyFile(descriptor_.Get()).value_or(os::FileIdentity{})),
      lock_owner_(ProcessRegionLocks::Instance().NewOwner()) {}

OSFileHandle::~OSFileHandle() { Close(); }

OSFileHandle& OSFileHandle::operator=(OSFileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    descriptor_ = std::move(other.descriptor_);
    read_only_ = other.read_only_;
    identity_ = other.identity_;
    lock_owner_ = other.lock_owner_;
  }
  return *this;
}

bool OSFileHandle::Close() {
  if (!descriptor_.IsOpen()) return true;
  // The kernel drops this open's range locks with its descriptor. Owners are never reused, so
  // dropping the table's entries just before that leaves no stale claim behind.
  ProcessRegionLocks::Instance().ReleaseAll(identity_, lock_owner_);
  return descriptor_.Close();
}

}  // namespace dbe
