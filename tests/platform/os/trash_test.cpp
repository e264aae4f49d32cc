#include "platform/os/trash.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TrashTest : public ::testing::Test {
 protected:
  void SetUp() override { environment_.Set("XDG_DATA_HOME", data_home_.str()); }

  TempDir data_home_;
  TempDir work_;
  testing_support::ScopedEnvironment environment_;
};

TEST_F(TrashTest, MovesTheFileAndWritesItsInfoRecord) {
  const std::string file = work_ / "old note.txt";
  std::ofstream(file) << "content";

  ASSERT_TRUE(os::MoveToTrash(file));

  EXPECT_FALSE(os::IsFile(file));
  const std::string trash = data_home_ / "Trash";
  EXPECT_EQ(ReadAll(trash + "/files/old note.txt"), "content");
  const std::string info = ReadAll(trash + "/info/old note.txt.trashinfo");
  const std::string encoded_path = (work_.path() / "old%20note.txt").string();
  EXPECT_TRUE(std::regex_match(
      info, std::regex("\\[Trash Info\\]\nPath=" + encoded_path +
                       "\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
      << info;
}

TEST_F(TrashTest, ASecondFileOfTheSameNameGetsItsOwnEntry) {
  const std::string file = work_ / "a.txt";
  std::ofstream(file) << "first";
  ASSERT_TRUE(os::MoveToTrash(file));
  std::ofstream(file) << "second";
  ASSERT_TRUE(os::MoveToTrash(file));

  const std::string trash = data_home_ / "Trash";
  EXPECT_EQ(ReadAll(trash + "/files/a.txt"), "first");
  EXPECT_EQ(ReadAll(trash + "/files/a.txt.2"), "second");
  EXPECT_TRUE(os::IsFile(trash + "/info/a.txt.2.trashinfo"));
}

TEST_F(TrashTest, AMissingFileIsNotTrashed) {
  EXPECT_FALSE(os::MoveToTrash(work_ / "nothing-here"));
  EXPECT_FALSE(os::IsDirectory(data_home_ / "Trash/info") &&
               !os::ListDirectory(data_home_ / "Trash/info")->empty());
}

}  // namespace
