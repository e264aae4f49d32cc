// Files dragged onto a control: names reported in drop order with their position, folders
// reported, scanned or refused by the options.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/classlib/control.h"
#include "platform/classlib/file_dropper.h"
#include "support/temp_dir.h"

namespace classlib {
namespace {

class FileDropperTest : public ::testing::Test {
 protected:
  // Builds a small tree with two files at the top and, below docs, two plain files, a hidden one
  // and a subfolder with one more, so each option has something to leave out.
  FileDropperTest() {
    std::filesystem::create_directories(dir_.path() / "docs" / "sub");
    for (const char* name : {"b.txt", "a.txt", "docs/one.txt", "docs/two.log", "docs/.hidden",
                             "docs/sub/deep.txt"}) {
      std::ofstream(dir_ / name) << "x";
    }
    dropper_.DropSite = &site_;
    // Each report becomes the path below the temporary folder, cut behind its separator, followed
    // by the zero-based index and the total of the drop.
    dropper_.OnDrop = [this](TFileDropper& sender, const std::string& name) {
      reported_.push_back(name.substr(dir_.str().size() + 1) + " " +
                          std::to_string(sender.MultiDropIndex) + "/" +
                          std::to_string(sender.MultiDropTotal));
    };
  }

  testing_support::TempDir dir_;
  TControl site_{"EditFileName"};
  TFileDropper dropper_;
  std::vector<std::string> reported_;
};

TEST_F(FileDropperTest, FilesComeInDropOrder) {
  // Given against the alphabet, so sorted reports would fail the test.
  dropper_.Drop({dir_ / "b.txt", dir_ / "a.txt"});
  EXPECT_EQ(reported_, (std::vector<std::string>{"b.txt 0/2", "a.txt 1/2"}));
}

TEST_F(FileDropperTest, FoldersByTheOptions) {
  struct Row {
    const char* name;
    bool allow_dir, recurse_all, recurse_one, only_dirs, only_leafs;
    const char* mask;
    std::vector<std::string> reported;
  };
  // Index and total count the dropped items, not the files found in them, so each file from the
  // one folder docs reads 0/1. The hidden file is not reported in any row. With folders only, docs
  // itself is listed too; with the bottom ones only, it falls away because it contains sub.
  const Row rows[] = {
      {"a folder itself", true, false, false, false, false, "", {"docs 0/1"}},
      {"folders refused", false, false, false, false, false, "", {}},
      {"one level, every file", true, false, true, false, false, "", {"docs/one.txt 0/1", "docs/two.log 0/1"}},
      {"one level, masked", true, false, true, false, false, "*.log", {"docs/two.log 0/1"}},
      {"the whole tree", true, true, false, false, false, "*.txt",
       {"docs/one.txt 0/1", "docs/sub/deep.txt 0/1"}},
      {"only folders", true, true, false, true, false, "", {"docs 0/1", "docs/sub 0/1"}},
      {"only the bottom folders", true, true, false, true, true, "", {"docs/sub 0/1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The dropper is shared by the rows, so the reports are emptied and each option is set again,
    // or a row would inherit from the one before.
    reported_.clear();
    dropper_.AllowDir = row.allow_dir;
    dropper_.RecurseAllSubFolders = row.recurse_all;
    dropper_.RecurseOneSubFolder = row.recurse_one;
    dropper_.OnlyDirs = row.only_dirs;
    dropper_.OnlyLeafs = row.only_leafs;
    dropper_.FileMaskText = row.mask;
    dropper_.Drop({dir_ / "docs"});
    EXPECT_EQ(reported_, row.reported);
  }
}

TEST_F(FileDropperTest, NothingWithoutADropSite) {
  // The handler stays set, so the missing site alone has to keep the drop silent.
  dropper_.DropSite = nullptr;
  dropper_.Drop({dir_ / "a.txt"});
  EXPECT_TRUE(reported_.empty());
}

}  // namespace
}  // namespace classlib
