/*
 * Feeds hand-made find data to KvFileSearchFilter and to the write-time range check. One matching
 * include part is enough, one exclude part rejects the name, and both ends of the time range
 * belong to it.
 */
#include "util/file_search_filter.h"

#include <gtest/gtest.h>

namespace {

os::FindData Data(const char* name, os::WindowsFileTime written) {
  os::FindData data;
  data.name = name;
  data.last_write_time = written;
  return data;
}

TEST(FileSearchFilterTest, EmptyFilterTakesEverything) {
  const KvFileSearchFilter filter;
  EXPECT_TRUE(filter.matches(Data("Anything.TXT", 0)));
}

TEST(FileSearchFilterTest, TestsTheLowerCasedNameAndTheTimeRange) {
  KvFileSearchFilter filter;
  filter.include_parts = {"report", "notes"};
  filter.exclude_parts = {"draft"};
  filter.time_test = true;
  filter.from = 100;
  filter.to = 200;
  struct Case {
    const char* name;
    os::WindowsFileTime written;
    bool matches;
  };
  // "report-DRAFT" holds an include part and lies in the time range, yet fails on "draft":
  // exclusion wins over inclusion.
  const Case cases[] = {
      {"Report.txt", 150, true},   {"NOTES.md", 100, true},  {"notes.md", 200, true},
      {"report-DRAFT", 150, false}, {"other.txt", 150, false}, {"report", 99, false},
      {"report", 201, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(filter.matches(Data(row.name, row.written)), row.matches);
  }
  // clear() drops the time test, so time 1 passes although from was 100, but name parts outlive
  // it: "draft" is still refused.
  filter.clear();
  EXPECT_TRUE(filter.matches(Data("report", 1)));
  EXPECT_FALSE(filter.matches(Data("draft", 1)));
}

TEST(FileSearchFilterTest, WriteTimeRangeLeavesZeroSidesOpen) {
  EXPECT_TRUE(KV_FindDataWriteTimeInRange(Data("f", 500), 0, 0));
  EXPECT_TRUE(KV_FindDataWriteTimeInRange(Data("f", 500), 500, 500));
  EXPECT_FALSE(KV_FindDataWriteTimeInRange(Data("f", 501), 500, 0));
  EXPECT_FALSE(KV_FindDataWriteTimeInRange(Data("f", 499), 0, 500));
}

}  // namespace
