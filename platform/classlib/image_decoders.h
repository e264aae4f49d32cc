// Reading picture files into a TBitmap: PNG (libpng), JPEG (libjpeg-turbo) and BMP (our own
// reader). Files come from outside: every size, offset and count is checked against the bytes
// that are there, and no picture above TBitmap::kMaxPixels is allocated. A file that cannot be
// read as a picture gives nothing, never an exception.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/classlib/bitmap.h"

namespace classlib {

enum class ImageFormat { kUnknown, kPng, kJpeg, kBmp };

// By the file's signature, not its name.
ImageFormat DetectImageFormat(std::span<const std::uint8_t> bytes);

std::optional<TBitmap> DecodePng(std::span<const std::uint8_t> bytes);
std::optional<TBitmap> DecodeJpeg(std::span<const std::uint8_t> bytes);
// Uncompressed and bit-field BMPs of 1, 4, 8, 16, 24 and 32 bits per pixel, bottom-up or
// top-down, with any of the info header sizes; run-length compressed ones are not read.
std::optional<TBitmap> DecodeBmp(std::span<const std::uint8_t> bytes);

// The decoder the signature names.
std::optional<TBitmap> DecodeImage(std::span<const std::uint8_t> bytes);

// Reads and decodes a file (Windows-1252 path); nothing when it is missing, larger than
// 256 MiB or not a picture of a known format.
std::optional<TBitmap> LoadImageFile(const std::string& path);

}  // namespace classlib
