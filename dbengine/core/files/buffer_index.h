// The buffers of one file's cache by number: open addressing with linear probing in one flat
// array of buffer pointers, so that moving a buffer to another number allocates nothing. A slot
// holds only the pointer: the key is the buffer's own Number, which a lookup reads from the
// buffer it returns anyway. Filled up to three quarters: numbers mostly come in runs, which the
// hash spreads evenly, so probe runs stay short, and a cache of many buffers touches a third
// of the memory a half-full array of slots with their numbers beside them would. The index
// owns the buffers it holds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "dbengine/core/files/buffer.h"

namespace dbe {

class TBufferIndex {
 public:
  TBuffer* Find(std::int32_t number) const {
    // A number past the highest held (a buffer about to be added after the last, or a first
    // look after the cache was emptied) is answered without a probe.
    return MayHold(number) ? slots_[Probe(number)].get() : nullptr;
  }
  // False, taking nothing, when the number is held already. The buffer's Number becomes the
  // number. Requires: number > 0.
  bool Insert(std::int32_t number, std::unique_ptr<TBuffer> buffer);
  // The buffer of the number, out of the index; nullptr when there is none.
  std::unique_ptr<TBuffer> Extract(std::int32_t number);
  // The buffer held under from is held under to (its Number too), and returned; nullptr,
  // changing nothing, when from is not held or to is. Requires: to > 0.
  TBuffer* Rekey(std::int32_t from, std::int32_t to);
  // The buffer, held under its Number, is held under to (its Number too); false, changing
  // nothing, when the index does not hold this buffer under its Number, holds to, or to is not
  // above 0. Inline: a cache that reads more than it holds renumbers its victim at every load.
  bool Move(TBuffer& buffer, std::int32_t to) {
    // One body, the array read once, and no count kept up and down, as an erase and an insert
    // would.
    const std::int32_t from = buffer.Number;
    if (to <= 0 || slots_.empty() || !MayHold(from)) return false;
    const std::size_t at = Probe(from);
    if (slots_[at].get() != &buffer) return false;
    const std::size_t to_at = Probe(to);
    if (slots_[to_at] != nullptr) return false;  // held already, by this buffer or another
    buffer.SetNumber(to);
    slots_[to_at] = std::move(slots_[at]);
    top_ = std::max(top_, to);
    // The old slot's gap closes as an erase closes one; the entry count is as before.
    CloseGap(at);
    return true;
  }
  // Frees every buffer.
  void Clear();
  // Hands every buffer over to the end of into and keeps the array's room, for a cache that
  // is filled again at once.
  void TakeAll(std::vector<std::unique_ptr<TBuffer>>& into);
  std::size_t Size() const { return size_; }
  // False when no number from first on is held: a run past the highest asks no lookups.
  bool MayHoldFrom(std::int32_t first) const { return size_ != 0 && first <= top_; }
  // Starts loading the number's home slot into the processor's cache, so that the lookups of
  // a run of numbers overlap their memory waits instead of taking them one after another.
  void Prefetch(std::int32_t number) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[Home(number)]);
  }

 private:
  // Requires: every held buffer's Number is the number it is held under (Insert and Rekey
  // set it; nothing else renumbers a cached buffer).
  using Slot = std::unique_ptr<TBuffer>;  // nullptr: empty

  // In 1..top_: 0, negative and higher numbers are never held.
  bool MayHold(std::int32_t number) const {
    return static_cast<std::uint32_t>(number) - 1u < static_cast<std::uint32_t>(top_);
  }
  std::size_t Home(std::int32_t number) const {
    // Fibonacci hashing: consecutive numbers land far apart, and the top bits are the slot.
    const std::uint64_t mixed =
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(number)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(mixed >> shift_);
  }
  // The slot of the number, or of the empty slot where it would go. Requires: slots.
  std::size_t Probe(std::int32_t number) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = Home(number);
    while (slots_[at] != nullptr && slots_[at]->Number != number) at = (at + 1) & mask;
    return at;
  }
  // The first empty slot of the number's probe run: where a number known not to be held goes.
  // Reads no buffer, where Probe reads the Number of each one it passes.
  std::size_t FirstEmpty(std::int32_t number) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = Home(number);
    while (slots_[at] != nullptr) at = (at + 1) & mask;
    return at;
  }
  // Puts the buffer into the slot Probe gave for its number. Requires: room, and the number
  // not held.
  void PlaceAt(std::size_t at, std::unique_ptr<TBuffer> buffer);
  bool NeedsRoomForOneMore() const;
  // Doubles the array when another entry would fill it beyond three quarters.
  void GrowForOneMore();
  // Empties the slot and moves later entries of its probe run back into the gap.
  void EraseAt(std::size_t at);
  // Empties the slot at gap and moves later entries of its probe run back into it, so that
  // every entry stays reachable from its home without passing an empty slot.
  void CloseGap(std::size_t gap) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t next = (gap + 1) & mask; slots_[next] != nullptr; next = (next + 1) & mask) {
      // An entry may fill the gap when its home is not in (gap, next], cyclically.
      const std::size_t home = Home(slots_[next]->Number);
      const bool home_after_gap = gap <= next ? gap < home && home <= next
                                              : gap < home || home <= next;
      if (!home_after_gap) {
        slots_[gap] = std::move(slots_[next]);
        gap = next;
      }
    }
    slots_[gap].reset();
  }

  std::vector<Slot> slots_;  // a power of two in size, or empty
  std::size_t size_ = 0;
  int shift_ = 64;  // 64 - log2(slots_.size())
  // No held number is higher (0: none is held, or the slots are empty). Raised by every
  // placement, dropped when the index empties: cache numbers mostly grow, so it stays tight.
  std::int32_t top_ = 0;
};

}  // namespace dbe
