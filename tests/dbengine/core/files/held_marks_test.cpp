// Marks by buffer number: read back as set, zero elsewhere and once cleared, for numbers near
// and far apart.
#include "dbengine/core/files/held_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace dbe {
namespace {

struct MarkCase {
  const char* name;
  std::vector<std::int32_t> numbers;
};

const MarkCase kCases[] = {
    {"one number", {1}},
    {"neighbours", {7, 8, 9}},
    {"either side of a page's end", {4095, 4096}},
    {"a file of millions of buffers", {2, 6999999, 7000000, 123456}},
};

TEST(HeldMarksTest, MarksReadBackAsSetAndZeroOnceCleared) {
  for (const MarkCase& row : kCases) {
    SCOPED_TRACE(row.name);
    THeldMarks marks;
    std::uint8_t mark = 1;
    for (std::int32_t number : row.numbers) marks.Set(number, mark++);
    mark = 1;
    for (std::int32_t number : row.numbers) {
      EXPECT_EQ(marks.Get(number), mark++);
      if (std::ranges::find(row.numbers, number + 1) == row.numbers.end()) {
        EXPECT_EQ(marks.Get(number + 1), 0);
      }
    }
    EXPECT_EQ(marks.Get(0), 0);
    EXPECT_EQ(marks.Get(-1), 0);
    EXPECT_EQ(marks.Get(INT32_MAX), 0);
    for (std::int32_t number : row.numbers) marks.Clear(number);
    for (std::int32_t number : row.numbers) EXPECT_EQ(marks.Get(number), 0);
    marks.AllCleared();
    // Set again once every mark was cleared: the window may move, and the rest reads zero.
    marks.Set(row.numbers.front(), 3);
    EXPECT_EQ(marks.Get(row.numbers.front()), 3);
    for (std::size_t i = 1; i < row.numbers.size(); ++i) {
      EXPECT_EQ(marks.Get(row.numbers[i]), 0);
    }
  }
}

TEST(HeldMarksTest, ASecondMarkOfANumberReplacesTheFirstAndOneClearRemovesIt) {
  THeldMarks marks;
  marks.Set(5000, 1);
  marks.Set(5000, 4);
  marks.Set(5001, 2);
  EXPECT_EQ(marks.Get(5000), 4);
  marks.Clear(5000);
  EXPECT_EQ(marks.Get(5000), 0);
  EXPECT_EQ(marks.Get(5001), 2);  // its neighbour keeps its mark
  marks.Clear(5000);              // clearing a zero mark changes nothing
  EXPECT_EQ(marks.Get(5001), 2);
}

TEST(HeldMarksTest, MarksThatWalkOnThroughAGrowingFileTakeTheRoomOfTheirSpan) {
  // As a row write's new BLOB blocks: a few of the highest numbers marked, then cleared, over
  // and over, to millions of numbers.
  THeldMarks marks;
  for (std::int32_t number = 1; number < 8000000; number += 1000) {
    for (std::int32_t k = 0; k < 8; ++k) marks.Set(number + k, 1);
    for (std::int32_t k = 0; k < 8; ++k) EXPECT_EQ(marks.Get(number + k), 1);
    for (std::int32_t k = 0; k < 8; ++k) marks.Clear(number + k);
    marks.AllCleared();
    ASSERT_LE(marks.RoomBytes(), 2 * THeldMarks::kKeptMarks);
  }
}

TEST(HeldMarksTest, AWideOperationsRoomIsGivenBackOnceItsMarksAreCleared) {
  THeldMarks marks;
  marks.Set(3, 1);
  marks.Set(5000000, 2);  // a root page and a leaf far apart: the window spans both
  EXPECT_EQ(marks.Get(3), 1);
  EXPECT_EQ(marks.Get(5000000), 2);
  marks.Clear(3);
  marks.Clear(5000000);
  marks.AllCleared();
  marks.Set(6000000, 1);
  EXPECT_EQ(marks.Get(6000000), 1);
  EXPECT_EQ(marks.Get(5000000), 0);
  EXPECT_LE(marks.RoomBytes(), THeldMarks::kKeptMarks);
}

}  // namespace
}  // namespace dbe
