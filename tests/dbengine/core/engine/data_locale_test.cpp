/*
 * Checks the sort order of a locale and the comparison functions that sorted lists use. The
 * comparisons answer -1, 0 or 1, and their results show which of them ignore letter case.
 */
#include "dbengine/core/engine/data_locale.h"

#include <gtest/gtest.h>

#include "dbengine/core/base/list_comparisons.h"

namespace dbe {
namespace {

// The table is built on first request and then kept: the second call returns the same object, so
// references to it stay usable while the locale lives.
TEST(DataLocale, AnsiSortTableIsByteOrder) {
  TDataLocale locale(nullptr);
  EXPECT_FALSE(locale.SortTableBuilt());
  const TSortTable& table = locale.GetSortTable();
  EXPECT_TRUE(locale.SortTableBuilt());
  for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], i);
  EXPECT_EQ(&locale.GetSortTable(), &table);
}

TEST(ListComparisons, NamesAndNumbers) {
  EXPECT_EQ(CompareFileEntryName(" /db/Clips.dat ", "/db/clips.DAT"), 0);
  EXPECT_EQ(CompareDiskEntryName(" /db/Clips.dat ", "/db/Clips.dat"), 0);
  // 'C' (0x43) sorts before 'c' (0x63), so case matters for disk entries, unlike the file entries
  // above.
  EXPECT_EQ(CompareDiskEntryName("/db/Clips.dat", "/db/clips.dat"), -1);
  EXPECT_EQ(CompareDiskEntryName("/Db/", "/DB/"), 1);
  EXPECT_EQ(CompareTableEntryName("Alpha", "beta"), -1);
  // The value does not fit in 32 bits; cut down to them it would be 0 and sort before 5.
  EXPECT_EQ(CompareRegionStart(std::int64_t{1} << 40, 5), 1);
  EXPECT_EQ(CompareBufferNumber(3, 3), 0);
  EXPECT_EQ(CompareIntegers(-1, 1), -1);
  // A missing number sorts before any present one, even 0, and two missing ones are equal.
  EXPECT_EQ(CompareTableLockOrder(std::nullopt, 0), -1);
  EXPECT_EQ(CompareTableLockOrder(4, std::nullopt), 1);
  EXPECT_EQ(CompareTableLockOrder(std::nullopt, std::nullopt), 0);
  EXPECT_EQ(CompareTableLockOrder(4, 2), 1);
  // 'a' (97) follows 'B' (66) in byte order; ignoring case would give -1.
  EXPECT_EQ(CompareSortChars(0, 'a', 'B'), 1);

  TDataLocale ansi(nullptr);
  ansi.SetName("ANSI Standard");
  TDataLocale german(nullptr);
  german.SetName("German");
  EXPECT_EQ(CompareLocaleNames(ansi, german), -1);
  EXPECT_EQ(CompareLocaleNames(german, german), 0);
}

}  // namespace
}  // namespace dbe
