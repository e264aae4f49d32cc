/*
 * Checks the listing of a folder by wildcard against real files in a temporary folder: which names
 * match, in what order, and what an entry says of its type and write time. Touch makes the files,
 * and Names reduces a result to its names so that the order can be compared as one vector. The
 * conversion to Windows file times is also checked alone, against a fixed value.
 */
#include "platform/os/find_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

void Touch(const std::string& path) { std::ofstream(path, std::ios::binary) << "x"; }

std::vector<std::string> Names(const std::vector<os::FindData>& found) {
  std::vector<std::string> names;
  for (const auto& data : found) names.push_back(data.name);
  return names;
}

TEST(FindFilesTest, ListsMatchesInCaseInsensitiveNameOrder) {
  TempDir dir;
  for (const char* name : {"b.preset", "A.preset", "c.txt", "a.old.preset"}) Touch(dir / name);
  ASSERT_TRUE(os::CreateDirectory(dir / "Sub.preset"));

  const auto found = os::FindFiles(dir.str(), "*.preset");
  // Byte order would put A.preset and Sub.preset first; with case folded, a.old.preset leads
  // because o sorts before p.
  EXPECT_EQ(Names(found),
            (std::vector<std::string>{"a.old.preset", "A.preset", "b.preset", "Sub.preset"}));
  EXPECT_TRUE(found.back().is_directory);
  EXPECT_FALSE(found.front().is_directory);
  // Four files and one folder make five, so entries for the folder itself and its parent are not
  // reported.
  EXPECT_EQ(os::FindFiles(dir.str(), "*.*").size(), 5u);
}

TEST(FindFilesTest, GivesWindowsFileTimes) {
  TempDir dir;
  Touch(dir / "f");
  const auto found = os::FindFiles(dir.str(), "f");
  ASSERT_EQ(found.size(), 1u);
  // Taken after the file was written, so the file's time must not lie past it.
  const os::WindowsFileTime now = os::ToWindowsFileTime(std::chrono::system_clock::now());
  // Windows file times count units of 100 nanoseconds, 10000000 to the second.
  const os::WindowsFileTime minute = 60ull * 10000000ull;
  EXPECT_LE(found[0].last_write_time, now);
  EXPECT_GT(found[0].last_write_time, now - minute);
}

TEST(FindFilesTest, ConvertsTheUnixEpoch) {
  // The Windows count starts in 1601, 11644473600 seconds before 1970, and a second has 10000000
  // units.
  EXPECT_EQ(os::ToWindowsFileTime(os::FileTime{}), 116444736000000000ull);
}

TEST(FindFilesTest, MissingFolderGivesNothing) {
  TempDir dir;
  EXPECT_TRUE(os::FindFiles(dir / "missing", "*.*").empty());
}

}  // namespace
