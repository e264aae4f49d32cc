/*
 * Checks the BMP, PNG and JPEG readers from three sides: good pictures come back with the expected
 * size and colours, damaged ones give an empty optional, and mutated ones must satisfy
 * FuzzImageDecodeOnce. Files made by the support writers are loaded by path or read back as bytes,
 * while some small BMPs are spelled out byte by byte, which tests the reader against the format
 * itself. Pattern supplies both the pixels written and the pixels ExpectPattern compares.
 */
#include "platform/classlib/image_decoders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "image_decode_fuzz.h"
#include "support/image_files.h"
#include "support/mutated_inputs.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::Rgb;

// Colours change by column and by row, so swapped axes, a flipped picture or exchanged channels
// show up. Red wraps past x = 6 (7 * 40 = 280 becomes 24) and green past y = 4, but the writer and
// the check share this function and so agree.
Rgb Pattern(int x, int y) {
  return {static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 60),
          static_cast<std::uint8_t>(200 - x * 10)};
}

// A failed ASSERT leaves only this helper, before At is asked for pixels outside a picture of the
// wrong size; the calling test goes on.
void ExpectPattern(const TBitmap& picture, int width, int height, int tolerance) {
  ASSERT_EQ(picture.Width(), width);
  ASSERT_EQ(picture.Height(), height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb expected = Pattern(x, y);
      const TPixel got = picture.At(x, y);
      EXPECT_NEAR(got.red, expected.red, tolerance) << x << "," << y;
      EXPECT_NEAR(got.green, expected.green, tolerance) << x << "," << y;
      EXPECT_NEAR(got.blue, expected.blue, tolerance) << x << "," << y;
      EXPECT_EQ(got.alpha, 255);
    }
  }
}

TEST(ImageDecoders, ReadsEachFormatByItsSignature) {
  testing_support::TempDir dir;
  testing_support::WritePng(dir / "a.png", 5, 3, Pattern);
  testing_support::WriteBmp(dir / "a.bmp", 5, 3, Pattern);
  // One flat colour, because JPEG is lossy; the checks below allow an error of 4 levels.
  testing_support::WriteJpeg(dir / "a.jpg", 16, 16, [](int, int) { return Rgb{200, 100, 50}; });
  // A misleading name does not matter.
  testing_support::WritePng(dir / "png.jpg", 5, 3, Pattern);

  ExpectPattern(classlib::LoadImageFile(dir / "a.png").value(), 5, 3, 0);
  ExpectPattern(classlib::LoadImageFile(dir / "a.bmp").value(), 5, 3, 0);
  ExpectPattern(classlib::LoadImageFile(dir / "png.jpg").value(), 5, 3, 0);
  const auto jpeg = classlib::LoadImageFile(dir / "a.jpg");
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->Width(), 16);
  EXPECT_NEAR(jpeg->At(8, 8).red, 200, 4);
  EXPECT_NEAR(jpeg->At(8, 8).blue, 50, 4);

  EXPECT_FALSE(classlib::LoadImageFile(dir / "missing.png"));
  EXPECT_FALSE(classlib::LoadImageFile(dir.str()));
}

TEST(ImageDecoders, BmpGoldenBytes) {
  // 2 x 2, 24 bits, rows bottom first, each padded to 8 bytes.
  const Bytes bytes = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                       40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,  // info header
                       0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       255, 0, 0, /**/ 0, 255, 0, /**/ 0, 0,               // bottom: blue, green
                       0, 0, 255, /**/ 255, 255, 255, /**/ 0, 0};          // top: red, white
  // Pixels are stored blue, green, red, so the bytes 255, 0, 0 mean blue, and the first stored row
  // must land at y = 1.
  const auto picture = classlib::DecodeBmp(bytes);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->At(0, 0), (TPixel{255, 0, 0, 255}));
  EXPECT_EQ(picture->At(1, 0), (TPixel{255, 255, 255, 255}));
  EXPECT_EQ(picture->At(0, 1), (TPixel{0, 0, 255, 255}));
  EXPECT_EQ(picture->At(1, 1), (TPixel{0, 255, 0, 255}));
}

