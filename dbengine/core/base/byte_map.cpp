/*
 * Sorts the 256 bytes by their image with a counting sort: running totals of the counts give each
 * image's start, and the last pass files the bytes under their images.
 */
#include "dbengine/core/base/byte_map.h"

namespace dbe {

TByteMap::TByteMap(unsigned char (*map)(unsigned char)) {
  std::array<std::uint16_t, 256> counts{};
  for (std::size_t i = 0; i < images_.size(); ++i) {
    images_[i] = map(static_cast<unsigned char>(i));
    ++counts[images_[i]];
  }
  for (std::size_t c = 0; c < counts.size(); ++c) {
    starts_[c + 1] = static_cast<std::uint16_t>(starts_[c] + counts[c]);
  }
  std::array<std::uint16_t, 256> next{};
  // The fill advances a copy, because Preimages still needs the starts.
  for (std::size_t c = 0; c < next.size(); ++c) next[c] = starts_[c];
  for (std::size_t i = 0; i < images_.size(); ++i) {
    by_image_[next[images_[i]]++] = static_cast<unsigned char>(i);
  }
}

}  // namespace dbe
