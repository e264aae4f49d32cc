#include "dbengine/core/base/safe_object.h"

#include <cstdint>
#include <mutex>
#include <unordered_set>

namespace dbe {
namespace {

// Addresses as integers: a freed pointer is compared, never followed.
class LiveHandles {
 public:
  void Add(const TSafeObject* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    addresses_.insert(reinterpret_cast<std::uintptr_t>(object));
  }
  void Remove(const TSafeObject* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    addresses_.erase(reinterpret_cast<std::uintptr_t>(object));
  }
  bool Contains(std::uintptr_t address) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return addresses_.count(address) != 0;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_set<std::uintptr_t> addresses_;
};

LiveHandles& Registry() {
  // Built by the first handle, so it outlives every handle, static ones included.
  static LiveHandles registry;
  return registry;
}

}  // namespace

TSafeObject::TSafeObject() { Registry().Add(this); }

TSafeObject::~TSafeObject() { Registry().Remove(this); }

bool IsValid(const TSafeObject* object) {
  if (object == nullptr) return false;
  return Registry().Contains(reinterpret_cast<std::uintptr_t>(object));
}

}  // namespace dbe
