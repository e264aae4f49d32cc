// The clipboard's packed device-independent bitmap (CF_DIB, CF_DIBV5: an info header, its
// colour table or bit-field masks, then the pixels) and the BMP file it becomes once the
// 14-byte file header is put in front. Plain functions, no state.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace classlib {

// The BMP file of a packed DIB: "BM", the file size, two reserved zero words and the offset of
// the pixels (all little-endian), then the DIB unchanged. Nothing when the bytes cannot be a
// DIB: shorter than an info header, a header size the bytes do not hold, more than 256 colours
// in the table, or a table that runs past the end.
std::optional<std::vector<std::uint8_t>> BmpFileFromDib(std::span<const std::uint8_t> dib);

}  // namespace classlib
