// The buffers of one file's cache by number: open addressing with linear probing in one flat
// array of buffer pointers, so that moving a buffer to another number allocates nothing. A slot
// holds only the pointer: the key is the buffer's own Number, which a lookup reads from the
// buffer it returns anyway. Filled up to three quarters: numbers mostly come in runs, which the
// hash spreads evenly, so probe runs stay short, and a cache of many buffers touches a third
// of the memory a half-full array of slots with their numbers beside them would. The index
// owns the buffers it holds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dbengine/core/files/buffer.h"

namespace dbe {

class TBufferIndex {
 public:
  TBuffer* Find(std::int32_t number) const;
  // False, taking nothing, when the number is held already. The buffer's Number becomes the
  // number. Requires: number > 0.
  bool Insert(std::int32_t number, std::unique_ptr<TBuffer> buffer);
  // The buffer of the number, out of the index; nullptr when there is none.
  std::unique_ptr<TBuffer> Extract(std::int32_t number);
  // The buffer held under from is held under to (its Number too), and returned; nullptr,
  // changing nothing, when from is not held or to is. Requires: to > 0.
  TBuffer* Rekey(std::int32_t from, std::int32_t to);
  // Frees every buffer.
  void Clear();
  // Hands every buffer over to the end of into and keeps the array's room, for a cache that
  // is filled again at once.
  void TakeAll(std::vector<std::unique_ptr<TBuffer>>& into);
  std::size_t Size() const { return size_; }
  // Starts loading the number's home slot into the processor's cache, so that the lookups of
  // a run of numbers overlap their memory waits instead of taking them one after another.
  void Prefetch(std::int32_t number) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[Home(number)]);
  }

 private:
  // Requires: every held buffer's Number is the number it is held under (Insert and Rekey
  // set it; nothing else renumbers a cached buffer).
  using Slot = std::unique_ptr<TBuffer>;  // nullptr: empty

  std::size_t Home(std::int32_t number) const;
  // The slot of the number, or of the empty slot where it would go.
  std::size_t Probe(std::int32_t number) const;
  // Puts the buffer into the slot Probe gave for its number. Requires: room, and the number
  // not held.
  void PlaceAt(std::size_t at, std::unique_ptr<TBuffer> buffer);
  bool NeedsRoomForOneMore() const;
  // Doubles the array when another entry would fill it beyond three quarters.
  void GrowForOneMore();
  // Empties the slot and moves later entries of its probe run back into the gap.
  void EraseAt(std::size_t at);

  std::vector<Slot> slots_;  // a power of two in size, or empty
  std::size_t size_ = 0;
  int shift_ = 64;  // 64 - log2(slots_.size())
};

}  // namespace dbe
