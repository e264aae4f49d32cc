/*
 * Checks the thumbnail helper together with the image list it fills: pictures are written to a
 * temporary folder, requested by path, and the resulting 64 by 64 bitmaps are examined pixel by
 * pixel. The helper keeps one entry per file, stamps it with the current generation when it is
 * asked for, and purges by age. List indices and helper entries have to stay in step through
 * adding, clearing and purging.
 */
#include "util/file_thumb_image_list.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/image_files.h"
#include "support/temp_dir.h"

namespace {

using testing_support::Rgb;

// The test pictures are pure red, so a pixel of this grey can only belong to the frame.
constexpr TPixel kGrey{0x80, 0x80, 0x80, 255};
constexpr TPixel kFace{0xF0, 0xF0, 0xF0, 0};
constexpr TPixel kRed{255, 0, 0, 255};

Rgb Red(int, int) { return {255, 0, 0}; }

// Where the picture sits on its thumbnail: the rectangle of the grey frame.
struct Placement {
  int left, top, right, bottom;  // inclusive
  friend bool operator==(const Placement&, const Placement&) = default;
};

Placement FrameOf(const TBitmap& thumb) {
  // Starts inside out, so the first grey pixel sets all four sides. A thumbnail without a frame
  // returns {64, 64, -1, -1}, which equals no expected row.
  Placement found{thumb.Width(), thumb.Height(), -1, -1};
  for (int y = 0; y < thumb.Height(); ++y) {
    for (int x = 0; x < thumb.Width(); ++x) {
      if (thumb.At(x, y) != kGrey) continue;
      found = {std::min(found.left, x), std::min(found.top, y), std::max(found.right, x),
               std::max(found.bottom, y)};
    }
  }
  return found;
}

// Outside the frame only the button face, inside it only the picture.
void ExpectFramedPicture(const TBitmap& thumb, const Placement& frame) {
  // ASSERT stops this helper at the first wrong pixel instead of reporting thousands, but it does
  // not end the calling test.
  for (int y = 0; y < thumb.Height(); ++y) {
    for (int x = 0; x < thumb.Width(); ++x) {
      const bool outside = x < frame.left || x > frame.right || y < frame.top || y > frame.bottom;
      const bool inside = x > frame.left && x < frame.right && y > frame.top && y < frame.bottom;
      if (outside) {
        ASSERT_EQ(thumb.At(x, y), kFace) << x << "," << y;
      }
      if (inside) {
        ASSERT_EQ(thumb.At(x, y), kRed) << x << "," << y;
      }
    }
  }
}

class FileThumbs : public ::testing::Test {
 protected:
  // The helper works on list_ through this pointer; list_ is declared before helper_ and is
  // therefore destroyed after it.
  void SetUp() override { helper_.setImageList(&list_); }

  std::string Png(const std::string& name, int width = 8, int height = 8) {
    testing_support::WritePng(dir_ / name, width, height, Red);
    return dir_ / name;
  }

  testing_support::TempDir dir_;
  TCustomImageList list_{64, 64};
  FileThumbImageListHelperT helper_;
};

TEST_F(FileThumbs, SizeFrameCentringAndBackgroundPerFormatAndMode) {
  struct Case {
    const char* name;
    const char* file;
    int width, height;
    std::int32_t mode;
    Placement frame;
  };
  // Mode 0 scales 200x100 to 64x32, so top is (64 - 32) / 2 = 16 and the inclusive bottom is 16 +
  // 32 - 1 = 47. Mode 1 raises the same height to 48, giving 8 to 55. Mode 2 ignores the
  // proportions and fills the square.
  const Case cases[] = {
      {"wide png, fit", "wide.png", 200, 100, 0, {0, 16, 63, 47}},
      {"tall jpeg, fit", "tall.jpg", 50, 100, 0, {16, 0, 47, 63}},
      {"small bmp, fit (enlarged)", "small.bmp", 30, 10, 0, {0, 21, 63, 41}},
      {"wide png, fit and enlarge", "wide.png", 200, 100, 1, {0, 8, 63, 55}},
      {"tall jpeg, fit and enlarge", "tall.jpg", 50, 100, 1, {8, 0, 55, 63}},
      {"small bmp, stretch", "small.bmp", 30, 10, 2, {0, 0, 63, 63}},
  };
  testing_support::WritePng(dir_ / "wide.png", 200, 100, Red);
  testing_support::WriteJpeg(dir_ / "tall.jpg", 50, 100, Red);
  testing_support::WriteBmp(dir_ / "small.bmp", 30, 10, Red);
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Empties the list as well, so each row's thumbnail lands at index 0 again.
    helper_.Clear();
    helper_.setStretchMode(row.mode);
    ASSERT_EQ(helper_.GetImageIndex(dir_ / row.file, true), 0);
    const TBitmap& thumb = list_.Get(0);
    ASSERT_EQ(thumb.Width(), 64);
    ASSERT_EQ(thumb.Height(), 64);
    EXPECT_EQ(FrameOf(thumb), row.frame);
    // JPEG is lossy, so its red need not come back exactly; for that format only the frame is
    // compared.
    if (std::string(row.file) != "tall.jpg") ExpectFramedPicture(thumb, row.frame);
  }
}

