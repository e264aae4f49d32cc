// The images a file's flushes wrote: found by buffer number until forgotten (a write over them,
// a cut, a cleared cache), kept up to a bound, and all of one size.
#include "dbengine/core/files/written_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace dbe {
namespace written_images_test {

constexpr std::size_t kImageBytes = 64;

std::vector<std::uint8_t> ImageOf(std::uint8_t value) {
  return std::vector<std::uint8_t>(kImageBytes, value);
}

// The value the number's image holds; 0 when the number has none.
std::uint8_t KnownValue(const TWrittenImages& images, std::int32_t number) {
  const std::uint8_t* image = images.Find(number);
  return image == nullptr ? 0 : image[kImageBytes - 1];
}

TEST(WrittenImagesTest, AnImageStandsUntilItsNumberIsForgotten) {
  struct Row {
    const char* name;
    std::int32_t first;  // forgotten from here
    std::int32_t end;    // up to here, not included
    std::vector<std::int32_t> still_known;
  };
  const Row rows[] = {
      {"one number", 3, 4, {1, 2, 4, 9}},
      {"a range between kept ones", 2, 5, {1, 9}},
      {"a cut", 4, INT32_MAX, {1, 2, 3}},
      {"nothing kept there", 5, 9, {1, 2, 3, 4, 9}},
      {"an empty range", 3, 3, {1, 2, 3, 4, 9}},
  };
  TWrittenImages images;  // one for every row: a clear leaves nothing of the row before
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(images.Empty());
    for (const std::int32_t n : {1, 2, 3, 4, 9}) {
      images.Keep(n, ImageOf(static_cast<std::uint8_t>(n)));
    }
    images.Keep(2, ImageOf(0x22));  // written again: the last bytes stand
    images.Forget(row.first, row.end);
    for (const std::int32_t n : {1, 2, 3, 4, 9}) {
      SCOPED_TRACE(n);
      const bool known = std::find(row.still_known.begin(), row.still_known.end(), n) !=
                         row.still_known.end();
      EXPECT_EQ(KnownValue(images, n), known ? (n == 2 ? 0x22 : n) : 0);
    }
    // A forgotten number takes its next image.
    images.Keep(3, ImageOf(0x33));
    EXPECT_EQ(KnownValue(images, 3), 0x33);
    images.Clear();
    EXPECT_EQ(images.Find(1), nullptr);
  }
}

TEST(WrittenImagesTest, PastTheBoundOnlyKeptNumbersTakeNewImages) {
  TWrittenImages images;
  const auto fitting = static_cast<std::int32_t>(TWrittenImages::kMaxBytes / kImageBytes);
  for (std::int32_t n = 1; n <= fitting + 1; ++n) images.Keep(n, ImageOf(1));
  EXPECT_EQ(KnownValue(images, fitting), 1);
  EXPECT_EQ(images.Find(fitting + 1), nullptr);
  images.Keep(fitting, ImageOf(2));
  EXPECT_EQ(KnownValue(images, fitting), 2);
  // Images of another size replace all the others.
  images.Keep(5, std::vector<std::uint8_t>(kImageBytes * 2, 7));
  EXPECT_EQ(images.ImageBytes(), kImageBytes * 2);
  EXPECT_EQ(images.Find(1), nullptr);
  EXPECT_EQ(images.Find(5)[kImageBytes * 2 - 1], 7);
  images.Release();
  EXPECT_TRUE(images.Empty());
}

