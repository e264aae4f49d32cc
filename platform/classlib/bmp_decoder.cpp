// Our reader of Windows BMP files. Layout (all little-endian):
//   file header, 14 bytes: "BM", file size u32, two reserved u16, pixel data offset u32
//   info header at 14, its size u32 first:
//     12 (core): width u16, height u16, planes u16, bits per pixel u16; palette of 3-byte BGR
//     40 and up: width i32, height i32 (negative: rows top first), planes u16, bits per pixel
//                u16, compression u32, image size u32, two resolutions i32, colours used u32,
//                important colours u32; bit-field masks (red, green, blue, alpha u32) follow at
//                54 when the header is 40 bytes and the compression says bit fields, else they
//                sit inside the larger headers at the same place; palette of 4-byte BGRX
//   pixel rows from the data offset, each padded to a multiple of 4 bytes.
#include <array>
#include <bit>

#include "byte_view.h"
#include "image_decoders.h"

namespace classlib {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionBitFields = 3;


// One colour channel held in a bit-field mask.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;

  explicit Channel(std::uint32_t m) : mask(m) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    max = mask >> shift;
  }
  std::uint8_t Of(std::uint32_t pixel, std::uint8_t absent) const {
    if (max == 0) return absent;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255u / max);
  }
};

struct Header {
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: top-down
  std::uint32_t bits = 0;
  std::uint32_t compression = kCompressionNone;
  std::uint64_t palette_offset = 0;
  std::uint32_t palette_entry_bytes = 4;
  std::uint64_t palette_count = 0;
  std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
};

bool ReadHeader(const ByteView& in, Header& header) {
  if (!in.Has(0, kFileHeaderBytes + 4)) return false;
  const std::uint32_t info_size = in.U32(kFileHeaderBytes);
  if (info_size < kCoreHeaderBytes || !in.Has(kFileHeaderBytes, info_size)) return false;
  std::uint32_t planes = 0;
  std::uint32_t colours_used = 0;
  if (info_size == kCoreHeaderBytes) {
    header.width = in.U16(18);
    header.height = in.U16(20);
    planes = in.U16(22);
    header.bits = in.U16(24);
    header.palette_entry_bytes = 3;
  } else if (info_size >= kInfoHeaderBytes) {
    header.width = static_cast<std::int32_t>(in.U32(18));
    header.height = static_cast<std::int32_t>(in.U32(22));
    planes = in.U16(26);
    header.bits = in.U16(28);
    header.compression = in.U32(30);
    colours_used = in.U32(46);
  } else {
    return false;
  }
  std::uint64_t after_header = kFileHeaderBytes + info_size;
  if (header.compression == kCompressionBitFields) {
    const std::uint64_t mask_bytes = info_size >= 56 ? 16 : 12;
    if (info_size == kInfoHeaderBytes) after_header += 12;
    if (!in.Has(kFileHeaderBytes + kInfoHeaderBytes, mask_bytes)) return false;
    for (std::uint64_t i = 0; i < mask_bytes / 4; ++i) {
      header.masks[i] = in.U32(kFileHeaderBytes + kInfoHeaderBytes + 4 * i);
    }
  } else if (header.compression != kCompressionNone) {
    return false;  // run-length and embedded formats
  }
  if (planes != 1 || header.width <= 0 || header.height == 0) return false;
  const std::int64_t rows = header.height < 0 ? -header.height : header.height;
  if (header.width * rows > TBitmap::kMaxPixels) return false;
  switch (header.bits) {
    case 1: case 4: case 8:
      if (header.compression != kCompressionNone) return false;
      header.palette_count = colours_used != 0 ? colours_used : (1u << header.bits);
      if (header.palette_count > 256) return false;
      break;
    case 16: case 32:
      if (header.compression == kCompressionNone) {
        header.masks = header.bits == 16 ? std::array<std::uint32_t, 4>{0x7C00, 0x03E0, 0x001F, 0}
                                         : std::array<std::uint32_t, 4>{0xFF0000, 0xFF00, 0xFF, 0};
      }
      break;
    case 24:
      if (header.compression != kCompressionNone) return false;
      break;
    default:
      return false;
  }
  header.palette_offset = after_header;
  return in.Has(header.palette_offset, header.palette_count * header.palette_entry_bytes);
}

TPixel PaletteColour(const ByteView& in, const Header& header, std::uint32_t index) {
  // An index past the palette draws black, as the desktop does.
  if (index >= header.palette_count) return {0, 0, 0, 255};
  const std::uint64_t at = header.palette_offset + index * header.palette_entry_bytes;
  return {in.U8(at + 2), in.U8(at + 1), in.U8(at), 255};
}

}  // namespace

std::optional<TBitmap> DecodeBmp(std::span<const std::uint8_t> bytes) {
  const ByteView in(bytes);
  Header header;
  if (!ReadHeader(in, header)) return std::nullopt;
  const std::uint64_t data_offset = in.U32(10);
  const auto width = static_cast<std::int32_t>(header.width);
  const auto rows = static_cast<std::int32_t>(header.height < 0 ? -header.height : header.height);
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * header.bits + 31) / 32 * 4;
  if (!in.Has(data_offset, stride * static_cast<std::uint64_t>(rows))) return std::nullopt;

  const Channel red(header.masks[0]), green(header.masks[1]), blue(header.masks[2]),
      alpha(header.masks[3]);
  TBitmap bitmap(width, rows);
  for (std::int32_t row = 0; row < rows; ++row) {
    const std::int32_t y = header.height < 0 ? row : rows - 1 - row;
    const std::uint64_t line = data_offset + stride * static_cast<std::uint64_t>(row);
    for (std::int32_t x = 0; x < width; ++x) {
      TPixel& pixel = bitmap.At(x, y);
      switch (header.bits) {
        case 1: case 4: case 8: {
          const std::uint64_t bit = static_cast<std::uint64_t>(x) * header.bits;
          const std::uint32_t byte = in.U8(line + bit / 8);
          const std::uint32_t shift = 8 - header.bits - static_cast<std::uint32_t>(bit % 8);
          pixel = PaletteColour(in, header, (byte >> shift) & ((1u << header.bits) - 1));
          break;
        }
        case 24: {
          const std::uint64_t at = line + static_cast<std::uint64_t>(x) * 3;
          pixel = {in.U8(at + 2), in.U8(at + 1), in.U8(at), 255};
          break;
        }
        default: {  // 16 and 32 bits through the masks
          const std::uint64_t at = line + static_cast<std::uint64_t>(x) * (header.bits / 8);
          const std::uint32_t value = header.bits == 16 ? in.U16(at) : in.U32(at);
          pixel = {red.Of(value, 0), green.Of(value, 0), blue.Of(value, 0), alpha.Of(value, 255)};
          break;
        }
      }
    }
  }
  return bitmap;
}

}  // namespace classlib
