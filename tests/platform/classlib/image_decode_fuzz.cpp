/*
 * Runs the same bytes through each format reader and through DecodeImage, accepting either no
 * picture or one of positive size within TBitmap::kMaxPixels.
 */
#include "image_decode_fuzz.h"

#include <optional>
#include <span>

#include "platform/classlib/image_decoders.h"

namespace classlib::testing {
namespace {

bool Sane(const std::optional<TBitmap>& picture) {
  if (!picture) return true;
  // The width is widened to 64 bits first, so the product cannot overflow.
  return picture->Width() > 0 && picture->Height() > 0 &&
         static_cast<std::int64_t>(picture->Width()) * picture->Height() <= TBitmap::kMaxPixels;
}

}  // namespace

bool FuzzImageDecodeOnce(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  return Sane(DecodeBmp(bytes)) && Sane(DecodePng(bytes)) && Sane(DecodeJpeg(bytes)) &&
         Sane(DecodeImage(bytes));
}

}  // namespace classlib::testing
