#include "platform/classlib/image_en_view.h"

#include <cstdint>
#include <span>

#include "platform/classlib/image_decoders.h"

namespace classlib {
namespace {

std::uint32_t DibLe32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return value;
}

std::uint16_t DibLe16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

constexpr std::uint32_t kBiBitFields = 3;
constexpr std::uint32_t kBiAlphaBitFields = 6;
constexpr std::size_t kBmpFileHeaderBytes = 14;

}  // namespace

void TImageEnView::SetBitmap(TBitmap bitmap) {
  bitmap_ = std::move(bitmap);
  Update();
}

bool TImageEnView::LoadFromFile(const std::string& path) {
  std::optional<TBitmap> picture = LoadImageFile(path);
  SetBitmap(picture ? std::move(*picture) : TBitmap());
  return picture.has_value();
}

std::optional<TBitmap> DecodePackedDib(const std::string& bytes) {
  if (bytes.size() < 12) return std::nullopt;
  const std::uint32_t header_bytes = DibLe32(bytes, 0);
  if (header_bytes < 12 || header_bytes > bytes.size()) return std::nullopt;
  // The colour table (or the masks) lies between the info header and the pixels.
  std::uint64_t table_bytes = 0;
  if (header_bytes == 12) {
    const std::uint16_t bits = DibLe16(bytes, 10);
    if (bits <= 8) table_bytes = 3ull << bits;
  } else {
    if (header_bytes < 40) return std::nullopt;
    const std::uint16_t bits = DibLe16(bytes, 14);
    const std::uint32_t compression = DibLe32(bytes, 16);
    const std::uint32_t colours_used = DibLe32(bytes, 32);
    if (colours_used > 256) return std::nullopt;
    if (colours_used != 0) {
      table_bytes = 4ull * colours_used;
    } else if (bits <= 8) {
      table_bytes = 4ull << bits;
    }
    if (header_bytes == 40 && compression == kBiBitFields) table_bytes += 12;
    if (header_bytes == 40 && compression == kBiAlphaBitFields) table_bytes += 16;
  }
  const std::uint64_t pixel_offset = kBmpFileHeaderBytes + header_bytes + table_bytes;
  const std::uint64_t file_bytes = kBmpFileHeaderBytes + bytes.size();
  if (pixel_offset > file_bytes || file_bytes > 0xFFFFFFFFull) return std::nullopt;
  std::string file = "BM";
  for (const std::uint64_t value : {file_bytes, std::uint64_t{0}, pixel_offset}) {
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
  file += bytes;
  return DecodeBmp(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
}

}  // namespace classlib