// An image handed over keeps its bytes while the number takes new images elsewhere; given back,
// its room serves the next image, so that a flush after flush needs no room beyond two sets.
TEST(WrittenImagesTest, AHandedOverImageStaysAsItWasUntilGivenBack) {
  TWrittenImages images;
  const auto fitting = static_cast<std::int32_t>(TWrittenImages::kMaxBytes / kImageBytes);
  for (std::int32_t n = 1; n <= fitting - 1; ++n) images.Keep(n, ImageOf(1));
  EXPECT_EQ(images.HandOver(fitting), nullptr);  // not known

  const std::uint8_t* first = images.HandOver(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first[0], 1);
  EXPECT_EQ(images.Find(1), nullptr);  // forgotten: the write over it may fail
  EXPECT_EQ(images.HandedOver(), 1u);
  images.Keep(1, ImageOf(0x11));  // the last room left
  EXPECT_EQ(KnownValue(images, 1), 0x11);
  EXPECT_TRUE(std::all_of(first, first + kImageBytes, [](std::uint8_t b) { return b == 1; }));

  // Full: a second number handed over takes no new image until one comes back.
  const std::uint8_t* second = images.HandOver(2);
  ASSERT_NE(second, nullptr);
  images.Keep(2, ImageOf(0x22));
  EXPECT_EQ(images.Find(2), nullptr);
  EXPECT_TRUE(std::all_of(second, second + kImageBytes, [](std::uint8_t b) { return b == 1; }));
  // Nor do images of another size replace them while any is out.
  images.Keep(3, std::vector<std::uint8_t>(kImageBytes * 2, 7));
  EXPECT_EQ(images.ImageBytes(), kImageBytes);
  EXPECT_EQ(images.Find(3), nullptr);
  EXPECT_EQ(KnownValue(images, 4), 1);

  images.GiveBack(first);
  images.GiveBack(second);
  EXPECT_EQ(images.HandedOver(), 0u);
  images.Keep(2, ImageOf(0x22));
  images.Keep(3, ImageOf(0x33));
  EXPECT_EQ(KnownValue(images, 2), 0x22);
  EXPECT_EQ(KnownValue(images, 3), 0x33);
  EXPECT_EQ(KnownValue(images, 1), 0x11);
}

// A writer that makes the next image in its room and writes it from there: the number's own
// room serves again (its image is unknown from then until marked known, since the write may
// fail); a handed-over image stays as it was while the number stages elsewhere; past the bound
// there is no room, as Keep keeps nothing there.
TEST(WrittenImagesTest, AStagedImageIsKnownOnlyOnceMarked) {
  TWrittenImages images;
  images.Keep(1, ImageOf(1));
  images.Keep(2, ImageOf(2));
  const std::uint8_t* own = images.Find(1);
  ASSERT_NE(own, nullptr);

  struct Row {
    const char* name;
    std::int32_t number;
    bool handed_over_first;
    bool same_room;  // the number's room from before
  } const rows[] = {
      {"a known number", 1, false, true},
      {"a number never kept", 7, false, false},
      {"a number whose image the undo holds", 2, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::uint8_t* before = images.Find(row.number);
    const std::uint8_t* handed = row.handed_over_first ? images.HandOver(row.number) : nullptr;
    std::uint8_t* room = images.StagingRoom(row.number, kImageBytes);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room == before, row.same_room);
    EXPECT_EQ(images.Find(row.number), nullptr);
    EXPECT_TRUE(images.HoldsRoom(row.number, room));
    std::fill_n(room, kImageBytes, std::uint8_t{0x5A});
    if (handed != nullptr) {
      EXPECT_NE(handed, room);
      EXPECT_EQ(handed[kImageBytes - 1], row.number);
      images.GiveBack(handed);
    }
    images.MarkKnown(row.number);
    EXPECT_EQ(images.Find(row.number), room);
    EXPECT_EQ(KnownValue(images, row.number), 0x5A);
    // Kept again from its own room: nothing to copy, and still known.
    images.Keep(row.number, std::span<const std::uint8_t>(room, kImageBytes));
    EXPECT_EQ(images.Find(row.number), room);
  }

  // Past the bound only numbers with rooms of their own stage.
  TWrittenImages full;
  const auto fitting = static_cast<std::int32_t>(TWrittenImages::kMaxBytes / kImageBytes);
  for (std::int32_t n = 1; n <= fitting; ++n) ASSERT_NE(full.StagingRoom(n, kImageBytes), nullptr);
  EXPECT_EQ(full.StagingRoom(fitting + 1, kImageBytes), nullptr);
  EXPECT_NE(full.StagingRoom(3, kImageBytes), nullptr);
  full.MarkKnown(fitting + 1);  // no room: stays unknown
  EXPECT_EQ(full.Find(fitting + 1), nullptr);
  EXPECT_FALSE(full.HoldsRoom(fitting + 1, nullptr));
}

}  // namespace written_images_test
}  // namespace dbe
