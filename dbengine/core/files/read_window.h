// Which buffers of a file's last read-ahead still wait in its read area, unloaded: a later miss
// on one of them is loaded from there instead of read again. A loaded image may have been
// decrypted where it lies, so each one is handed out once.
#pragma once

#include <cstdint>
#include <vector>

namespace dbe {

class TReadWindow {
 public:
  // The area holds count buffers from first on, none handed out yet.
  void Set(std::int32_t first, std::int32_t count) {
    first_ = first;
    taken_.assign(static_cast<std::size_t>(count), false);
  }
  // The area no longer holds the file's bytes (a write, a cut, a cleared cache).
  void Drop() {
    first_ = 0;
    taken_.clear();
  }
  // The position of the number's image in the area, counted in buffers, which it hands out;
  // -1 when the area does not hold it or handed it out already.
  std::int32_t Take(std::int32_t number) {
    if (first_ <= 0 || number < first_) return -1;
    const auto at = static_cast<std::size_t>(number - first_);
    if (at >= taken_.size() || taken_[at]) return -1;
    taken_[at] = true;
    return static_cast<std::int32_t>(at);
  }
  // True when the area holds the number's image, not handed out yet.
  bool Holds(std::int32_t number) const {
    if (first_ <= 0 || number < first_) return false;
    const auto at = static_cast<std::size_t>(number - first_);
    return at < taken_.size() && !taken_[at];
  }
  std::int32_t First() const { return first_; }
  bool Empty() const { return first_ <= 0; }

 private:
  std::int32_t first_ = 0;  // 0: no window
  std::vector<bool> taken_;
};

}  // namespace dbe
