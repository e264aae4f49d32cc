/*
 * Pins down how paths are taken apart, compared and made absolute, and how text becomes a file
 * name. Both slash and backslash count as delimiters in the splitting functions, although only the
 * leading-slash form counts as absolute here. Nearly all tests run a table of inputs through one
 * function, with the input as the trace text, so a failure names its row.
 */
#include "util/kv_paths.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/files.h"
#include "util/kv_safe_filename.h"

namespace {

// The last delimiter ends the folder and the last dot starts the extension, so "app.tar.gz" gives
// "app.tar" and "gz". Delimiters and dots inside quotes do not split, and blanks around the pieces
// are trimmed. A name whose only dot comes first loses the dot and has no extension: ".bashrc"
// gives "bashrc".
TEST(KvSplitPath, Cases) {
  const struct {
    const char* path;
    const char* folder;
    const char* name;
    const char* extension;
  } cases[] = {
      {"/home/u/notes.txt", "/home/u", "notes", "txt"},
      {"C:\\Tools\\app.tar.gz", "C:\\Tools", "app.tar", "gz"},
      {"dir\\sub/file", "dir\\sub", "file", ""},
      {"/home/u/.bashrc", "/home/u", "bashrc", ""},
      {"/home/u/", "/home/u", "", ""},
      {"file.txt", "", "file", "txt"},
      {"\"/my.dir/a b\".txt", "", "\"/my.dir/a b\"", "txt"},
      {" /a/ b.c ", "/a", "b", "c"},
      {"", "", "", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.path);
    // Old content shows that the outputs are overwritten even when a piece is empty.
    std::string folder = "stale", name = "stale", extension = "stale";
    KV_SplitPath(row.path, folder, name, extension);
    EXPECT_EQ(folder, row.folder);
    EXPECT_EQ(name, row.name);
    EXPECT_EQ(extension, row.extension);
  }
}

// Backslashes become slashes and a final delimiter is dropped, except when it is the whole path: a
// lone backslash ends up as "/", not as an empty string.
TEST(KvNormalizePathSeparators, Cases) {
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {"C:\\a\\b\\", "C:/a/b"}, {"/a/b/", "/a/b"}, {"a\\b", "a/b"}, {"/", "/"}, {"\\", "/"},
      {"", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.path);
    std::string path = row.path;
    KV_NormalizePathSeparators(path);
    EXPECT_EQ(path, row.expected);
  }
}

// A final delimiter does not count as a split point, so "/home/u/" gives "/home" and not
// "/home/u". When the only delimiter is the first character, or there is none, the path comes back
// unchanged. Delimiters that remain are not converted.
TEST(KvExtractFolder, Cases) {
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {"C:\\dir\\", "C:"},
      {"/home/u/", "/home"},
      {"/home/u/file", "/home/u"},
      {"a\\b/c", "a\\b"},
      {"\\only", "\\only"},
      {"/only", "/only"},
      {"name", "name"},
      {"/", "/"},
      {"", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(KV_ExtractFolder(row.path), row.expected);
  }
}

// One leading slash makes a path absolute. Drive letters and both forms of a network share count
// as relative, and so do an empty and a null path.
TEST(KvIsRelativePath, ThisPlatformsForms) {
  const struct {
    const char* path;
    bool relative;
  } cases[] = {
      {"/usr/bin", false}, {"/", false},          {"x", true},
      {"", true},          {"C:\\x", true},       {"C:", true},
      {"C:x", true},       {"\\\\server\\s", true}, {"//server/s", true},
      {"./x", true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(KV_IsRelativePath(row.path), row.relative);
  }
  EXPECT_TRUE(KV_IsRelativePath(nullptr));
}

// Entries are separated by '|' except inside quotes, so "/odd" is not an entry of its own. Case,
// the kind of delimiter and a final delimiter do not matter, but the whole entry must match:
// "/usr" is not found through "/usr/Bin/". An empty path is not found in an empty list.
TEST(KvPathInList, Cases) {
  const std::string list = "/usr/Bin/|C:\\Tools\\App.exe|\"/odd|name\"";
  const struct {
    std::string path;
    bool found;
  } cases[] = {
      {"/usr/bin", true},
      {"\\USR\\BIN\\", true},
      {"c:/tools/app.exe", true},
      {"\"/odd|name\"", true},
      {"/odd", false},
      {"/usr", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(KV_PathInList(list, row.path), row.found);
  }
  EXPECT_FALSE(KV_PathInList("", ""));
  EXPECT_FALSE(KV_PathInList("", "/usr"));
}

TEST(KvbExtractFileBaseName, Cases) {
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {"/a/b/app.tar.gz", "app.tar"}, {"C:\\a\\app.exe", "app"}, {"/a/README", "README"},
      {"/a/.profile", "profile"},     {"name.", "name"},          {"", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(Kvb_ExtractFileBaseName(row.path), row.expected);
  }
}

// The current folder is only put in front: "./x" keeps its dot, and an empty path stays empty
// instead of becoming the current folder.
TEST(AbsolutePath, RelativePathsTakeTheCurrentFolder) {
  const std::string here = os::CurrentDirectory();
  const struct {
    const char* path;
    std::string expected;
  } cases[] = {
      {"/etc/hosts", "/etc/hosts"},      {"--help", here + "/--help"},
      {"a/b.txt", here + "/a/b.txt"},    {"", ""},
      {"./x", here + "/./x"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(util::AbsolutePath(row.path), row.expected);
  }
}

// The second argument turns blanks into underscores. In the KV_ form the third is the character
// that replaces path delimiters; the Kvb_ forms have a fixed one, '_' or, when dots are kept, '-'.
TEST(SafeFilenames, Cases) {
  const std::string text = std::string("a\x01\"<>=?*|;[]^:.b c\\d/e\x0D\x0E");
  const std::string twelve(12, '_');  // \x01 " < > = ? * | ; [ ] ^
  EXPECT_EQ(KV_SafeFilename(text, false, '+'), "a" + twelve + ":.b c+d+e_\x0E");
  EXPECT_EQ(KV_SafeFilename(text, true, '-'), "a" + twelve + ":.b_c-d-e_\x0E");
  // The class-library forms trim, and \x0E is a code below 32.
  EXPECT_EQ(Kvb_SafeFilename(text, false), "a____=___;[]^__b c_d_e_");
  EXPECT_EQ(Kvb_SafeFilenameKeepDots(text, true), "a____=___;[]^_.b_c-d-e_");
  // Blanks are replaced before the trim, so with true the outer ones survive as underscores.
  EXPECT_EQ(Kvb_SafeFilename("  x  ", true), "__x__");
  EXPECT_EQ(Kvb_SafeFilename("  x\x01", false), "x_");
}

// Dots are replaced only if the whole name is "." or "..". In "../x" the delimiter is replaced,
// which already leaves a plain name, so the dots stay. The form that trims must test after
// trimming, or " .. " would come out as "..".
TEST(SafeFilenames, NeverNameAFolder) {
  EXPECT_EQ(KV_SafeFilename("..", false, '_'), "__");
  EXPECT_EQ(KV_SafeFilename(".", false, '_'), "_");
  EXPECT_EQ(Kvb_SafeFilenameKeepDots(" .. ", false), "__");
  EXPECT_EQ(Kvb_SafeFilenameKeepDots("../x", false), "..-x");
  EXPECT_EQ(KV_SafeFilename("../x", false, '_'), ".._x");
}

}  // namespace
