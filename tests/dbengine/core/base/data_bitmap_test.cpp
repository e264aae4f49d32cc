/*
 * Tests a bitmap of 1-based record numbers kept in 32-bit words. Two helpers do the groundwork:
 * one builds a bitmap from a list of records, the other reads it back one record at a time, giving
 * a slow but simple answer to hold the word-wise operations against. Two themes recur: bits beyond
 * the count must stay clear, because resizing or counting would expose them, and searches must
 * behave at word edges and outside the count. Many inputs therefore lie around 32, 64 and the last
 * record.
 */
#include "dbengine/core/base/data_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace dbe {
namespace {

// The count is set first, so that the records exist when they are included.
TDataBitmap BitmapOf(std::int32_t count, const std::vector<std::int32_t>& records) {
  TDataBitmap bitmap;
  bitmap.SetBitCount(count);
  for (const std::int32_t record : records) bitmap.Include(record);
  return bitmap;
}

// Probes each record from 1 to Count with IsSet, so the list is ascending and independent of
// CountSet and the searches.
std::vector<std::int32_t> SetRecords(const TDataBitmap& bitmap) {
  std::vector<std::int32_t> records;
  for (std::int32_t n = 1; n <= bitmap.Count(); ++n) {
    if (bitmap.IsSet(n)) records.push_back(n);
  }
  return records;
}

TEST(DataBitmap, Geometry) {
  TDataBitmap bitmap;
  bitmap.SetBitCount(33);
  EXPECT_EQ(bitmap.Count(), 33);
  // 33 is one full word plus one bit: tail 1, rounded up to 64 bits, two words, 8 bytes.
  EXPECT_EQ(bitmap.Tail(), 1);
  EXPECT_EQ(bitmap.RoundedCount(), 64);
  EXPECT_EQ(bitmap.Words(), 2);
  EXPECT_EQ(bitmap.Allocated(), 8);
  bitmap.SetBitCount(20);
  EXPECT_EQ(bitmap.Tail(), 20);
  EXPECT_EQ(bitmap.Words(), 1);
  EXPECT_EQ(bitmap.Allocated(), 8);  // memory only grows
  bitmap.SetBitCount(64);
  // A count that fills its last word exactly has tail 0, not 32.
  EXPECT_EQ(bitmap.Tail(), 0);
}

TEST(DataBitmap, RecordNIsBitNMinusOne) {
  // Records 32 and 33 are the last bit of the first word and the first bit of the second, so an
  // off-by-one in the mapping shows here.
  TDataBitmap bitmap = BitmapOf(64, {1, 32, 33, 64});
  EXPECT_EQ(SetRecords(bitmap), (std::vector<std::int32_t>{1, 32, 33, 64}));
  bitmap.Exclude(32);
  EXPECT_FALSE(bitmap.IsSet(32));
  EXPECT_TRUE(bitmap.IsSet(33));
}

TEST(DataBitmap, GrowingShowsNewRecordsClear) {
  TDataBitmap bitmap = BitmapOf(40, {});
  // 40 records leave 24 spare bits in the second word. If SetAll left them set, records 41 to 64
  // would appear set after growing.
  bitmap.SetAll();
  bitmap.SetBitCount(100);
  for (std::int32_t n = 41; n <= 100; ++n) ASSERT_FALSE(bitmap.IsSet(n)) << n;
  EXPECT_EQ(bitmap.CountSet(), 40);
}

TEST(DataBitmap, ShrinkingClearsTheRecordsAboveTheNewCount) {
  TDataBitmap bitmap = BitmapOf(100, {});
  bitmap.SetAll();
  // Records 61 to 64 share a word with record 60, while 65 to 100 lie in later words. Both groups
  // must be cleared, since the memory is kept and growing again would bring old bits back.
  bitmap.SetBitCount(60);
  bitmap.SetBitCount(100);
  for (std::int32_t n = 61; n <= 100; ++n) ASSERT_FALSE(bitmap.IsSet(n)) << n;
  EXPECT_TRUE(bitmap.IsSet(50));
  EXPECT_EQ(bitmap.CountSet(), 60);
}

TEST(DataBitmap, SetAllInvertAndClearKeepTheTailClean) {
  TDataBitmap bitmap = BitmapOf(33, {});
  bitmap.SetAll();
  EXPECT_EQ(bitmap.CountSet(), 33);
  bitmap.Exclude(2);
  // Only record 2 was clear, so only it is set now. The 31 spare bits of the second word must not
  // be inverted with the rest, or CountSet would include them.
  bitmap.Invert();
  EXPECT_EQ(SetRecords(bitmap), (std::vector<std::int32_t>{2}));
  EXPECT_EQ(bitmap.CountSet(), 1);
  bitmap.ClearAll();
  EXPECT_EQ(bitmap.CountSet(), 0);
}

// The first listed record whose bit is set: records outside the bitmap (0, negative, past the
// count, the lowest and highest int) are passed over, never read.
TEST(DataBitmap, FindFirstSetInAList) {
  const TDataBitmap bitmap = BitmapOf(70, {1, 33, 64, 70});
  struct Case {
    const char* name;
    std::vector<std::int32_t> records;
    // An index into the list, not a record number; the list's size means that none was found. In
    // the "outside" row the answer is 6, the position of record 64.
    std::size_t first;
  };
  const Case cases[] = {
      {"empty list", {}, 0},
      {"first listed", {1, 2}, 0},
      {"after clear ones", {2, 3, 32, 33}, 3},
      {"none set", {2, 34, 69}, 3},
      {"outside passed over", {0, -1, 71, 96, INT32_MIN, INT32_MAX, 64}, 6},
      {"last bit", {69, 70}, 1},
      {"only outside", {0, 71, 1000}, 3},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(bitmap.FindFirstSet(row.records), row.first);
  }
}

TEST(DataBitmap, FindNextAndPrior) {
  const TDataBitmap bitmap = BitmapOf(100, {1, 5, 40, 64, 65, 100});
  struct Case {
    const char* name;
    bool forward;
    // The starting record and how many set records to move. From 1 with k = 3 the search passes 5
    // and 40 and stops at 64.
    std::int32_t from, k;
    bool found;
    // On failure the argument keeps its starting value: from 40 only three records follow (64, 65,
    // 100), so k = 4 leaves n at 40.
    std::int32_t result;
  };
  const Case cases[] = {
      {"next from 0", true, 0, 1, true, 1},
      {"next from 1", true, 1, 1, true, 5},
      {"next across words", true, 5, 1, true, 40},
      {"third next", true, 1, 3, true, 64},
      {"next to the last", true, 65, 1, true, 100},
      {"next from Count", true, 100, 1, false, 100},
      {"too many next", true, 40, 4, false, 40},
      {"prior from 1", false, 1, 1, false, 1},
      {"prior from 2", false, 2, 1, true, 1},
      {"prior across words", false, 64, 1, true, 40},
      {"second prior", false, 65, 2, true, 40},
      {"prior from past the end", false, 101, 1, true, 100},
      {"too many prior", false, 40, 3, false, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::int32_t n = c.from;
    const bool found = c.forward ? bitmap.FindNextNth(n, c.k) : bitmap.FindPriorNth(n, c.k);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(n, c.result);
  }
  std::int32_t n = 0;
  EXPECT_FALSE(BitmapOf(10, {}).FindNext(n));
  // One past the count is a valid start for a backward search, as 0 is for a forward one.
  n = 11;
  EXPECT_FALSE(BitmapOf(10, {}).FindPrior(n));
}

// Sparse bitmaps (runs of empty words between set records): every k-th next and prior from
// every start, and the count, agree with a plain scan of the records.
TEST(DataBitmap, SparseSearchesAgreeWithAScan) {
  // With 32 records to a word, 1 lies in the first word and 200 in the seventh, so a search
  // between them must skip five empty words.
  const std::vector<std::vector<std::int32_t>> layouts = {
      {1, 200, 201, 299}, {32, 33, 96, 97, 300}, {150}, {64, 65, 66, 67, 300}};
  for (const std::vector<std::int32_t>& records : layouts) {
    const TDataBitmap bitmap = BitmapOf(300, records);
    EXPECT_EQ(bitmap.CountSet(), static_cast<std::int32_t>(records.size()));
    const std::vector<std::int32_t> set = SetRecords(bitmap);
    // Starts one before the first record and ends one past the last.
    for (std::int32_t from = 0; from <= 301; ++from) {
      for (std::int32_t k = 1; k <= 3; ++k) {
        SCOPED_TRACE(testing::Message() << "from " << from << " k " << k);
        // Points at the first set record above from, so the k-th next is k - 1 places further. For
        // the first layout, from 200 with k = 2 goes from 201 to 299.
        const auto after = std::upper_bound(set.begin(), set.end(), from);
        std::int32_t n = from;
        const bool next_found = bitmap.FindNextNth(n, k);
        ASSERT_EQ(next_found, set.end() - after >= k);
        EXPECT_EQ(n, next_found ? *(after + (k - 1)) : from);
        // Points at the first set record not below from, so the k-th prior lies k places back.
        // From 200 in the first layout only record 1 precedes it: k = 1 finds it and k = 2 fails.
        const auto before = std::lower_bound(set.begin(), set.end(), from);
        n = from;
        const bool prior_found = bitmap.FindPriorNth(n, k);
        ASSERT_EQ(prior_found, before - set.begin() >= k);
        EXPECT_EQ(n, prior_found ? *(before - k) : from);
      }
    }
  }
}

TEST(DataBitmap, AndOrAndAssign) {
  TDataBitmap a = BitmapOf(70, {1, 33, 70});
  const TDataBitmap b = BitmapOf(70, {33, 34, 70});
  TDataBitmap both;
  both.AssignBitmap(a);
  both.AndWith(b);
  EXPECT_EQ(SetRecords(both), (std::vector<std::int32_t>{33, 70}));
  a.OrWith(b);
  EXPECT_EQ(SetRecords(a), (std::vector<std::int32_t>{1, 33, 34, 70}));

  TDataBitmap copy = BitmapOf(200, {150});
  // Assigning replaces the count as well as the bits, here shrinking 200 to 70.
  copy.AssignBitmap(b);
  EXPECT_EQ(copy.Count(), 70);
  EXPECT_EQ(SetRecords(copy), (std::vector<std::int32_t>{33, 34, 70}));
  // Growing back must not revive record 150, which was set before the assignment.
  copy.SetBitCount(200);
  EXPECT_FALSE(copy.IsSet(150));
}

// A range clears exactly what a bit-by-bit clear of its records within the count would: within
// one word, across words, at the edges of words and of the count, and past them.
TEST(DataBitmap, ExcludeRangeClearsWhatEachExcludeWould) {
  struct Case {
    const char* name;
    std::int32_t first;
    std::int32_t last;
  } cases[] = {
      {"one record", 5, 5},       {"within a word", 3, 30},    {"a whole word", 33, 64},
      {"across words", 31, 66},   {"over many words", 2, 129}, {"to the count", 100, 130},
      {"past both ends", -4, 500}, {"below the first", -9, 0},  {"above the count", 131, 140},
      {"empty", 50, 49},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TDataBitmap bitmap;
    bitmap.SetBitCount(130);
    bitmap.SetAll();
    TDataBitmap expected = bitmap;
    // Clamps the range to the records that exist: -4 to 500 becomes 1 to 130, and 50 to 49 runs no
    // step at all.
    for (std::int32_t n = std::max(row.first, 1); n <= std::min(row.last, 130); ++n) {
      expected.Exclude(n);
    }
    bitmap.ExcludeRange(row.first, row.last);
    EXPECT_EQ(SetRecords(bitmap), SetRecords(expected));
    EXPECT_EQ(bitmap.CountSet(), expected.CountSet());
  }
}

// A run of set records ends where a bit-by-bit walk finds the first clear one or the count:
// within a word, at and across word edges, over whole words, at the count.
TEST(DataBitmap, LastOfRunIsWhereABitByBitWalkStops) {
  struct Case {
    const char* name;
    std::int32_t first;  // the run's set records
    std::int32_t last;
    std::int32_t count;
  } cases[] = {
      {"one record", 5, 5, 130},         {"within a word", 3, 30, 130},
      {"to a word's end", 3, 32, 130},   {"a whole word", 33, 64, 130},
      {"across words", 31, 66, 130},     {"over many words", 2, 129, 130},
      {"to the count", 100, 130, 130},   {"to a count at a word's end", 1, 128, 128},
      {"the last record", 128, 128, 128},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TDataBitmap bitmap;
    bitmap.SetBitCount(row.count);
    for (std::int32_t n = row.first; n <= row.last; ++n) bitmap.Include(n);
    // Set records after a gap belong to no run that starts before it.
    if (row.last + 2 <= row.count) bitmap.Include(row.last + 2);
    // Every record of the run serves as a start, so the end must not depend on where in the run or
    // word the walk begins.
    for (std::int32_t start = row.first; start <= row.last; ++start) {
      ASSERT_EQ(bitmap.LastOfRun(start), row.last) << start;
    }
  }
}

// The count, asked for before and after each kind of change, follows every change.
TEST(DataBitmap, CountFollowsEveryChange) {
  const TDataBitmap other = BitmapOf(70, {2, 33, 69});
  struct Case {
    const char* name;
    // Lambdas without captures convert to this plain function pointer. They all take the second
    // bitmap, though only and, or and assign use it.
    void (*change)(TDataBitmap&, const TDataBitmap&);
  };
  const Case cases[] = {
      {"include", [](TDataBitmap& b, const TDataBitmap&) { b.Include(40); }},
      {"exclude", [](TDataBitmap& b, const TDataBitmap&) { b.Exclude(33); }},
      {"exclude range", [](TDataBitmap& b, const TDataBitmap&) { b.ExcludeRange(30, 40); }},
      {"and", [](TDataBitmap& b, const TDataBitmap& o) { b.AndWith(o); }},
      {"or", [](TDataBitmap& b, const TDataBitmap& o) { b.OrWith(o); }},
      {"invert", [](TDataBitmap& b, const TDataBitmap&) { b.Invert(); }},
      {"set all", [](TDataBitmap& b, const TDataBitmap&) { b.SetAll(); }},
      {"clear all", [](TDataBitmap& b, const TDataBitmap&) { b.ClearAll(); }},
      {"assign", [](TDataBitmap& b, const TDataBitmap& o) { b.AssignBitmap(o); }},
      {"shrink", [](TDataBitmap& b, const TDataBitmap&) { b.SetBitCount(32); }},
      {"grow", [](TDataBitmap& b, const TDataBitmap&) { b.SetBitCount(100); }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TDataBitmap bitmap = BitmapOf(70, {1, 32, 33, 70});
    // Asking for the count first matters: a count remembered here would be stale after the change
    // below.
    ASSERT_EQ(bitmap.CountSet(), 4);
    row.change(bitmap, other);
    // Compared with a fresh scan. Shrinking to 32, for example, leaves records 1 and 32, so the
    // count must drop from 4 to 2.
    EXPECT_EQ(bitmap.CountSet(), static_cast<std::int32_t>(SetRecords(bitmap).size()));
    // A copy must carry a count that matches its own bits too.
    const TDataBitmap copy = bitmap;
    EXPECT_EQ(copy.CountSet(), static_cast<std::int32_t>(SetRecords(copy).size()));
  }
}

}  // namespace
}  // namespace dbe
