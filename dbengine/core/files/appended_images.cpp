/*
 * Lays images out by distance from the run's first number: dividing by the images per block gives
 * the block, the remainder the place in it.
 */
#include "dbengine/core/files/appended_images.h"

#include <algorithm>

namespace dbe {

std::uint8_t* TAppendedImages::AppendInNewPlace(std::int32_t number, std::size_t image_bytes) {
  if (Empty()) {
    if (image_bytes != image_bytes_) {
      blocks_.clear();  // cut for images of another size
      image_bytes_ = image_bytes;
      per_block_ = std::max<std::size_t>(1, kBlockBytes / std::max<std::size_t>(image_bytes, 1));
    }
    first_ = end_ = number;
  }
  const auto at = static_cast<std::size_t>(end_ - first_);
  if (at / per_block_ == blocks_.size()) {
    // Left unwritten: each image is written whole before it is read.
    blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(per_block_ * image_bytes_));
  }
  ++end_;
  std::uint8_t* room = Image(end_ - 1);
  // At distance 18 with 16 per block this is image 2 of block 1, leaving 13 for the inline path.
  left_in_block_ = per_block_ - 1 - at % per_block_;
  next_room_ = room + image_bytes_;
  return room;
}

void TAppendedImages::CutFrom(std::int32_t number) {
  // next_room_ still points past the old end, so the next append must work out its place again.
  left_in_block_ = 0;
  if (number <= first_) {
    end_ = first_;
  } else if (number < end_) {
    end_ = number;
  }
}

void TAppendedImages::Clear() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  first_ = end_ = 0;
  left_in_block_ = 0;
}

}  // namespace dbe
