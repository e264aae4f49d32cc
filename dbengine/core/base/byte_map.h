// A mapping of bytes to bytes (a code page's case map) that also knows each byte's preimages:
// a search over mapped text can look for the few raw bytes that map to the one it wants
// instead of mapping every byte it passes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace dbe {

class TByteMap {
 public:
  explicit TByteMap(unsigned char (*map)(unsigned char));

  unsigned char operator[](unsigned char c) const { return images_[c]; }
  // The bytes that map to c, in ascending order; empty when none does.
  std::span<const unsigned char> Preimages(unsigned char c) const {
    return std::span(by_image_).subspan(starts_[c], starts_[c + 1u] - starts_[c]);
  }

 private:
  std::array<unsigned char, 256> images_{};
  // All 256 bytes ordered by their image; the preimages of c are [starts_[c], starts_[c + 1]).
  std::array<unsigned char, 256> by_image_{};
  std::array<std::uint16_t, 257> starts_{};
};

}  // namespace dbe
