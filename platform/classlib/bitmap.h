// TBitmap: a picture in memory, 8-bit red, green, blue and alpha per pixel, rows top first.
// The scratch picture of thumbnails and the content of image lists. A plain value.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/classlib/color.h"

struct TPixel {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
  friend bool operator==(const TPixel&, const TPixel&) = default;
};

class TBitmap {
 public:
  TBitmap() = default;
  // Throws std::length_error past kMaxPixels.
  TBitmap(std::int32_t width, std::int32_t height, TPixel fill = {});

  // No picture (and no allocation) holds more pixels: 64 megapixels.
  static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  void Clear() { *this = TBitmap(); }

  // Requires: 0 <= x < Width(), 0 <= y < Height().
  TPixel& At(std::int32_t x, std::int32_t y) { return pixels_[Index(x, y)]; }
  const TPixel& At(std::int32_t x, std::int32_t y) const { return pixels_[Index(x, y)]; }

 private:
  std::size_t Index(std::int32_t x, std::int32_t y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::vector<TPixel> pixels_;
};

namespace classlib {

// A plain or system colour as a pixel of the given alpha.
TPixel PixelOfColor(TColor color, std::uint8_t alpha = 255);

// The picture resampled to width x height by linear interpolation between the nearest source
// pixels (both sizes at least 1). An empty picture stays empty.
TBitmap ResampleLinear(const TBitmap& source, std::int32_t width, std::int32_t height);

// A 1-pixel frame along the picture's edge.
void DrawFrame(TBitmap& picture, TColor color);

// The picture centred on a canvas of width x height filled with background (the picture
// keeps its pixels; a canvas smaller than the picture cuts it, centred the same way).
TBitmap CenterOnCanvas(const TBitmap& picture, std::int32_t width, std::int32_t height,
                       TPixel background);

}  // namespace classlib
