#include "capture/clip_image_file.h"

#include <cstring>
#include <utility>

#include "platform/classlib/image_decoders.h"
#include "platform/classlib/image_encoders.h"
#include "util/kv_text.h"

namespace capture {
namespace {

std::uint32_t Le(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

std::uint32_t Be32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

// A PNG keeps one comment: the comment text, else its lines joined; empty fields are left out.
std::vector<std::pair<std::string, std::string>> PngTextFields(
    const classlib::TImageIOParams& params) {
  std::vector<std::pair<std::string, std::string>> fields;
  std::string comment = params.Comment;
  if (comment.empty()) {
    for (const std::string& line : params.CommentLines) {
      if (!comment.empty()) comment += '\n';
      comment += line;
    }
  }
  for (const auto& [key, value] : params.TextEntries) {
    if (!key.empty() && !value.empty()) fields.emplace_back(key, value);
  }
  if (!comment.empty()) fields.emplace_back("Comment", comment);
  return fields;
}

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;

// Bytes between the info header and the pixels: the palette, and the three masks that follow
// a 40-byte header with bit fields.
std::optional<std::uint32_t> ColorTableBytes(std::span<const std::uint8_t> dib) {
  const std::uint32_t header_size = Le(dib, 0, 4);
  if (header_size == kCoreHeaderSize) {
    const std::uint32_t bits = Le(dib, 10, 2);
    return bits <= 8 ? (1u << bits) * 3 : 0;
  }
  if (dib.size() < kInfoHeaderSize) return std::nullopt;
  const std::uint32_t bits = Le(dib, 14, 2);
  const std::uint32_t compression = Le(dib, 16, 4);
  std::uint32_t colors = Le(dib, 32, 4);
  if (colors == 0 && bits <= 8) colors = 1u << bits;
  if (colors > 256) return std::nullopt;
  std::uint32_t bytes = colors * 4;
  if (header_size == kInfoHeaderSize && compression == kBitFields) bytes += 12;
  return bytes;
}

}  // namespace

std::optional<ClipImageSize> ReadClipImageSize(bool is_dib, std::span<const std::uint8_t> bytes) {
  if (is_dib) {
    if (bytes.size() < 4) return std::nullopt;
    const std::uint32_t header_size = Le(bytes, 0, 4);
    if (header_size == kCoreHeaderSize) {
      if (bytes.size() < kCoreHeaderSize) return std::nullopt;
      return ClipImageSize{Le(bytes, 4, 2), Le(bytes, 6, 2)};
    }
    if (header_size < 16 || bytes.size() < 12) return std::nullopt;
    const auto width = static_cast<std::int32_t>(Le(bytes, 4, 4));
    const auto height = static_cast<std::int32_t>(Le(bytes, 8, 4));
    // The magnitude of INT32_MIN does not fit an int32: widen first.
    const std::int64_t w = width, h = height;
    return ClipImageSize{w < 0 ? -w : w, h < 0 ? -h : h};
  }
  if (bytes.size() >= 24 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) {
    return ClipImageSize{Be32(bytes, 16), Be32(bytes, 20)};
  }
  return std::nullopt;
}

bool ImageAreaAboveLimit(const ClipImageSize& size, std::int64_t limit_thousands) {
  return size.width * size.height / 1000 > limit_thousands;
}

std::optional<TBitmap> DecodeClipImage(bool is_dib, std::span<const std::uint8_t> bytes) {
  if (!is_dib) return classlib::DecodeImage(bytes);
  if (bytes.size() < 4) return std::nullopt;
  const auto table = ColorTableBytes(bytes);
  if (!table) return std::nullopt;
  // A file header in front makes the DIB a BMP file.
  const std::uint64_t offset = 14 + std::uint64_t{Le(bytes, 0, 4)} + *table;
  std::vector<std::uint8_t> file(14 + bytes.size());
  file[0] = 'B';
  file[1] = 'M';
  const std::uint64_t total = file.size();
  for (int i = 0; i < 4; ++i) {
    file[2 + i] = static_cast<std::uint8_t>(total >> (8 * i));
    file[10 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
  }
  std::memcpy(file.data() + 14, bytes.data(), bytes.size());
  return classlib::DecodeBmp(file);
}

std::vector<std::uint8_t> ClipImageFileBytes(const TBitmap& picture,
                                             const std::string& extension,
                                             const classlib::TImageIOParams& params,
                                             std::span<const std::uint8_t> chunk_bytes) {
  const std::string type = KV_ToLower(extension);
  if (type == "png") return classlib::EncodePng(picture, PngTextFields(params));
  if (type == "bmp") return classlib::EncodeBmp(picture);
  return {chunk_bytes.begin(), chunk_bytes.end()};
}

}  // namespace capture
