/*
 * Checks that opening a folder starts the desktop's opener with exactly one absolute path as its
 * argument, and that an empty or null folder starts nothing. The fixture swaps in a script through
 * PATH, and the script's output file is the channel by which a test learns what was passed.
 */
#include "util/kv_open_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "support/temp_dir.h"

namespace {

// Puts a fake opener first on PATH that records its arguments, one a line.
class KvOpenFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_path_ = os::GetEnvironmentVariable("PATH");
    const std::string opener = bin_ / "xdg-open";
    // The script writes to a temporary name and then renames it, so the record file has its full
    // content from the moment it exists, which is what Recorded waits for.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \""
                          << record_ << "\"\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    // The former PATH stays behind the fake folder because the script itself needs mv.
    os::SetEnvironmentVariable("PATH", bin_.str() + ":" + saved_path_.value_or("/usr/bin:/bin"));
  }
  void TearDown() override {
    if (saved_path_) os::SetEnvironmentVariable("PATH", *saved_path_);
  }

  // The recorded arguments, once the detached opener has run.
  std::string Recorded() {
    // Waits at most 1000 times 10 ms, about ten seconds; after that the read gives an empty string
    // and the comparison fails.
    for (int i = 0; i < 1000 && !os::IsFile(record_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(record_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testing_support::TempDir bin_;
  // Must stay below bin_, since members are initialized in declaration order and this one uses it.
  std::string record_ = bin_ / "args";
  std::optional<std::string> saved_path_;
};

TEST_F(KvOpenFolder, PassesTheFolderAsOneArgument) {
  KV_OpenFolderInExplorer("/tmp/a b; echo x");
  EXPECT_EQ(Recorded(), "/tmp/a b; echo x\n");
}

TEST_F(KvOpenFolder, MakesARelativeFolderAbsolute) {
  const std::string previous = os::CurrentDirectory();
  ASSERT_TRUE(os::SetCurrentDirectory(bin_.str()));
  // Passed on unchanged, this name would look like an option to the opener.
  KV_OpenFolderInExplorer("--help");
  ASSERT_TRUE(os::SetCurrentDirectory(previous));
  EXPECT_EQ(Recorded(), os::FromNativePath(bin_.str()) + "/--help\n");
}

TEST_F(KvOpenFolder, NothingForAnEmptyFolder) {
  KV_OpenFolderInExplorer("");
  KV_OpenFolderInExplorer(nullptr);
  EXPECT_FALSE(os::IsFile(record_));
}

}  // namespace
