/*
 * Builds and reshapes in-memory pictures for the callers of TBitmap. The constructor fixes the
 * size and fills the pixels; the functions below it reach them through At, which needs coordinates
 * inside the picture, so each one clamps or tests them first. Resampling and centring return a new
 * picture, while DrawFrame changes the one it is given.
 */
#include "bitmap.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

TBitmap::TBitmap(std::int32_t width, std::int32_t height, TPixel fill) {
  if (width <= 0 || height <= 0) return;
  // The product is taken in 64 bits, since two valid 32-bit sides can overflow 32.
  if (static_cast<std::int64_t>(width) * height > kMaxPixels) {
    throw std::length_error("Picture too large");
  }
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

namespace classlib {
namespace {

std::uint8_t Mix(std::uint8_t a, std::uint8_t b, double weight_b) {
  // b - a is computed as int and may be negative: 200 and 100 at weight 0.25 give 175. A weight
  // within 0..1 keeps the result in byte range.
  return static_cast<std::uint8_t>(std::lround(a + (b - a) * weight_b));
}

TPixel Mix(const TPixel& a, const TPixel& b, double weight_b) {
  return {Mix(a.red, b.red, weight_b), Mix(a.green, b.green, weight_b),
          Mix(a.blue, b.blue, weight_b), Mix(a.alpha, b.alpha, weight_b)};
}

// Where target pixel i of count falls in a source of size pixels (centres aligned).
double SourcePosition(std::int32_t i, std::int32_t count, std::int32_t size) {
  // Widening 2 pixels to 4 gives -0.25, 0.25, 0.75 and 1.25; the clamp turns the ends into 0 and
  // 1.
  const double position = (i + 0.5) * size / count - 0.5;
  return std::clamp(position, 0.0, static_cast<double>(size - 1));
}

}  // namespace

TPixel PixelOfColor(TColor color, std::uint8_t alpha) {
  const std::uint32_t rgb = ColorToRGB(color);
  return {static_cast<std::uint8_t>(rgb & 0xFF), static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
          static_cast<std::uint8_t>((rgb >> 16) & 0xFF), alpha};
}

TBitmap ResampleLinear(const TBitmap& source, std::int32_t width, std::int32_t height) {
  if (source.Empty()) return {};
  TBitmap target(std::max(width, 1), std::max(height, 1));
  for (std::int32_t y = 0; y < target.Height(); ++y) {
    const double sy = SourcePosition(y, target.Height(), source.Height());
    const auto y0 = static_cast<std::int32_t>(sy);
    // On the last row y0 + 1 would lie outside the source, so the row is blended with itself.
    const std::int32_t y1 = std::min(y0 + 1, source.Height() - 1);
    for (std::int32_t x = 0; x < target.Width(); ++x) {
      const double sx = SourcePosition(x, target.Width(), source.Width());
      const auto x0 = static_cast<std::int32_t>(sx);
      const std::int32_t x1 = std::min(x0 + 1, source.Width() - 1);
      const TPixel top = Mix(source.At(x0, y0), source.At(x1, y0), sx - x0);
      const TPixel bottom = Mix(source.At(x0, y1), source.At(x1, y1), sx - x0);
      target.At(x, y) = Mix(top, bottom, sy - y0);
    }
  }
  return target;
}

void DrawFrame(TBitmap& picture, TColor color) {
  const TPixel frame = PixelOfColor(color);
  const std::int32_t right = picture.Width() - 1;
  const std::int32_t bottom = picture.Height() - 1;
  for (std::int32_t x = 0; x <= right; ++x) {
    picture.At(x, 0) = frame;
    picture.At(x, bottom) = frame;
  }
  for (std::int32_t y = 0; y <= bottom; ++y) {
    picture.At(0, y) = frame;
    picture.At(right, y) = frame;
  }
}

TBitmap CenterOnCanvas(const TBitmap& picture, std::int32_t width, std::int32_t height,
                       TPixel background) {
  TBitmap canvas(width, height, background);
  // Negative when the picture is wider than the canvas: 5 pixels on 2 give -1, so source columns 1
  // and 2 show.
  const std::int32_t left = (width - picture.Width()) / 2;
  const std::int32_t top = (height - picture.Height()) / 2;
  for (std::int32_t y = 0; y < picture.Height(); ++y) {
    const std::int32_t cy = y + top;
    if (cy < 0 || cy >= canvas.Height()) continue;
    for (std::int32_t x = 0; x < picture.Width(); ++x) {
      const std::int32_t cx = x + left;
      if (cx >= 0 && cx < canvas.Width()) canvas.At(cx, cy) = picture.At(x, y);
    }
  }
  return canvas;
}

}  // namespace classlib
