// The BMP file header put in front of a packed DIB: where the pixels start for each kind of
// info header and colour table, byte for byte, and the DIBs that are refused.
#include "platform/classlib/packed_dib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/classlib/image_decoders.h"
#include "support/image_files.h"

namespace classlib {
namespace {

using DibVector = std::vector<std::uint8_t>;

// Writes the low bytes of the value in little-endian order, so 54 in four bytes becomes 36 00 00
// 00 in hex. The vector must already reach past the last byte written, since nothing here makes it
// grow.
void PutDibLe(DibVector& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// An info header of the size with its bit count, compression and colours used, followed by
// extra bytes (table and pixels).
DibVector MakeDib(std::uint32_t header, std::uint16_t bits, std::uint32_t compression,
                 std::uint32_t colours_used, std::size_t extra) {
  // Everything not set below stays zero, width and height included, so the cases turn on the
  // header and the table alone.
  DibVector dib(header + extra, 0);
  PutDibLe(dib, 0, header, 4);
  // A 12-byte core header keeps its bit count at offset 10 and has no fields for compression or
  // colours used, so those two arguments are ignored.
  if (header == 12) {
    PutDibLe(dib, 10, bits, 2);
  } else {
    PutDibLe(dib, 14, bits, 2);
    PutDibLe(dib, 16, compression, 4);
    PutDibLe(dib, 32, colours_used, 4);
  }
  return dib;
}

// The pixel offset counts from the start of the file, so it includes the 14 bytes of the file
// header.
struct PixelOffsetCase {
  const char* name;
  std::uint32_t header;
  std::uint16_t bits;
  std::uint32_t compression;
  std::uint32_t colours_used;
  std::size_t extra;
  std::uint32_t pixel_offset;
};

// With a 40-byte header the table starts at 14 + 40 = 54. Zero colours used at 8 bits means all
// 256 entries of 4 bytes, giving 54 + 1024 = 1078, while three colours add just 12. Compression 3
// adds three 4-byte masks and 6 adds four, unless the header is large enough to hold them. Core
// headers use 3-byte entries, hence 768.
TEST(PackedDib, FileHeaderPointsPastTheColourTable) {
  const PixelOffsetCase cases[] = {
      {"32-bit, no table", 40, 32, 0, 0, 8, 54},
      {"8-bit, full table", 40, 8, 0, 0, 1024 + 4, 54 + 1024},
      {"4-bit, three colours used", 40, 4, 0, 3, 12 + 4, 54 + 12},
      {"16-bit bit-field masks", 40, 16, 3, 0, 12 + 4, 54 + 12},
      {"32-bit alpha bit-field masks", 40, 32, 6, 0, 16 + 4, 54 + 16},
      {"V5 header keeps its masks inside", 124, 32, 3, 0, 4, 14 + 124},
      {"core header, 3-byte entries", 12, 8, 0, 0, 768 + 4, 14 + 12 + 768},
  };
  for (const PixelOffsetCase& row : cases) {
    SCOPED_TRACE(row.name);
    const DibVector dib = MakeDib(row.header, row.bits, row.compression, row.colours_used, row.extra);
    const std::optional<DibVector> bmp = BmpFileFromDib(dib);
    ASSERT_TRUE(bmp);
    // The expected file header is built by hand: the signature, the whole file size at offset 2,
    // four zero bytes, then the pixel offset at 10.
    DibVector header(14, 0);
    header[0] = 'B';
    header[1] = 'M';
    PutDibLe(header, 2, static_cast<std::uint32_t>(14 + dib.size()), 4);
    PutDibLe(header, 10, row.pixel_offset, 4);
    EXPECT_EQ(DibVector(bmp->begin(), bmp->begin() + 14), header);
    EXPECT_EQ(DibVector(bmp->begin() + 14, bmp->end()), dib);
  }
}

TEST(PackedDib, RefusesWhatCannotBeADib) {
  // MakeDib writes fields up to offset 35, so the full header is made first and cut afterwards. It
  // still claims 40 bytes but has 30.
  DibVector header_past_end = MakeDib(40, 32, 0, 0, 0);
  header_past_end.resize(30);
  const struct {
    const char* name;
    // The case with 257 colours has 2048 bytes to spare, so it can fail only for exceeding the 256
    // that 8 bits can address. The last case needs a table of 1024 bytes and has 100.
    DibVector dib;
  } cases[] = {
      {"empty", {}},
      {"shorter than a core header", DibVector(11, 0)},
      {"header larger than the bytes", header_past_end},
      {"header size between core and info", MakeDib(20, 0, 0, 0, 40)},
      {"257 colours used", MakeDib(40, 8, 0, 257, 2048)},
      {"table runs past the end", MakeDib(40, 8, 0, 0, 100)},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(BmpFileFromDib(row.dib));
  }
}

// A BMP file without its first 14 bytes is a packed DIB, so putting the header back must restore
// the same bytes.
TEST(PackedDib, TheFileDecodesToTheSamePicture) {
  const auto pattern = [](int x, int y) {
    return testing_support::Rgb{static_cast<std::uint8_t>(x * 60), static_cast<std::uint8_t>(y * 70), 9};
  };
  const DibVector bmp = testing_support::BmpBytes(4, 3, pattern);
  const std::optional<DibVector> again = BmpFileFromDib(DibVector(bmp.begin() + 14, bmp.end()));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, bmp);
  ASSERT_TRUE(DecodeBmp(*again));
}

}  // namespace
}  // namespace classlib
