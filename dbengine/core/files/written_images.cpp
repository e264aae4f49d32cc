#include "dbengine/core/files/written_images.h"

#include <algorithm>

namespace dbe {

void TWrittenImages::Keep(std::int32_t number, std::span<const std::uint8_t> image) {
  if (image.size() != image_bytes_) {
    Clear();
    slots_.clear();
    bytes_.clear();
    image_bytes_ = image.size();
  }
  auto found = slots_.find(number);
  if (found == slots_.end()) {
    if (image.empty() || bytes_.size() + image.size() > kMaxBytes) return;
    // The room for every image at once: growing by doubling would copy the kept ones each time.
    bytes_.reserve(kMaxBytes);
    const std::size_t at = bytes_.size();
    // The bytes first, appended as they are (no zeros written before them): a slot never points
    // past the bytes.
    bytes_.insert(bytes_.end(), image.begin(), image.end());
    try {
      slots_.emplace(number, TSlot{at, true});
    } catch (...) {
      bytes_.resize(at);
      throw;
    }
    ++known_;
    return;
  }
  TSlot& slot = found->second;
  std::copy(image.begin(), image.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(slot.At));
  if (!slot.Known) ++known_;
  slot.Known = true;
}

const std::uint8_t* TWrittenImages::Find(std::int32_t number) const {
  if (known_ == 0) return nullptr;
  const auto found = slots_.find(number);
  if (found == slots_.end() || !found->second.Known) return nullptr;
  return bytes_.data() + found->second.At;
}

void TWrittenImages::Forget(std::int32_t first, std::int32_t end) {
  if (known_ == 0 || first >= end) return;
  const auto forget = [this](TSlot& slot) {
    if (slot.Known) --known_;
    slot.Known = false;
  };
  // A cut forgets everything past it: a walk of the slots, not of the numbers.
  if (static_cast<std::size_t>(end - first) > slots_.size()) {
    for (auto& [number, slot] : slots_) {
      if (number >= first && number < end) forget(slot);
    }
    return;
  }
  for (std::int32_t number = first; number < end; ++number) {
    const auto found = slots_.find(number);
    if (found != slots_.end()) forget(found->second);
  }
}

void TWrittenImages::Clear() {
  if (known_ == 0) return;
  for (auto& [number, slot] : slots_) slot.Known = false;
  known_ = 0;
}

void TWrittenImages::Release() {
  slots_ = {};
  bytes_ = {};
  image_bytes_ = 0;
  known_ = 0;
}

}  // namespace dbe