TEST(ImageDecoders, BmpPaletteTopDownAndBitFields) {
  // 3 x 2 at 4 bits, top-down, a palette of 2 colours; index 5 lies past it and draws black.
  Bytes palette_bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,
                       40, 0, 0, 0, 3, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 4, 0,
                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                       10, 20, 30, 0, 40, 50, 60, 0,
                       0x01, 0x50, 0, 0, 0x10, 0x00, 0, 0};
  // The height bytes FE FF FF FF are -2, and a negative height puts the top row first. Each byte
  // holds two pixels, high half first: 0x01 gives indexes 0 and 1, 0x50 gives 5 and then padding.
  // Palette entries are blue, green, red, so entry 0 (10, 20, 30) has red 30.
  const auto indexed = classlib::DecodeBmp(palette_bmp);
  ASSERT_TRUE(indexed);
  EXPECT_EQ(indexed->At(0, 0), (TPixel{30, 20, 10, 255}));
  EXPECT_EQ(indexed->At(1, 0), (TPixel{60, 50, 40, 255}));
  EXPECT_EQ(indexed->At(2, 0), (TPixel{0, 0, 0, 255}));
  EXPECT_EQ(indexed->At(0, 1), (TPixel{60, 50, 40, 255}));

  // 1 x 1 at 16 bits with 5-6-5 bit fields: pure green.
  const Bytes fields_bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 66, 0, 0, 0,
                            40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 16, 0,
                            3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0,
                            0xE0, 0x07, 0, 0};
  // The three masks follow the 40-byte header, so the pixels start at 14 + 40 + 12 = 66. The
  // stored 0x07E0 sets all six green bits, and that full value of 63 must widen to 255.
  const auto fields = classlib::DecodeBmp(fields_bmp);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->At(0, 0), (TPixel{0, 255, 0, 255}));
}

TEST(ImageDecoders, DamagedFilesGiveNothing) {
  const Bytes good = testing_support::BmpBytes(4, 4, Pattern);
  struct Case {
    const char* name;
    std::size_t offset;  // where to write value, or cut the file when value < 0
    int value;
  };
  // Header numbers are little-endian: offset 13 is the top byte of the data offset and 25 that of
  // the height, so 0x7F there gives more than two thousand million. Offsets 18, 26, 28 and 30 are
  // the low bytes of width, planes, bit depth and compression.
  const Case cases[] = {
      {"cut in the pixels", 60, -1},
      {"cut in the header", 20, -1},
      {"width zero", 18, 0},
      {"huge height", 25, 0x7F},
      {"data offset past the end", 13, 0x7F},
      {"two planes", 26, 2},
      {"unknown bit depth", 28, 7},
      {"run-length compressed", 30, 1},
      {"header size too small", 14, 20},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Bytes damaged = good;
    if (row.value < 0) {
      damaged.resize(row.offset);
    } else {
      damaged[row.offset] = static_cast<std::uint8_t>(row.value);
    }
    EXPECT_FALSE(classlib::DecodeBmp(damaged));
  }
  // The signature is complete but the data stops inside the first chunk's length, so recognising
  // the format is not enough to get a picture.
  const Bytes png_start = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0};
  EXPECT_FALSE(classlib::DecodeImage(png_start));
  const Bytes jpeg_start = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10};
  EXPECT_FALSE(classlib::DecodeImage(jpeg_start));
  EXPECT_FALSE(classlib::DecodeImage(Bytes{'G', 'I', 'F', '8'}));
  EXPECT_FALSE(classlib::DecodeImage(Bytes{}));
}

