// ImageFileToDib: decode, re-encode as a 24-bit BMP, drop the file header.
#include "capture/image_file_dib.h"

#include <cmath>

#include "platform/classlib/image_decoders.h"
#include "platform/classlib/image_encoders.h"

namespace capture {

namespace {

constexpr std::size_t kBmpFileHeaderBytes = 14;
// Offsets in BITMAPINFOHEADER (little-endian 32-bit): biXPelsPerMeter, biYPelsPerMeter.
constexpr std::size_t kXPelsPerMeterOffset = 24;
constexpr std::size_t kYPelsPerMeterOffset = 28;
constexpr std::size_t kInfoHeaderBytes = 40;

// Writes the lowest byte first whatever the machine's byte order: 3780 (0x0EC4) becomes C4 0E 00
// 00. The caller must make sure that four bytes exist at offset.
void PutLe32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ImageFileToDib(const std::string& path,
                                                        std::int64_t dpi) {
  const std::optional<TBitmap> picture = classlib::LoadImageFile(path);
  if (!picture || picture->Empty()) return std::nullopt;
  std::vector<std::uint8_t> file = classlib::EncodeBmp(*picture);
  // With at least 54 bytes, the 14-byte cut below is valid and 40 bytes remain, enough for the
  // writes at offsets 24 to 31.
  if (file.size() < kBmpFileHeaderBytes + kInfoHeaderBytes) return std::nullopt;
  std::vector<std::uint8_t> dib(file.begin() + kBmpFileHeaderBytes, file.end());
  if (dpi > 0 && dpi < 1000000) {
    // The header counts pixels per metre and an inch is 0.0254 m: 96 dpi gives 3779.53, stored as
    // 3780.
    const auto per_meter = static_cast<std::uint32_t>(std::lround(static_cast<double>(dpi) / 0.0254));
    PutLe32(dib, kXPelsPerMeterOffset, per_meter);
    PutLe32(dib, kYPelsPerMeterOffset, per_meter);
  }
  return dib;
}

}  // namespace capture
