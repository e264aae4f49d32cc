// Picking the picture of a window's icon property.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "platform/desktop/program_icons.h"

namespace desktop {
namespace {

// An icon entry: its size, then each pixel as 0xAARRGGBB.
std::vector<std::uint64_t> IconEntry(std::uint64_t width, std::uint64_t height, std::uint64_t argb) {
  std::vector<std::uint64_t> items = {width, height};
  // Each pixel takes a whole 64-bit item, so an 8 x 8 entry has 2 + 64 = 66 items.
  items.insert(items.end(), static_cast<std::size_t>(width * height), argb);
  return items;
}

std::vector<std::uint64_t> Joined(std::initializer_list<std::vector<std::uint64_t>> entries) {
  std::vector<std::uint64_t> items;
  // Entries follow each other without a separator. Where the next one starts can be told only from
  // the width and height of the one before.
  for (const auto& entry : entries) items.insert(items.end(), entry.begin(), entry.end());
  return items;
}

// The RGBA bytes of one pixel of the picture.
std::vector<std::uint8_t> PixelAt(const IconPicture& picture, int x, int y) {
  // Rows run from the top, with four bytes a pixel and no padding between rows.
  const auto at = static_cast<std::size_t>((y * picture.pixels + x) * 4);
  return {picture.rgba.begin() + static_cast<std::ptrdiff_t>(at),
          picture.rgba.begin() + static_cast<std::ptrdiff_t>(at + 4)};
}

TEST(PickNetWmIcon, ChoosesTheSmallestLargeEnoughEntryElseTheLargest) {
  const auto small = IconEntry(8, 8, 0xFF0000FF);    // blue
  const auto middle = IconEntry(24, 24, 0xFF00FF00);  // green
  const auto large = IconEntry(48, 48, 0x80FF0000);   // half-transparent red
  // For 16 pixels the 8 x 8 entry is too small, and 24 is the smallest that will do; for 32
  // nothing is large enough, so 24 is enlarged. The alpha byte moves from the front to the end and
  // the colour is not multiplied by it: 0x80FF0000 becomes 255, 0, 0, 128. The cut entry claims 48
  // x 48 pixels and brings one, so the small blue entry before it is used.
  const struct {
    const char* name;
    std::vector<std::uint64_t> items;
    std::int32_t pixels;
    std::vector<std::uint8_t> middle_pixel;
  } cases[] = {
      {"exact fit beats larger", Joined({large, middle, small}), 24, {0, 255, 0, 255}},
      {"smallest above", Joined({large, middle, small}), 16, {0, 255, 0, 255}},
      {"none large enough: the largest", Joined({small, middle}), 32, {0, 255, 0, 255}},
      {"straight alpha kept", Joined({large}), 16, {255, 0, 0, 128}},
      {"a cut entry ends the list", Joined({small, {48, 48, 0xFFFFFFFF}}), 16, {0, 0, 255, 255}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const IconPicture picture = PickNetWmIcon(row.items, row.pixels);
    // Both sizes are asserted because PixelAt indexes the bytes without checking.
    ASSERT_EQ(picture.pixels, row.pixels);
    ASSERT_EQ(picture.rgba.size(), static_cast<std::size_t>(row.pixels * row.pixels * 4));
    EXPECT_EQ(PixelAt(picture, row.pixels / 2, row.pixels / 2), row.middle_pixel);
  }
}

TEST(PickNetWmIcon, KeepsProportionsOnATransparentSquare) {
  // 32 x 16 fitted into 16 becomes 16 x 8. Centred, it leaves four clear rows above and four
  // below, so rows 1 and 14 are transparent and row 8 is white.
  const IconPicture picture = PickNetWmIcon(IconEntry(32, 16, 0xFFFFFFFF), 16);
  ASSERT_EQ(picture.pixels, 16);
  EXPECT_EQ(PixelAt(picture, 8, 1), (std::vector<std::uint8_t>{0, 0, 0, 0})) << "above the icon";
  EXPECT_EQ(PixelAt(picture, 8, 8), (std::vector<std::uint8_t>{255, 255, 255, 255}));
  EXPECT_EQ(PixelAt(picture, 8, 14), (std::vector<std::uint8_t>{0, 0, 0, 0})) << "below the icon";
}

TEST(PickNetWmIcon, NothingUsableGivesNoPicture) {
  // In order: no items, a width alone, too few pixels, a zero width, a size with no pixels at all,
  // and sizes whose product is far beyond the items given. The claimed count must be checked
  // before anything is read or allocated by it.
  const std::vector<std::uint64_t> cases[] = {
      {}, {16}, {16, 16, 1, 2, 3}, {0, 5}, {5000, 1}, {0xFFFFFFFF, 0xFFFFFFFF, 1}};
  for (const auto& items : cases) {
    EXPECT_TRUE(PickNetWmIcon(items, 16).Empty());
  }
  // The entry is good here, but a picture of zero pixels was asked for.
  EXPECT_TRUE(PickNetWmIcon(IconEntry(4, 4, 0xFFFFFFFF), 0).Empty());
}

}  // namespace
}  // namespace desktop
