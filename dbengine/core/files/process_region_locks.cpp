#include "dbengine/core/files/process_region_locks.h"

#include <iterator>

namespace dbe {

ProcessRegionLocks& ProcessRegionLocks::Instance() {
  // Never destroyed: engine objects in static storage close their files (and so forget their
  // ranges here) during exit, in an order no static of this file could be sure to outlive.
  union Storage {
    Storage() : table() {}
    ~Storage() {}
    ProcessRegionLocks table;
  };
  static Storage storage;
  return storage.table;
}

void ProcessRegionLocks::ReleaseAll(const os::FileIdentity& file, std::uint64_t owner) {
  std::lock_guard guard(mutex_);
  const auto file_it = ranges_.find(file);
  if (file_it == ranges_.end()) return;
  std::erase_if(file_it->second,
                [owner](const auto& entry) { return entry.second.owner == owner; });
  if (file_it->second.empty()) ranges_.erase(file_it);
}

std::uint64_t ProcessRegionLocks::NewOwner() {
  std::lock_guard guard(mutex_);
  return ++last_owner_;
}

bool ProcessRegionLocks::Overlaps(const os::FileIdentity& file, std::int64_t first,
                                  std::int64_t last) const {
  const auto file_it = ranges_.find(file);
  if (file_it == ranges_.end()) return false;
  const auto& held = file_it->second;
  // Held ranges never overlap each other, so only the last one starting at or before `last`
  // can reach into [first, last].
  auto it = held.upper_bound(last);
  if (it == held.begin()) return false;
  --it;
  return it->second.last >= first;
}

}  // namespace dbe
