#include "util/kv_unique_filename.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/desktop/message_box.h"
#include "platform/os/files.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

struct RecordingPresenter : desktop::MessageBoxPresenter {
  void Show(const std::string& text, const std::string& caption,
            desktop::MessageBoxButtons) override {
    shown.push_back(caption + ": " + text);
  }
  std::vector<std::string> shown;
};

class UniqueFilenameTest : public ::testing::Test {
 protected:
  std::string Config() const { return config_.str() + "/"; }
  std::string Make(const std::string& folder, const std::string& name,
                   const std::string& identifier = "", int number = -1, bool unique = false,
                   bool prefix = false) {
    return KV_MakeUniqueFilename(Config(), Config() + "Cur", Config() + "Top", folder, "png", name,
                                 identifier, number, unique, prefix, false);
  }

  TempDir config_;
  RecordingPresenter boxes_;
  desktop::ScopedMessageBoxPresenter install_{boxes_};
};

TEST_F(UniqueFilenameTest, NamePatterns) {
  const std::string c = Config();
  struct Row {
    const char* name;
    std::string folder;
    std::string pattern;
    std::string identifier;
    int number;
    bool prefix;
    std::string expected;
  };
  const Row rows[] = {
      {"marker stays without numbering", "%CONFIGDIR%", "clip_%num%", "", -1, false,
       c + "clip__NUM_.png"},
      {"given number", "%CONFIGDIR%", "clip_%num%", "", 7, false, c + "clip_0007.png"},
      {"identifier prefixed", "%CONFIGDIR%", "img", "abc", -1, true, c + "abc_img.png"},
      {"identifier alone", "%CONFIGDIR%", "", "abc", -1, true, c + "abc.png"},
      {"no prefix without the switch", "%CONFIGDIR%", "img", "abc", -1, false, c + "img.png"},
      {"identifier tokens", "%CONFIGDIR%", "a%_IDENTIFIER_%b%IDENTIFIER%", "X", -1, true,
       c + "a_X_bX.png"},
      {"empty identifier", "%CONFIGDIR%", "a%_IDENTIFIER%b%IDENTIFIER_%", "", -1, true,
       c + "ab.png"},
      {"doubled delimiter", "%CONFIGDIR%\\Database\\Files", "f", "", -1, false,
       c + "Database/Files/f.png"},
      {"top folder", "%TOPDIR%", "y", "", -1, false, c + "Top/y.png"},
      {"absolute name replaces the folder", "%TOPDIR%", "%CURDIR%/x", "", -1, false,
       c + "Cur/x.png"},
      {"folders in the name", "%CONFIGDIR%", "sub\\deep\\n", "", -1, false, c + "sub/deep/n.png"},
      {"unsafe characters", "%CONFIGDIR%", "a?b*c", "", -1, false, c + "a_b_c.png"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Make(row.folder, row.pattern, row.identifier, row.number, false, row.prefix),
              row.expected);
  }
  EXPECT_TRUE(os::IsDirectory(c + "Database/Files"));
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(UniqueFilenameTest, NumbersUntilFreeAndReservesTheName) {
  const std::string c = Config();
  const std::vector<std::string> expected = {c + "clip.png", c + "clip_001.png",
                                             c + "clip_002.png"};
  for (const std::string& want : expected) {
    EXPECT_EQ(Make("%CONFIGDIR%", "clip_%num%", "", -1, true), want);
    EXPECT_TRUE(os::IsFile(want));
  }
  EXPECT_EQ(Make("%CONFIGDIR%", "shot", "", -1, true), c + "shot.png");
  EXPECT_EQ(Make("%CONFIGDIR%", "shot", "", -1, true), c + "shot001.png");
}

TEST_F(UniqueFilenameTest, AllNumbersTakenGivesThePathWithItsMarker) {
  const std::string base = Config() + "n_NUM_";
  std::ofstream(Config() + "n.x");
  for (int i = 1; i <= 998; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d", i);
    std::ofstream(Config() + "n" + number + ".x");
  }
  EXPECT_EQ(KV_NumberUntilFree(base, ".x"), base);
}

TEST_F(UniqueFilenameTest, AFolderThatCannotBeMadeIsReportedOnce) {
  std::ofstream(Config() + "file");
  const std::string path = Make("%CONFIGDIR%file/sub", "n");
  EXPECT_EQ(path, Config() + "file/sub/n.png");
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0],
            "Error: Error creating non-existing directory: '" + Config() + "file/sub'.");
}

TEST(ResolveRelativePathTest, Rows) {
  struct Row {
    const char* name;
    const char* path;
    const char* base;
    const char* expected;
  };
  const Row rows[] = {
      {"joined", "x/y", "/a/b", "/a/b/x/y"},
      {"one up", "../x", "/a/b", "/a/x"},
      {"two up", "../../x", "/a/b/", "/x"},
      {"dot dropped", "./x", "/a", "/a/x"},
      {"absolute kept", "/abs/x", "/a", "/abs/x"},
      {"empty base", "x", "", "x"},
      {"empty path", "", "/a", "/a"},
      {"backslash stored text", "..\\x", "\\a\\b", "a\\x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(KV_ResolveRelativePath(row.path, row.base), row.expected);
  }
}

TEST(StripOuterSeparatorsTest, Rows) {
  EXPECT_EQ(KV_StripOuterSeparators("\\a\\"), "a");
  EXPECT_EQ(KV_StripOuterSeparators("/a/"), "/a");
  EXPECT_EQ(KV_StripOuterSeparators("/"), "/");
  EXPECT_EQ(KV_StripOuterSeparators("\\\\server"), "\\\\server");
  EXPECT_EQ(KV_StripOuterSeparators(""), "");
  EXPECT_EQ(KV_DetectPathSeparator("a\\b", '/'), '\\');
  EXPECT_EQ(KV_DetectPathSeparator("a/b", '\\'), '/');
  EXPECT_EQ(KV_DetectPathSeparator("a/b\\c", '#'), '#');
}

}  // namespace
