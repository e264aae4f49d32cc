#include "dbengine/core/files/buffer_index.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace dbe {
namespace {

constexpr std::size_t kFirstSlots = 64;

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
  for (Slot& slot : old) {
    if (slot != nullptr) {
      const std::size_t at = Probe(slot->Number);
      slots_[at] = std::move(slot);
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
  if (NeedsRoomForOneMore()) {
    GrowForOneMore();
    at = Probe(number);
  } else if (known_new) {
    at = Probe(number);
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