TEST_F(FileThumbs, OneThumbnailPerFile) {
  const std::string a = Png("a.png");
  const std::string b = Png("b.png");
  // With false the call only looks the file up: it reports -1 and makes no thumbnail.
  EXPECT_EQ(helper_.GetImageIndex(a, false), -1);
  EXPECT_EQ(list_.Count(), 0);
  EXPECT_EQ(helper_.GetImageIndex(a, true), 0);
  EXPECT_EQ(helper_.GetImageIndex(b, true), 1);
  EXPECT_EQ(helper_.GetImageIndex(a, true), 0);
  EXPECT_EQ(list_.Count(), 2);
  EXPECT_EQ(helper_.getEntryCount(), 2);
}

TEST_F(FileThumbs, FilesThatAreNotPicturesAddNothing) {
  std::ofstream(dir_ / "notes.png") << "not a picture";
  EXPECT_EQ(helper_.GetImageIndex(dir_ / "notes.png", true), -1);
  EXPECT_EQ(helper_.GetImageIndex(dir_ / "missing.png", true), -1);
  EXPECT_EQ(helper_.GetImageIndex(dir_.str(), true), -1);
  EXPECT_EQ(list_.Count(), 0);
  EXPECT_EQ(helper_.getEntryCount(), 0);
}

TEST_F(FileThumbs, ThePurgeDropsWhatTheLastThreeFillsDidNotAskFor) {
  const std::string once = Png("once.png");
  const std::string always = Png("always.png");
  // A menu fill: purge, new generation, then ask for what the menu shows.
  const auto fill = [&](bool with_once) {
    // The purge runs before the generation moves on. An entry last used in generation 1 has age 2
    // when fill 4 purges in generation 3, and age 3 when fill 5 purges in generation 4, which
    // reaches the limit.
    const std::int32_t removed = helper_.PurgeOlderThan(3);
    helper_.NewGeneration();
    if (with_once) helper_.GetImageIndex(once, true);
    helper_.GetImageIndex(always, true);
    return removed;
  };
  EXPECT_EQ(fill(true), 0);   // fill 1: once is 0, always is 1
  EXPECT_EQ(fill(false), 0);
  EXPECT_EQ(fill(false), 0);
  EXPECT_EQ(fill(false), 0);  // fill 4 keeps it
  EXPECT_EQ(helper_.GetImageIndex(always, false), 1);
  EXPECT_EQ(fill(false), 1);  // fill 5 (generation 4) drops it
  EXPECT_EQ(list_.Count(), 1);
  // Removing index 0 moves the later entry from 1 to 0, so an index obtained before a purge must
  // be asked for again.
  EXPECT_EQ(helper_.GetImageIndex(always, false), 0);
  EXPECT_EQ(helper_.GetImageIndex(once, false), -1);
}

TEST_F(FileThumbs, NothingIsPurgedWhileTheGenerationIsBelowTheAge) {
  helper_.GetImageIndex(Png("a.png"), true);
  helper_.NewGeneration();
  EXPECT_EQ(helper_.PurgeOlderThan(3), 0);
  EXPECT_EQ(helper_.PurgeOlderThan(1), 1);
}

TEST(FittedThumbnailSize, ScalesTheLimitingSideAndKeepsOnePixel) {
  EXPECT_EQ(util::FittedThumbnailSize(200, 100, 64, 64, false).height, 32);
  // Height limits the scale to 48; the enlarging flag then widens the other side from 48 to 60,
  // still below 64.
  EXPECT_EQ(util::FittedThumbnailSize(100, 100, 64, 48, true).width, 60);
  EXPECT_EQ(util::FittedThumbnailSize(100, 100, 64, 48, true).height, 48);
  // 1 * 64 / 10000 would round to a height of 0, so the result is held at one pixel.
  const auto thin = util::FittedThumbnailSize(10000, 1, 64, 64, false);
  EXPECT_EQ(thin.width, 64);
  EXPECT_EQ(thin.height, 1);
}

}  // namespace
