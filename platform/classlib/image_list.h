// TCustomImageList: a list of pictures of one size, addressed by index, as menus and lists
// draw them. GUI thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/classlib/bitmap.h"

class TCustomImageList {
 public:
  TCustomImageList(std::int32_t width = 16, std::int32_t height = 16);

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  // Changing the size drops every picture, as the class library's list does.
  void SetSize(std::int32_t width, std::int32_t height);

  std::int32_t Count() const { return static_cast<std::int32_t>(images_.size()); }
  // Appends a picture and returns its index. A picture of another size is resampled to the
  // list's size. The list keeps no mask: the picture's alpha serves.
  std::int32_t Add(const TBitmap& image);
  // Removes one picture; the ones after it move down one index. Out of range: nothing.
  void Delete(std::int32_t index);
  void Clear() { images_.clear(); }
  // Requires: 0 <= index < Count().
  const TBitmap& Get(std::int32_t index) const { return images_.at(static_cast<std::size_t>(index)); }

 private:
  std::int32_t width_;
  std::int32_t height_;
  std::vector<TBitmap> images_;
};
