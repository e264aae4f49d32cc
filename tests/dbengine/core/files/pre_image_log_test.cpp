// The pre-image log's entries: found by buffer number while the operation runs, put back in
// file order, and gone after a reset while the next operation starts empty.
#include "dbengine/core/files/pre_image_log.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace dbe {
namespace pre_image_log_test {

std::vector<std::int32_t> NumbersInOrder(TPreImageLog& log) {
  std::vector<std::int32_t> numbers;
  for (const TPreImage* entry : log.InNumberOrder()) numbers.push_back(entry->Number);
  return numbers;
}

TEST(PreImageLogTest, EntriesByNumberAndInFileOrder) {
  struct Row {
    const char* name;
    std::vector<std::int32_t> taken;  // in the order the operation got the buffers
    std::vector<std::int32_t> ordered;
  };
  const Row rows[] = {
      {"one buffer", {7}, {7}},
      {"taken in file order", {1, 2, 3}, {1, 2, 3}},
      {"taken backwards", {40, 9, 3, 1}, {1, 3, 9, 40}},
      {"far apart", {1000, 1, 500}, {1, 500, 1000}},
  };
  TPreImageLog log;  // one log for every row: a reset leaves nothing of the row before
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (std::size_t i = 0; i < row.taken.size(); ++i) {
      log.Add(row.taken[i], nullptr, i % 2 == 0);
    }
    for (std::size_t i = 0; i < row.taken.size(); ++i) {
      EXPECT_TRUE(log.Holds(row.taken[i]));
      TPreImage* entry = log.Find(row.taken[i]);
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->Number, row.taken[i]);
      EXPECT_EQ(entry->Queued, i % 2 == 0);
      EXPECT_FALSE(entry->ReachedDisk);
    }
    EXPECT_FALSE(log.Holds(row.ordered.back() + 1));
    EXPECT_EQ(log.Find(row.ordered.back() + 1), nullptr);
    EXPECT_EQ(NumbersInOrder(log), row.ordered);
    log.Reset();
    for (const std::int32_t number : row.taken) {
      EXPECT_FALSE(log.Holds(number));
      EXPECT_EQ(log.Find(number), nullptr);
    }
    EXPECT_TRUE(log.Entries.empty());
    EXPECT_EQ(log.SizeBefore, -1);
  }
}

// Kept bytes mark their number apart from entries: an entry that comes for the number takes
// over, and a reset leaves neither behind.
TEST(PreImageLogTest, KeptBytesStandUntilAnEntryOrAResetReplacesThem) {
  struct Row {
    const char* name;
    bool entry_follows;
  };
  const Row rows[] = {{"bytes alone", false}, {"an entry after the bytes", true}};
  TPreImageLog log;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::uint8_t values[] = {1, 2, 3, 4};
    log.AddBytes(12, values, 40, 4, true, false);
    EXPECT_TRUE(log.HoldsBytes(12));
    EXPECT_EQ(log.HeldMark(12), TPreImageLog::kHeldBytes);
    EXPECT_FALSE(log.Holds(12));
    EXPECT_EQ(log.Find(12), nullptr);
    EXPECT_EQ(log.FindBytes(12).Offset, 40);
    EXPECT_EQ(log.FindBytes(12).Size, 4);
    EXPECT_EQ(log.FindBytes(12).Bytes,
              (std::array<std::uint8_t, TBytesImage::kMaxBytes>{1, 2, 3, 4}));
    EXPECT_TRUE(log.FindBytes(12).Modified);
    EXPECT_FALSE(log.FindBytes(12).Queued);
    if (row.entry_follows) {
      log.Add(12, nullptr, false);
      log.ForgetBytes(12);
      EXPECT_TRUE(log.Holds(12));
      EXPECT_FALSE(log.HoldsBytes(12));
      EXPECT_TRUE(log.KeptBytes.empty());
    }
    log.Reset();
    EXPECT_EQ(log.HeldMark(12), 0);
    EXPECT_FALSE(log.Holds(12));
    EXPECT_FALSE(log.HoldsBytes(12));
    EXPECT_TRUE(log.KeptBytes.empty());
  }
}

}  // namespace pre_image_log_test
}  // namespace dbe
