/*
 * Checks how a command line is split into folder, name, extension and arguments. The functions
 * look on the disk to decide where an unquoted path ends, so the fixture makes real files, one of
 * them below a folder with a blank in its name. When no file is found, the rows fix what the text
 * alone yields.
 */
#include "util/kv_command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/os/files.h"
#include "support/temp_dir.h"

namespace {

class KvCommandLine : public ::testing::Test {
 protected:
  // The name app.tar.gz has two dots, so the rows can tell a cut at the last dot from one at the
  // first.
  void SetUp() override {
    ASSERT_TRUE(os::CreateDirectory(dir_ / "My Tools"));
    program_ = dir_ / "My Tools/app.tar.gz";
    std::ofstream(program_) << "x";
    dotted_ = dir_ / ".profile";
    std::ofstream(dotted_) << "x";
  }

  testing_support::TempDir dir_;
  std::string program_;  // holds a blank
  std::string dotted_;
};

// Holds std::string members because many rows are put together from the temporary folder's path at
// run time.
struct PiecesCase {
  std::string name;
  std::string command;
  bool whole_is_file;
  std::string folder;
  std::string file_name;
  std::string extension;
  std::string arguments;
};

TEST_F(KvCommandLine, ExtractFilenamePieces) {
  const std::string tools = dir_ / "My Tools";
  // The blank in "My Tools" does not end the unquoted path, since only the text up to app.tar.gz
  // names a file. Unquoted arguments lose their doubled blank, "-x  y" becoming "-x y". With no
  // such file, or with the flag set, the arguments stay in the extension, as in "exe -q" and "gz
  // -v".
  const PiecesCase cases[] = {
      {"existing file", program_, false, tools, "app.tar", "gz", ""},
      {"quoted with arguments", "\"" + program_ + "\" -v \"a b\"", false, tools, "app.tar", "gz",
       "-v \"a b\""},
      {"unquoted path with blank and arguments", program_ + " -x  y", false, tools, "app.tar",
       "gz", "-x y"},
      {"dot name", dotted_, false, dir_.str(), "", "profile", ""},
      {"missing file, slash form: whole command", "/no/such/tool.exe -q", false, "/no/such",
       "tool", "exe -q", ""},
      {"missing file, backslash form", "C:\\Tools\\app.tar.gz", false, "C:\\Tools", "app.tar",
       "gz", ""},
      {"whole is file", program_ + " -v", true, tools, "app.tar", "gz -v", ""},
      {"no folder", "notepad", false, "", "notepad", "", ""},
      {"empty", "", false, "", "", "", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Stale text in all four shows that each result is written even when it is empty.
    std::string folder = "stale", name = "stale", extension = "stale", arguments = "stale";
    KvExtractFilenamePieces(row.whole_is_file, row.command, folder, name, extension, arguments);
    EXPECT_EQ(folder, row.folder);
    EXPECT_EQ(name, row.file_name);
    EXPECT_EQ(extension, row.extension);
    EXPECT_EQ(arguments, row.arguments);
  }
}

TEST_F(KvCommandLine, ExtractFilenamePiecesExAddress) {
  const PiecesCase cases[] = {
      {"address with arguments", "www.example.com/p?q=1 more words", false, "", "www.example",
       "com/p?q=1", "more words"},
      {"address without blank", "http://example.org/x", false, "", "http://example",
       "org/x", ""},
      {"blank before any dot", "open this.txt", false, "", "open this", "txt", ""},
      {"existing file ignores the flag", program_ + " -v", false, dir_ / "My Tools", "app.tar",
       "gz", "-v"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::string folder = "stale", name, extension, arguments;
    KvExtractFilenamePiecesEx(row.whole_is_file, row.command, folder, name, extension, arguments,
                              true);
    EXPECT_EQ(folder, row.folder);
    EXPECT_EQ(name, row.file_name);
    EXPECT_EQ(extension, row.extension);
    EXPECT_EQ(arguments, row.arguments);
  }
}

TEST_F(KvCommandLine, ExtractFileExtension) {
  // The dot in the argument must not count, or the answer would be "x".
  EXPECT_EQ(Kvb_ExtractFileExtension("\"" + program_ + "\" --flag.x"), "gz");
  EXPECT_EQ(Kvb_ExtractFileExtension("C:\\Windows\\notepad.exe"), "exe");
}

TEST_F(KvCommandLine, SplitExistingFileAndArgs) {
  const struct {
    std::string name;
    std::string command;
    std::string file;
    std::string arguments;
  } cases[] = {
      {"path with blank and two arguments", program_ + " -a b", program_, "-a b"},
      {"exactly a file", program_, program_, ""},
      {"no file: the whole command", "/no/such prog -a", "/no/such prog -a", ""},
      {"quotes are not handled", "\"" + program_ + "\" -a", "\"" + program_ + "\" -a", ""},
      {"empty", "", "", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::string file = "stale", arguments = "stale";
    Kvb_SplitExistingFileAndArgs(row.command, file, arguments);
    EXPECT_EQ(file, row.file);
    EXPECT_EQ(arguments, row.arguments);
  }
}

}  // namespace
