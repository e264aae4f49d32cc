// Scaling for the screen's density: the fixed-height rule, image lists at 96, 120 and 192 dpi
// (unchanged, centred in larger cells, stretched) and button glyphs scaled only above 150 %.
#include <gtest/gtest.h>

#include "platform/classlib/high_dpi.h"

namespace classlib {
namespace {

// A 16 x 16 picture: opaque red with a blue top-left pixel.
TBitmap DesignPicture() {
  TBitmap picture(16, 16, TPixel{255, 0, 0, 255});
  picture.At(0, 0) = TPixel{0, 0, 255, 255};
  return picture;
}

TEST(HighDpiTest, FixHeightScalesOnlyAbove96Dpi) {
  struct Row {
    std::int32_t dpi;
    std::int32_t pixels;
    std::int32_t scaled;
  };
  const Row rows[] = {{72, 22, 22}, {96, 22, 22}, {120, 22, 28}, {144, 16, 24}, {192, 22, 44},
                      {120, 39, 49}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dpi);
    EXPECT_EQ(KvbHighDpiFixHeight(row.pixels, row.dpi), row.scaled);
  }
}

TEST(HighDpiTest, ImageListsKeepCentreOrStretchTheirPictures) {
  struct Row {
    std::int32_t dpi;
    std::int32_t cell;
    // Where the design picture's top-left pixel lands, and what the cell's corner holds.
    std::int32_t picture_left;
    TPixel corner;
  };
  const TPixel transparent{0, 0, 0, 0};
  const TPixel blue{0, 0, 255, 255};
  const Row rows[] = {{96, 16, 0, blue}, {120, 20, 2, transparent}, {192, 32, 0, blue}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dpi);
    TCustomImageList list;
    list.Add(DesignPicture());
    list.Add(DesignPicture());
    ResizeImageListImagesforHighDPI(list, row.dpi);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Width(), row.cell);
    EXPECT_EQ(list.Height(), row.cell);
    const TBitmap& picture = list.Get(1);
    EXPECT_EQ(picture.Width(), row.cell);
    EXPECT_EQ(picture.At(0, 0), row.corner);
    EXPECT_EQ(picture.At(row.picture_left, row.picture_left), blue);
    // Stretched pictures fill the cell; centred ones leave a transparent frame.
    const TPixel far_corner = row.picture_left > 0 ? transparent : TPixel{255, 0, 0, 255};
    EXPECT_EQ(picture.At(row.cell - 1, row.cell - 1), far_corner);
  }
}

TEST(HighDpiTest, GlyphsAreScaledOnlyAbove150Percent) {
  struct Row {
    std::int32_t dpi;
    std::int32_t glyphs;
    std::int32_t width;
    std::int32_t height;
  };
  const Row rows[] = {{96, 1, 16, 16}, {120, 1, 16, 16}, {144, 1, 16, 16}, {192, 1, 32, 32},
                      {192, 2, 64, 32}, {192, 0, 32, 32}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.dpi) + " dpi, " + std::to_string(row.glyphs) + " glyphs");
    const TBitmap glyph(16 * std::max(row.glyphs, 1), 16, TPixel{0, 128, 0, 255});
    const TBitmap scaled = ScaleButtonGlyph(glyph, row.glyphs, row.dpi);
    EXPECT_EQ(scaled.Width(), row.width);
    EXPECT_EQ(scaled.Height(), row.height);
  }
  EXPECT_TRUE(ScaleButtonGlyph(TBitmap(), 1, 192).Empty());
}

}  // namespace
}  // namespace classlib
