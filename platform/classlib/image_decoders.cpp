/*
 * Chooses a decoder by the first bytes of the data and runs it. A file is read whole into memory
 * and then takes the same path as bytes handed in directly. Each failure ends as an empty
 * optional.
 */
#include "image_decoders.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/os/files.h"

namespace classlib {
namespace {

constexpr std::int64_t kMaxFileBytes = std::int64_t{256} << 20;

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
  // The size test must come first: std::equal reads as many bytes as the prefix has and does not
  // know where the data ends.
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

}  // namespace

ImageFormat DetectImageFormat(std::span<const std::uint8_t> bytes) {
  if (StartsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return ImageFormat::kPng;
  if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) return ImageFormat::kJpeg;
  if (StartsWith(bytes, {'B', 'M'})) return ImageFormat::kBmp;
  return ImageFormat::kUnknown;
}

std::optional<TBitmap> DecodeImage(std::span<const std::uint8_t> bytes) {
  switch (DetectImageFormat(bytes)) {
    case ImageFormat::kPng:
      return DecodePng(bytes);
    case ImageFormat::kJpeg:
      return DecodeJpeg(bytes);
    case ImageFormat::kBmp:
      return DecodeBmp(bytes);
    case ImageFormat::kUnknown:
      break;
  }
  return std::nullopt;
}

std::optional<TBitmap> LoadImageFile(const std::string& path) {
  const auto status = os::QueryFile(path);
  if (!status || status->is_directory || status->size_bytes > kMaxFileBytes) return std::nullopt;
  std::ifstream in(os::ToNativePath(path), std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  // The file may have grown since its size was queried, so the bytes really read are counted too.
  if (static_cast<std::int64_t>(bytes.size()) > kMaxFileBytes) return std::nullopt;
  return DecodeImage(bytes);
}

}  // namespace classlib