// libjpeg paints what its coded data does not reach; a JPEG whose data breaks off is not read,
// so a few bytes cannot claim millions of pixels.
TEST(ImageDecoders, JpegWithBrokenDataGivesNothing) {
  testing_support::TempDir dir;
  testing_support::WriteJpeg(dir / "a.jpg", 16, 16, Pattern);
  std::ifstream in(dir / "a.jpg", std::ios::binary);
  const Bytes good{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The undamaged file has to decode first, or the refusals below would prove nothing.
  ASSERT_TRUE(classlib::DecodeJpeg(good));

  // Progressive, 251 by 65289 pixels, with two scans of a few bytes each.
  const Bytes huge_and_short = {
      0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01,
      0x00, 0x01, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x10, 0x0B, 0x0C, 0x0E, 0x0C, 0x0A, 0x10,
      0x0E, 0x0D, 0x0E, 0x12, 0x11, 0x10, 0x13, 0x18, 0x28, 0x1A, 0x18, 0x16, 0x16, 0x18, 0x31, 0x23,
      0x25, 0x1D, 0x28, 0x3A, 0x33, 0x3D, 0x3C, 0x39, 0x33, 0x38, 0x37, 0x40, 0x48, 0x5C, 0x4E, 0x40,
      0x44, 0x57, 0x45, 0x37, 0x38, 0x50, 0x6D, 0x51, 0x57, 0x5F, 0x62, 0x67, 0x68, 0x67, 0x3E, 0x4D,
      0x71, 0x79, 0x70, 0x64, 0x78, 0x5C, 0x65, 0x67, 0x63, 0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x00, 0xFB,
      0xFF, 0x09, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xC4, 0x00, 0x15, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x04, 0xFF, 0xDA, 0x00,
      0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x01, 0x75, 0x7F, 0xFF, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00,
      0x00, 0x10, 0xFF, 0x00, 0xFF, 0xC4, 0x00, 0x17, 0x10, 0x00, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xA1, 0x61, 0xFF, 0xDA, 0x00,
      0x08, 0x01, 0x01, 0x00, 0x01, 0x3F, 0x10, 0x55, 0x43, 0x18, 0x7F, 0xFF, 0xD9,
  };
  Bytes cut = good;
  cut.resize(cut.size() - 12);
  Bytes marker_in_data = good;
  // FF D9 is the end-of-image marker; written 8 bytes before the end, it stops the coded data
  // early while the file keeps its length.
  marker_in_data[marker_in_data.size() - 8] = 0xFF;
  marker_in_data[marker_in_data.size() - 7] = 0xD9;
  const Bytes* const broken_files[] = {&huge_and_short, &cut, &marker_in_data};
  for (const Bytes* broken : broken_files) {
    EXPECT_FALSE(classlib::DecodeJpeg(*broken));
    EXPECT_FALSE(classlib::DecodeImage(*broken));
  }

  // Stray bytes between two markers lose no pixels.
  Bytes stray = good;
  // The start marker takes 2 bytes, the APP0 marker 2 and its segment 16 with the length field,
  // which makes 20. The assertion confirms that another marker begins there.
  constexpr std::size_t kAfterJfifSegment = 20;
  ASSERT_EQ(stray[kAfterJfifSegment], 0xFF);
  stray.insert(stray.begin() + kAfterJfifSegment, {0x00, 0x00});
  const auto picture = classlib::DecodeJpeg(stray);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 16);
}

// The fuzz step over fixed seeds and their random mutations.
TEST(ImageDecoders, FuzzStepOnMutatedSeeds) {
  testing_support::TempDir dir;
  testing_support::WritePng(dir / "s.png", 3, 2, Pattern);
  testing_support::WriteJpeg(dir / "s.jpg", 8, 8, Pattern);
  std::vector<Bytes> seeds = {testing_support::BmpBytes(3, 2, Pattern)};
  for (const char* name : {"s.png", "s.jpg"}) {
    std::ifstream in(dir / name, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A result of -1 means no mutation made the step return false. The seeds start as whole files,
  // so changes can also reach code behind the signature checks.
  EXPECT_EQ(testing_support::FirstFailingMutation(seeds, 600, 20261213,
                                                 classlib::testing::FuzzImageDecodeOnce),
            -1);
}

}  // namespace
