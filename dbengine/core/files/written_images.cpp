#include "dbengine/core/files/written_images.h"

#include <algorithm>

namespace dbe {

std::size_t TWrittenImages::Place(std::span<const std::uint8_t> image) {
  if (!free_.empty()) {
    const std::size_t at = free_.back();
    free_.pop_back();
    std::copy(image.begin(), image.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
    return at;
  }
  if (bytes_.size() + image.size() > kMaxBytes) return kNoRoom;
  // The room for every image at once: growing by doubling would copy the kept ones each time,
  // and would move an image handed over.
  bytes_.reserve(kMaxBytes);
  const std::size_t at = bytes_.size();
  // The bytes appended as they are (no zeros written before them).
  bytes_.insert(bytes_.end(), image.begin(), image.end());
  return at;
}

void TWrittenImages::Keep(std::int32_t number, std::span<const std::uint8_t> image) {
  if (image.size() != image_bytes_) {
    if (handed_over_ > 0) {
      // The room cannot be cut for the new size while an image lies in it.
      Forget(number, number + 1);
      return;
    }
    Clear();
    slots_.clear();
    bytes_.clear();
    free_.clear();
    image_bytes_ = image.size();
  }
  if (image.empty()) return;
  const auto found = slots_.find(number);
  if (found != slots_.end() && found->second.At != kNoRoom) {
    TSlot& slot = found->second;
    std::copy(image.begin(), image.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(slot.At));
    if (!slot.Known) ++known_;
    slot.Known = true;
    return;
  }
  const std::size_t at = Place(image);
  if (at == kNoRoom) return;
  if (found != slots_.end()) {
    found->second = TSlot{at, true};
  } else {
    try {
      slots_.emplace(number, TSlot{at, true});
    } catch (...) {
      // Its room goes back where it came from; neither step allocates.
      if (at + image.size() == bytes_.size()) {
        bytes_.resize(at);
      } else {
        free_.push_back(at);
      }
      throw;
    }
  }
  ++known_;
}

const std::uint8_t* TWrittenImages::Find(std::int32_t number) const {
  if (known_ == 0) return nullptr;
  const auto found = slots_.find(number);
  if (found == slots_.end() || !found->second.Known) return nullptr;
  return bytes_.data() + found->second.At;
}

const std::uint8_t* TWrittenImages::HandOver(std::int32_t number) {
  if (known_ == 0) return nullptr;
  const auto found = slots_.find(number);
  if (found == slots_.end() || !found->second.Known) return nullptr;
  // Room for every image to come back without an allocation (GiveBack cannot fail).
  free_.reserve(kMaxBytes / image_bytes_);
  TSlot& slot = found->second;
  const std::uint8_t* image = bytes_.data() + slot.At;
  slot.At = kNoRoom;
  slot.Known = false;
  --known_;
  ++handed_over_;
  return image;
}

void TWrittenImages::GiveBack(const std::uint8_t* image) {
  if (image == nullptr || handed_over_ == 0) return;
  --handed_over_;
  free_.push_back(static_cast<std::size_t>(image - bytes_.data()));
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
  if (handed_over_ > 0) {
    Clear();
    return;
  }
  slots_ = {};
  bytes_ = {};
  free_ = {};
  image_bytes_ = 0;
  known_ = 0;
}

}  // namespace dbe
