// TAppendedImages: consecutive numbers' images back to back in blocks, handed out as runs that
// never cross a block, cut back from a number on, and started again after a cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/files/appended_images.h"

namespace dbe {
namespace {

// Each image's bytes all hold the low byte of its number.
void AppendNumbers(TAppendedImages& images, std::int32_t first, std::int32_t end,
                   std::size_t image_bytes) {
  for (std::int32_t n = first; n < end; ++n) {
    std::uint8_t* room = images.Append(n, image_bytes);
    std::fill_n(room, image_bytes, static_cast<std::uint8_t>(n));
  }
}

struct TRun {
  std::int32_t First = 0;
  std::size_t Bytes = 0;
  friend bool operator==(const TRun&, const TRun&) = default;
};

// The runs below end, each checked image by image.
std::vector<TRun> RunsOf(TAppendedImages& images, std::int32_t end) {
  std::vector<TRun> runs;
  images.ForEachRun(end, [&](std::int32_t first, std::span<const std::uint8_t> bytes) {
    runs.push_back({first, bytes.size()});
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      const auto number = first + static_cast<std::int32_t>(at / images.ImageBytes());
      EXPECT_EQ(bytes[at], static_cast<std::uint8_t>(number)) << "number " << number;
    }
  });
  return runs;
}

TEST(AppendedImageBlocksTest, RunsFollowTheBlocksUpToTheEndAsked) {
  constexpr std::size_t kImage = 1000;
  constexpr auto kPerBlock = static_cast<std::int32_t>(TAppendedImages::kBlockBytes / kImage);
  struct Case {
    const char* name;
    std::int32_t count;  // numbers appended from 7 on
    std::int32_t end;    // the end asked of ForEachRun
    std::vector<TRun> runs;
  } const cases[] = {
      {"one image", 1, 100000, {{7, kImage}}},
      {"one block whole", kPerBlock, 100000, {{7, kPerBlock * kImage}}},
      {"into a second block",
       kPerBlock + 3,
       100000,
       {{7, kPerBlock * kImage}, {7 + kPerBlock, 3 * kImage}}},
      {"cut short by the end asked",
       kPerBlock + 3,
       7 + kPerBlock - 1,
       {{7, (kPerBlock - 1) * kImage}}},
      {"nothing below the end asked", 5, 7, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TAppendedImages images;
    AppendNumbers(images, 7, 7 + c.count, kImage);
    EXPECT_EQ(images.First(), 7);
    EXPECT_EQ(images.End(), 7 + c.count);
    EXPECT_TRUE(images.Holds(7 + c.count - 1));
    EXPECT_FALSE(images.Holds(7 + c.count));
    EXPECT_FALSE(images.Holds(6));
    EXPECT_EQ(RunsOf(images, c.end), c.runs);
  }
}

TEST(AppendedImageBlocksTest, ACutDropsTheNumbersFromItOnAndTheNextAppendsFollow) {
  constexpr std::size_t kImage = 700;
  TAppendedImages images;
  AppendNumbers(images, 20, 300, kImage);
  images.CutFrom(150);
  EXPECT_EQ(images.End(), 150);
  EXPECT_FALSE(images.Holds(150));
  AppendNumbers(images, 150, 160, kImage);  // the same numbers again, new images
  EXPECT_EQ(images.Image(155)[0], 155);
  std::int32_t held = 0;
  for (const TRun& run : RunsOf(images, 100000)) {
    held += static_cast<std::int32_t>(run.Bytes / kImage);
  }
  EXPECT_EQ(held, 140);

  images.CutFrom(3);  // before the first: nothing held
  EXPECT_TRUE(images.Empty());
  AppendNumbers(images, 1000, 1002, kImage);  // starts again anywhere
  EXPECT_EQ(images.First(), 1000);
  EXPECT_EQ(RunsOf(images, 100000), (std::vector<TRun>{{1000, 2 * kImage}}));

  images.Clear();
  EXPECT_TRUE(images.Empty());
  AppendNumbers(images, 5, 6, 64);  // another image size after a clear
  EXPECT_EQ(RunsOf(images, 100000), (std::vector<TRun>{{5, 64}}));
}

}  // namespace
}  // namespace dbe
