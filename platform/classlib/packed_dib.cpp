#include "platform/classlib/packed_dib.h"

namespace classlib {
namespace {

// Byte layout of the BMP file header (little-endian):
//   offset 0  size 2  "BM"
//   offset 2  size 4  file size in bytes
//   offset 6  size 4  reserved, 0
//   offset 10 size 4  offset of the pixels from the start of the file
constexpr std::size_t kBmpFileHeaderBytes = 14;
// The OS/2 core header (12 bytes) keeps 3-byte colour entries; every later header is 40 bytes
// or more, with 4-byte entries.
constexpr std::uint32_t kDibCoreHeaderBytes = 12;
constexpr std::uint32_t kDibInfoHeaderBytes = 40;
constexpr std::uint32_t kBiBitFields = 3;
constexpr std::uint32_t kBiAlphaBitFields = 6;
constexpr std::uint32_t kMaxColours = 256;

std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

std::uint16_t Le16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void PutLe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> BmpFileFromDib(std::span<const std::uint8_t> dib) {
  if (dib.size() < kDibCoreHeaderBytes) return std::nullopt;
  const std::uint32_t header_bytes = Le32(dib, 0);
  if (header_bytes < kDibCoreHeaderBytes || header_bytes > dib.size()) return std::nullopt;
  // The colour table (or the masks) lies between the info header and the pixels.
  std::uint64_t table_bytes = 0;
  if (header_bytes == kDibCoreHeaderBytes) {
    const std::uint16_t bits = Le16(dib, 10);
    if (bits <= 8) table_bytes = 3ull << bits;
  } else {
    if (header_bytes < kDibInfoHeaderBytes) return std::nullopt;
    const std::uint16_t bits = Le16(dib, 14);
    const std::uint32_t compression = Le32(dib, 16);
    const std::uint32_t colours_used = Le32(dib, 32);
    if (colours_used > kMaxColours) return std::nullopt;
    if (colours_used != 0) {
      table_bytes = 4ull * colours_used;
    } else if (bits <= 8) {
      table_bytes = 4ull << bits;
    }
    // Only the plain info header keeps its masks outside itself.
    if (header_bytes == kDibInfoHeaderBytes && compression == kBiBitFields) table_bytes += 12;
    if (header_bytes == kDibInfoHeaderBytes && compression == kBiAlphaBitFields) table_bytes += 16;
  }
  const std::uint64_t pixel_offset = kBmpFileHeaderBytes + header_bytes + table_bytes;
  const std::uint64_t file_bytes = kBmpFileHeaderBytes + dib.size();
  if (pixel_offset > file_bytes || file_bytes > 0xFFFFFFFFull) return std::nullopt;
  std::vector<std::uint8_t> file(kBmpFileHeaderBytes, 0);
  file[0] = 'B';
  file[1] = 'M';
  PutLe32(file, 2, file_bytes);
  PutLe32(file, 10, pixel_offset);
  file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

}  // namespace classlib
