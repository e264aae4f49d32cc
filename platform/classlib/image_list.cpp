/*
 * Keeps bitmaps at one shared size, never below 1 by 1, by resampling on Add and emptying the list
 * when the size is set.
 */
#include "image_list.h"

#include <algorithm>

TCustomImageList::TCustomImageList(std::int32_t width, std::int32_t height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)) {}

void TCustomImageList::SetSize(std::int32_t width, std::int32_t height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  images_.clear();
}

std::int32_t TCustomImageList::Add(const TBitmap& image) {
  if (image.Width() == width_ && image.Height() == height_) {
    images_.push_back(image);
  } else {
    // One differing side is enough: a 16 by 20 picture in a 16 by 16 list is resampled.
    images_.push_back(classlib::ResampleLinear(image, width_, height_));
  }
  return Count() - 1;
}

void TCustomImageList::Delete(std::int32_t index) {
  if (index < 0 || index >= Count()) return;
  images_.erase(images_.begin() + index);
}
