/*
 * Checks the path string helpers against literal inputs and expected results, with no file system
 * involved. Both kinds of slash count as delimiters whichever one the platform writes, and outer
 * blanks are dropped where a row has them. The extension helpers build on the same idea of a last
 * name after the last delimiter, so a dot in a folder name must not count.
 */
#include "dbengine/core/files/engine_paths.h"

#include <gtest/gtest.h>

namespace dbe {
namespace {

TEST(EnginePaths, DelimitersBecomeThisPlatformsOwn) {
  // Despite the function's name the result here has forward slashes: the backslash changes and the
  // slash stays.
  EXPECT_EQ(ForwardSlashesToBackslashes("a\\b/c"), "a/b/c");
}

TEST(EnginePaths, TrailingAndLeadingDelimiters) {
  struct Case {
    const char* name;
    std::string (*function)(std::string_view);
    const char* input;
    const char* expected;
  };
  // The singular forms take off one delimiter, so "a//" gives "a/"; the plural forms take a whole
  // run, even a mixed one. An input of blanks stays empty instead of becoming a root path.
  const Case cases[] = {
      {"add", AddTrailingBackslash, " /data ", "/data/"},
      {"add keeps one", AddTrailingBackslash, "/data/", "/data/"},
      {"add keeps backslash", AddTrailingBackslash, "C:\\data\\", "C:\\data\\"},
      {"add to empty", AddTrailingBackslash, "  ", ""},
      {"remove one at end", RemoveTrailingBackslash, " a// ", "a/"},
      {"remove one at start", RemoveLeadingBackslash, "\\\\a", "\\a"},
      {"remove all at end", RemoveTrailingBackslashes, "a/\\/", "a"},
      {"remove all at start", RemoveLeadingBackslashes, " //a/", "a/"},
      {"strip", StripBackslashes, " \\/a/b\\ ", "a/b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.function(c.input), c.expected);
  }
}

TEST(EnginePaths, ContainsPath) {
  EXPECT_TRUE(ContainsPath("/srv/db"));
  EXPECT_TRUE(ContainsPath("C:db"));
  EXPECT_TRUE(ContainsPath("sub\\db"));
  EXPECT_FALSE(ContainsPath("Clips"));
}

TEST(EnginePaths, MemoryDirectoryInAnyCase) {
  EXPECT_TRUE(IsMemoryDirectory("Memory"));
  EXPECT_TRUE(IsMemoryDirectory("MEMORY"));
  EXPECT_TRUE(IsMemoryDirectory(" \\memory\\ "));
  EXPECT_TRUE(IsMemoryDirectory("/mEmOrY/"));
  EXPECT_FALSE(IsMemoryDirectory("Memory2"));
  // The whole text must be the name; a real folder that merely ends in it is not the memory
  // directory.
  EXPECT_FALSE(IsMemoryDirectory("/data/Memory"));
}

TEST(EnginePaths, RemoveFileExt) {
  EXPECT_EQ(RemoveFileExt("/db/clips.dat"), "/db/clips");
  EXPECT_EQ(RemoveFileExt("/db.v2/clips"), "/db.v2/clips");
  EXPECT_EQ(RemoveFileExt("C:\\db.v2\\clips"), "C:\\db.v2\\clips");
  EXPECT_EQ(RemoveFileExt("clips.DAT", ".dat"), "clips");
  EXPECT_EQ(RemoveFileExt("clips.idx", ".dat"), "clips.idx");
}

TEST(EnginePaths, ForceFileExt) {
  EXPECT_EQ(ForceFileExt(" clips.DAT ", ".dat", ".bak"), "clips.bak");
  // An extension other than the expected one is kept as part of the name, and the new one is
  // appended.
  EXPECT_EQ(ForceFileExt("clips.idx", ".dat", ".bak"), "clips.idx.bak");
  EXPECT_EQ(ForceFileExt("clips", ".dat", ".bak"), "clips.bak");
}

TEST(EnginePaths, ExtractFileBaseName) {
  EXPECT_EQ(ExtractFileBaseName("/db/clips.dat", ".dat"), "clips");
  EXPECT_EQ(ExtractFileBaseName("C:\\db\\clips.dat", ".idx"), "clips.dat");
  EXPECT_EQ(ExtractFileBaseName("clips.dat"), "clips");
}

}  // namespace
}  // namespace dbe
