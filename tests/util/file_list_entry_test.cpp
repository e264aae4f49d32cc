/*
 * Checks how SplitFileListEntry divides an entry at its first bar and trims blanks, tabs and line
 * breaks from both parts.
 */
#include "util/file_list_entry.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitFileListEntry, TrimsPathAndCaptionAtTheFirstBar) {
  const struct {
    const char* text;
    const char* path;
    const char* caption;
  } cases[] = {{"/a/b.png | my caption ", "/a/b.png", "my caption"},
               {"  /a/b.png  ", "/a/b.png", ""},
               {"/a|b|c", "/a", "b|c"},
               {"\t/a b.png\r\n|\tcaption\r\n", "/a b.png", "caption"},
               {"", "", ""},
               {"|", "", ""}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    // Starts non-empty, so rows without a caption prove that the call overwrites it with an empty
    // string.
    std::string caption = "x";
    EXPECT_EQ(util::SplitFileListEntry(row.text, &caption), row.path);
    EXPECT_EQ(caption, row.caption);
    EXPECT_EQ(util::SplitFileListEntry(row.text), row.path);
  }
}

}  // namespace
