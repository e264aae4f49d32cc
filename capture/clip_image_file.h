// The picture of a clip's image chunk: its size read from the header alone (so an oversized
// picture is refused before it is decoded), its decoding (a DIB is a BMP file without the
// 14-byte file header) and the bytes of the external file it is saved as.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/classlib/bitmap.h"
#include "platform/classlib/image_io_params.h"

namespace capture {

struct ClipImageSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// From a DIB's info header (BITMAPCOREHEADER or any BITMAPINFOHEADER size; a negative height
// is a top-down picture) or a PNG's IHDR; nothing when the header is cut short or the format
// keeps its size elsewhere.
std::optional<ClipImageSize> ReadClipImageSize(bool is_dib, std::span<const std::uint8_t> bytes);

// Whether the area in thousands of pixels (integer division) is above limit_thousands; 64-bit
// arithmetic, so no product wraps.
bool ImageAreaAboveLimit(const ClipImageSize& size, std::int64_t limit_thousands);

// Nothing when the bytes are no picture the program reads.
std::optional<TBitmap> DecodeClipImage(bool is_dib, std::span<const std::uint8_t> bytes);

// The file's bytes for the extension ("png" or "bmp" in any letter case make a new file of
// that type; a PNG carries the parameters' comment and text entries as text fields, BMP has
// none); for any other extension the chunk's own bytes, which are already a file of that type.
std::vector<std::uint8_t> ClipImageFileBytes(const TBitmap& picture,
                                             const std::string& extension,
                                             const classlib::TImageIOParams& params,
                                             std::span<const std::uint8_t> chunk_bytes);

}  // namespace capture
