#include "dbengine/core/files/written_images.h"

#include <algorithm>

namespace dbe {

std::uint8_t* TWrittenImages::TakeRoom() {
  if (!free_.empty()) {
    std::uint8_t* room = free_.back();
    free_.pop_back();
    return room;
  }
  if (cut_bytes_ + image_bytes_ > kMaxBytes) return nullptr;
  if (chunks_.empty() || chunk_room_ - chunk_used_ < image_bytes_) {
    const std::size_t bytes = std::max(kChunkBytes, image_bytes_);
    // Left unwritten: each room is written whole when cut.
    chunks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(bytes));
    chunk_room_ = bytes;
    chunk_used_ = 0;
  }
  std::uint8_t* room = chunks_.back().get() + chunk_used_;
  chunk_used_ += image_bytes_;
  cut_bytes_ += image_bytes_;
  return room;
}

std::uint8_t* TWrittenImages::Place(std::span<const std::uint8_t> image) {
  std::uint8_t* room = TakeRoom();
  if (room != nullptr) std::copy(image.begin(), image.end(), room);
  return room;
}

bool TWrittenImages::SetImageBytes(std::size_t image_bytes) {
  if (image_bytes == image_bytes_) return true;
  // The rooms cannot be cut for the new size while an image lies in one.
  if (handed_over_ > 0) return false;
  FreeRooms();
  image_bytes_ = image_bytes;
  return true;
}

void TWrittenImages::FreeRooms() {
  slots_ = {};
  chunks_ = std::vector<std::unique_ptr<std::uint8_t[]>>();
  free_ = {};
  chunk_room_ = chunk_used_ = cut_bytes_ = 0;
  known_ = 0;
}

void TWrittenImages::Keep(std::int32_t number, std::span<const std::uint8_t> image) {
  if (!SetImageBytes(image.size())) {
    Forget(number, number + 1);
    return;
  }
  if (image.empty()) return;
  // The entry first, so that a failure to make it leaves no room cut; none past the bound. An
  // entry without room is a number whose image is not known, as after a hand-over.
  auto found = slots_.find(number);
  if (found == slots_.end()) {
    if (free_.empty() && cut_bytes_ + image.size() > kMaxBytes) return;
    found = slots_.try_emplace(number).first;
  }
  TSlot& slot = found->second;
  if (slot.Room == nullptr) {
    slot.Room = Place(image);
    if (slot.Room == nullptr) return;
  } else if (slot.Room != image.data()) {
    std::copy(image.begin(), image.end(), slot.Room);
  }
  if (!slot.Known) ++known_;
  slot.Known = true;
}

std::uint8_t* TWrittenImages::StagingRoom(std::int32_t number, std::size_t image_bytes) {
  if (!SetImageBytes(image_bytes)) {
    Forget(number, number + 1);
    return nullptr;
  }
  if (image_bytes == 0) return nullptr;
  auto found = slots_.find(number);
  if (found == slots_.end()) {
    if (free_.empty() && cut_bytes_ + image_bytes > kMaxBytes) return nullptr;
    found = slots_.try_emplace(number).first;
  }
  TSlot& slot = found->second;
  if (slot.Known) --known_;
  slot.Known = false;
  if (slot.Room == nullptr) slot.Room = TakeRoom();
  return slot.Room;
}

bool TWrittenImages::HoldsRoom(std::int32_t number, const std::uint8_t* room) const {
  if (room == nullptr) return false;
  const auto found = slots_.find(number);
  return found != slots_.end() && found->second.Room == room;
}

void TWrittenImages::MarkKnown(std::int32_t number) {
  const auto found = slots_.find(number);
  if (found == slots_.end() || found->second.Room == nullptr || found->second.Known) return;
  found->second.Known = true;
  ++known_;
}

const std::uint8_t* TWrittenImages::Find(std::int32_t number) const {
  if (known_ == 0) return nullptr;
  const auto found = slots_.find(number);
  if (found == slots_.end() || !found->second.Known) return nullptr;
  return found->second.Room;
}

const std::uint8_t* TWrittenImages::HandOver(std::int32_t number) {
  if (known_ == 0) return nullptr;
  const auto found = slots_.find(number);
  if (found == slots_.end() || !found->second.Known) return nullptr;
  // Room for every image to come back without an allocation (GiveBack cannot fail).
  free_.reserve(kMaxBytes / image_bytes_ + 1);
  TSlot& slot = found->second;
  const std::uint8_t* image = slot.Room;
  slot = TSlot{};
  --known_;
  ++handed_over_;
  return image;
}

void TWrittenImages::GiveBack(const std::uint8_t* image) {
  if (image == nullptr || handed_over_ == 0) return;
  --handed_over_;
  // The room is this object's own: the pointer is const only for the taker.
  free_.push_back(const_cast<std::uint8_t*>(image));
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
  FreeRooms();
  image_bytes_ = 0;
}

}  // namespace dbe
