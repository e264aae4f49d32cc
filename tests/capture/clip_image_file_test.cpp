/*
 * Checks the path of a clipboard picture from raw bytes to an image file: reading its size,
 * testing that against a limit, decoding the pixels, and encoding them again or passing the bytes
 * through. DIBs are built by hand with a colour that tells where each pixel belongs, so a flipped
 * or shifted picture shows up in a single pixel comparison. Encoded files are decoded again rather
 * than compared byte by byte, and PNG text fields are read back as a map.
 */
#include "capture/clip_image_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/classlib/image_decoders.h"
#include "support/png_text_fields.h"

namespace capture {
namespace {

// Writes the lowest `count` bytes of the value, lowest first. It overwrites and never grows the
// vector, so `at + count` must lie within it.
void PutLe(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A 24-bit DIB (BITMAPINFOHEADER and bottom-up rows); pixel (x, y) is red x, green y.
std::vector<std::uint8_t> MakeDib(std::int32_t width, std::int32_t height) {
  // DIB rows are padded to a multiple of 4 bytes. A width of 5 needs 15 bytes, and (15 + 3) & ~3
  // makes that 16.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  std::vector<std::uint8_t> dib(40 + stride * static_cast<std::size_t>(height), 0);
  PutLe(dib, 0, 40, 4);
  PutLe(dib, 4, static_cast<std::uint32_t>(width), 4);
  PutLe(dib, 8, static_cast<std::uint32_t>(height), 4);
  PutLe(dib, 12, 1, 2);
  PutLe(dib, 14, 24, 2);
  for (std::int32_t y = 0; y < height; ++y) {
    // A positive height means the bottom row is stored first, so y = 0 goes into the last stored
    // row.
    std::uint8_t* row = &dib[40 + stride * static_cast<std::size_t>(height - 1 - y)];
    for (std::int32_t x = 0; x < width; ++x) {
      // Pixels are stored blue, green, red, so offset 1 is green and offset 2 is red. Coordinates
      // above 255 would wrap, so a test picture should stay smaller.
      row[x * 3 + 1] = static_cast<std::uint8_t>(y);
      row[x * 3 + 2] = static_cast<std::uint8_t>(x);
    }
  }
  return dib;
}

TEST(ClipImageFile, SizeComesFromTheHeaderAlone) {
  std::vector<std::uint8_t> header(40, 0);
  PutLe(header, 0, 40, 4);
  PutLe(header, 4, 800, 4);
  // A negative height marks a top-down DIB. The size read from it must still be the positive 600.
  PutLe(header, 8, static_cast<std::uint32_t>(-600), 4);  // top-down
  const auto size = ReadClipImageSize(true, header);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 800);
  EXPECT_EQ(size->height, 600);
  EXPECT_FALSE(ReadClipImageSize(true, std::vector<std::uint8_t>(8, 0)));
  // The same header is refused when the flag says it is not a DIB, since it is no encoded image
  // file.
  EXPECT_FALSE(ReadClipImageSize(false, header));
}

TEST(ClipImageFile, AreaIsComputedIn64Bits) {
  struct Case {
    const char* name;
    ClipImageSize size;
    bool above;
  };
  // The limit is a side length: 1000 allows an area of 1000 * 1000, inclusive. The largest row
  // multiplies to 2^62, which still fits a signed 64-bit value.
  const Case cases[] = {
      {"1000x1000 is at the limit", {1000, 1000}, false},
      {"2000x1000 is above", {2000, 1000}, true},
      // 65536 x 65537 wraps a 32-bit product to 65536, which would pass.
      {"a product past 32 bits", {65536, 65537}, true},
      {"the largest header values", {2147483648LL, 2147483648LL}, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ImageAreaAboveLimit(row.size, 1000), row.above);
  }
}

TEST(ClipImageFile, DibDecodesAndSavesAsPngThatReadsBack) {
  const auto dib = MakeDib(5, 3);
  const auto picture = DecodeClipImage(true, dib);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->Width(), 5);
  ASSERT_EQ(picture->Height(), 3);
  EXPECT_EQ(picture->At(4, 2).red, 4);
  EXPECT_EQ(picture->At(4, 2).green, 2);
  const auto png = ClipImageFileBytes(*picture, "png", {}, dib);
  const auto again = classlib::DecodePng(png);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->At(4, 2), picture->At(4, 2));
  // Empty parameters must leave no text field in the PNG.
  EXPECT_TRUE(testing_support::PngTextFields({png.begin(), png.end()}).empty());
  const auto bmp = ClipImageFileBytes(*picture, "BMP", {}, dib);
  const auto from_bmp = classlib::DecodeBmp(bmp);
  ASSERT_TRUE(from_bmp);
  EXPECT_EQ(from_bmp->At(1, 1), picture->At(1, 1));
}

TEST(ClipImageFile, CutOrDamagedDibsDecodeToNothing) {
  auto dib = MakeDib(4, 4);
  // 20 bytes are only half of the 40-byte header.
  EXPECT_FALSE(DecodeClipImage(true, std::span(dib).first(20)));
  // Offset 32 holds the number of palette colours and offset 14 the bit depth. At 4 bytes a
  // colour, the palette would take 400000 bytes, while the whole DIB has 88.
  PutLe(dib, 32, 100000, 4);  // a palette far larger than the data
  PutLe(dib, 14, 8, 2);
  EXPECT_FALSE(DecodeClipImage(true, dib));
}

TEST(ClipImageFile, OtherExtensionsKeepTheChunksOwnBytes) {
  const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};
  // The 1x1 bitmap is a dummy: for "jpeg" the result must be the chunk's bytes, not an encoding of
  // the picture.
  EXPECT_EQ(ClipImageFileBytes(TBitmap(1, 1), "jpeg", {}, jpeg), jpeg);
}

TEST(ClipImageFile, APngCarriesTheCommentAndTheTextEntries) {
  struct Row {
    const char* name;
    classlib::TImageIOParams params;
    std::map<std::string, std::string> fields;
  };
  const Row rows[] = {
      {"comment and entry",
       {"from gimp", {"from gimp"}, {{"Description", "from gimp"}}},
       {{"Comment", "from gimp"}, {"Description", "from gimp"}}},
      {"lines stand in for an empty comment", {"", {"one", "two"}, {}}, {{"Comment", "one\ntwo"}}},
      {"empty values are left out", {"", {}, {{"Description", ""}, {"Author", "me"}}},
       {{"Author", "me"}}},
  };
  const TBitmap picture(2, 2);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto png = ClipImageFileBytes(picture, "PNG", row.params, {});
    EXPECT_EQ(testing_support::PngTextFields({png.begin(), png.end()}), row.fields);
    ASSERT_TRUE(classlib::DecodePng(png));
  }
}

}  // namespace
}  // namespace capture
