#include "dbengine/core/files/buffer_index.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace dbe {
namespace {

constexpr std::size_t kFirstSlots = 64;
// Slots between a buffer asked for and the one used, in walks over the whole array.
constexpr std::size_t kPrefetchAhead = 16;

}  // namespace

bool TBufferIndex::NeedsRoomForOneMore() const {
  return slots_.empty() || 4 * (size_ + 1) > 3 * slots_.size();
}

void TBufferIndex::GrowForOneMore() {
  if (!NeedsRoomForOneMore()) return;
  std::vector<Slot> old = std::exchange(slots_, {});
  const std::size_t count = old.empty() ? kFirstSlots : 2 * old.size();
  slots_.resize(count);
  shift_ = 64 - std::countr_zero(count);
  // Every number held is held once: each goes to the first empty slot of its run. The
  // numbers are read from the buffers, scattered in memory: asked for a few slots ahead.
  for (std::size_t from = 0; from < old.size(); ++from) {
    if (from + kPrefetchAhead < old.size() && old[from + kPrefetchAhead] != nullptr) {
      __builtin_prefetch(&old[from + kPrefetchAhead]->Number);
    }
    if (old[from] != nullptr) {
      const std::size_t at = FirstEmpty(old[from]->Number);
      slots_[at] = std::move(old[from]);
    }
  }
}

bool TBufferIndex::Insert(std::int32_t number, std::unique_ptr<TBuffer> buffer) {
  // One probe finds both the refusal and, unless the array must grow first, the slot.
  std::size_t at = 0;
  // Past the highest held number no probe can find it: the slot is looked for once, below.
  const bool known_new = number > top_;
  if (!known_new) {
    at = Probe(number);
    if (slots_[at] != nullptr) return false;
  }
  buffer->SetNumber(number);
  // Not held (known new, or refused by the probe above): the first empty slot of its run is
  // where the probe would stop, found without reading the buffers the run passes, which for
  // a cache of thousands of records are each a miss of the processor's cache.
  if (NeedsRoomForOneMore()) {
    GrowForOneMore();
    at = FirstEmpty(number);
  } else if (known_new) {
    at = FirstEmpty(number);
  }
  PlaceAt(at, std::move(buffer));
  return true;
}

void TBufferIndex::PlaceAt(std::size_t at, std::unique_ptr<TBuffer> buffer) {
  top_ = std::max(top_, buffer->Number);
  slots_[at] = std::move(buffer);
  ++size_;
}

void TBufferIndex::EraseAt(std::size_t at) {
  CloseGap(at);
  if (--size_ == 0) top_ = 0;
}

std::unique_ptr<TBuffer> TBufferIndex::Extract(std::int32_t number) {
  if (!MayHold(number)) return nullptr;
  const std::size_t at = Probe(number);
  if (slots_[at] == nullptr) return nullptr;
  std::unique_ptr<TBuffer> buffer = std::move(slots_[at]);
  EraseAt(at);
  return buffer;
}

TBuffer* TBufferIndex::Rekey(std::int32_t from, std::int32_t to) {
  TBuffer* held = Find(from);
  return held != nullptr && Move(*held, to) ? held : nullptr;
}

void TBufferIndex::Clear() {
  // The buffers lie in the slots in no order of their memory: each one's first bytes, which its
  // destruction reads, are asked for a few slots ahead, so that the misses overlap.
  for (std::size_t at = 0; at < slots_.size(); ++at) {
    if (at + kPrefetchAhead < slots_.size() && slots_[at + kPrefetchAhead] != nullptr) {
      const auto* ahead = reinterpret_cast<const char*>(slots_[at + kPrefetchAhead].get());
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
    }
    slots_[at].reset();
  }
  slots_.clear();
  size_ = 0;
  shift_ = 64;
  top_ = 0;
}

void TBufferIndex::TakeAll(std::vector<std::unique_ptr<TBuffer>>& into) {
  into.reserve(into.size() + size_);
  // The walk ends at the last held buffer: a half-full array's tail is not read.
  for (auto slot = slots_.begin(); size_ > 0; ++slot) {
    if (*slot != nullptr) {
      into.push_back(std::move(*slot));
      --size_;
    }
  }
  top_ = 0;
}

}  // namespace dbe
