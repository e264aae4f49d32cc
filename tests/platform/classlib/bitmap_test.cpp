/*
 * Checks resampling, framing, centring and the size limit of bitmaps, then an image list that
 * keeps its pictures at one common size. The pictures are only a few pixels large, so the expected
 * pixels can be worked out by hand.
 */
#include "platform/classlib/bitmap.h"

#include <gtest/gtest.h>

#include "platform/classlib/image_list.h"

namespace {

constexpr TPixel kRed{255, 0, 0, 255};
constexpr TPixel kBlue{0, 0, 255, 255};

TEST(Bitmap, ResampleKeepsFlatColoursAndBlendsBetween) {
  TBitmap two(2, 1);
  two.At(0, 0) = kRed;
  two.At(1, 0) = kBlue;
  const TBitmap wide = classlib::ResampleLinear(two, 4, 3);
  ASSERT_EQ(wide.Width(), 4);
  ASSERT_EQ(wide.Height(), 3);
  EXPECT_EQ(wide.At(0, 1), kRed);
  EXPECT_EQ(wide.At(3, 2), kBlue);
  // The exact blend is left open: red only has to fall, and blue to rise, from left to right.
  EXPECT_GT(wide.At(1, 0).red, wide.At(2, 0).red);
  EXPECT_GT(wide.At(2, 0).blue, wide.At(1, 0).blue);
  EXPECT_EQ(classlib::ResampleLinear(two, 0, 0).Width(), 1);
  EXPECT_TRUE(classlib::ResampleLinear(TBitmap(), 5, 5).Empty());
}

TEST(Bitmap, FrameAndCentredCanvas) {
  TBitmap picture(4, 2, kRed);
  classlib::DrawFrame(picture, clGray);
  const TPixel grey{0x80, 0x80, 0x80, 255};
  EXPECT_EQ(picture.At(0, 0), grey);
  EXPECT_EQ(picture.At(3, 1), grey);

  const TPixel face = classlib::PixelOfColor(clBtnFace, 0);
  EXPECT_EQ(face, (TPixel{0xF0, 0xF0, 0xF0, 0}));
  const TBitmap canvas = classlib::CenterOnCanvas(picture, 8, 7, face);
  // left = (8 - 4) / 2, top = (7 - 2) / 2
  EXPECT_EQ(canvas.At(1, 2), face);
  // The picture covers columns 2 to 5 and rows 2 and 3; the odd spare row falls below it.
  EXPECT_EQ(canvas.At(2, 2), grey);
  EXPECT_EQ(canvas.At(5, 3), grey);
  EXPECT_EQ(canvas.At(6, 3), face);
  EXPECT_EQ(canvas.At(2, 4), face);
  EXPECT_EQ(canvas.At(2, 1), face);
}

TEST(Bitmap, TooLargeIsRefused) {
  EXPECT_THROW(TBitmap(1 << 14, 1 << 14), std::length_error);
}

TEST(ImageList, AddDeleteAndResize) {
  TCustomImageList list(4, 4);
  EXPECT_EQ(list.Add(TBitmap(4, 4, kRed)), 0);
  EXPECT_EQ(list.Add(TBitmap(2, 8, kBlue)), 1);
  EXPECT_EQ(list.Get(1).Width(), 4);
  EXPECT_EQ(list.Get(1).At(0, 0), kBlue);
  list.Delete(0);
  // An index past the end is ignored, so blue, moved from 1 to 0 by the first delete, stays.
  list.Delete(5);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0).At(0, 0), kBlue);
  // A new size empties the list.
  list.SetSize(8, 8);
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
