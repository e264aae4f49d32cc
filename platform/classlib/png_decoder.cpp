// PNG through libpng's simplified reader, which reports errors by its result (no long jumps).
#include <png.h>

#include <vector>

#include "image_decoders.h"

namespace classlib {

std::optional<TBitmap> DecodePng(std::span<const std::uint8_t> bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    png_image_free(&image);
    return std::nullopt;
  }
  if (image.width == 0 || image.height == 0 || image.width > 0x7FFFFFFF ||
      static_cast<std::int64_t>(image.width) * image.height > TBitmap::kMaxPixels) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  // Frees the reader's memory, also on failure.
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return std::nullopt;

  const auto width = static_cast<std::int32_t>(image.width);
  const auto height = static_cast<std::int32_t>(image.height);
  TBitmap bitmap(width, height);
  const std::uint8_t* at = rgba.data();
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x, at += 4) bitmap.At(x, y) = {at[0], at[1], at[2], at[3]};
  }
  return bitmap;
}

}  // namespace classlib
