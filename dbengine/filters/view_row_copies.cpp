/*
 * Keeps records back to back beside the sorted list of their slots and gives them back by slot.
 * Begin empties the store and reserves room, Add appends, and Seal ties the copies to a
 * generation; until then Find answers false.
 */
#include "dbengine/filters/view_row_copies.h"

#include <algorithm>

namespace dbe {

void TViewRowCopies::Clear() {
  sealed_ = false;
  next_ = 0;
  slots_.clear();
  bytes_.clear();
  // A view that held large copies gives their memory back.
  if (bytes_.capacity() > kMaxBytes / 8) {
    bytes_.shrink_to_fit();
    slots_.shrink_to_fit();
  }
}

bool TViewRowCopies::Begin(std::size_t record_size, std::size_t count) {
  Clear();
  // Dividing the limit instead of multiplying count by size cannot overflow: of 1000-byte records,
  // up to 8388 are accepted.
  if (record_size == 0 || count > kMaxBytes / record_size) return false;
  record_size_ = record_size;
  slots_.reserve(count);
  bytes_.reserve(count * record_size);
  return true;
}

void TViewRowCopies::Add(std::int32_t slot, std::span<const std::uint8_t> record) {
  slots_.push_back(slot);
  bytes_.insert(bytes_.end(), record.begin(), record.end());
}

void TViewRowCopies::Seal(std::uint64_t generation) {
  sealed_ = true;
  generation_ = generation;
}

bool TViewRowCopies::Find(std::int32_t slot, std::uint64_t generation,
                          std::vector<std::uint8_t>& record) const {
  if (!sealed_ || generation != generation_) return false;
  std::size_t at = next_;
  // The remembered position is only a guess: a reader that jumps about falls back to the binary
  // search, which relies on Add's increasing order.
  if (at >= slots_.size() || slots_[at] != slot) {
    at = static_cast<std::size_t>(std::ranges::lower_bound(slots_, slot) - slots_.begin());
    if (at == slots_.size() || slots_[at] != slot) return false;
  }
  next_ = at + 1;
  const auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(at * record_size_);
  record.assign(first, first + static_cast<std::ptrdiff_t>(record_size_));
  return true;
}

}  // namespace dbe
