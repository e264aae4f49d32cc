/*
 * Checks that moving a file to the trash puts it under files and a matching record under info, and
 * which trash folder is chosen. The basic tests point the data home at a temporary folder, so the
 * trash used is the test's own. The further fixture mounts a small tmpfs, where a file must go to
 * a trash on its own file system: the shared .Trash if that is fit for use, otherwise a .Trash-
 * folder with the user's id. Those tests are skipped where mounting is refused.
 */
#include "platform/os/trash.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

// A file that cannot be opened gives an empty string, which is why an empty result below stands
// for a missing record. The buffer iterators keep blanks and line ends, which formatted reading
// would drop.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TrashTest : public ::testing::Test {
 protected:
  // Runs before the test body, so MoveToTrash cannot reach the trash of the user who runs the
  // tests.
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
  // The record holds the path percent-encoded, a space as %20, while the file itself keeps its
  // plain name in the trash.
  const std::string encoded_path = (work_.path() / "old%20note.txt").string();
  // The whole record must match, so an extra line or a missing final line end fails.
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
  // The number goes after the full name, extension included, and the record follows the same name;
  // the first entry stays as it was.
  EXPECT_EQ(ReadAll(trash + "/files/a.txt.2"), "second");
  EXPECT_TRUE(os::IsFile(trash + "/info/a.txt.2.trashinfo"));
}

TEST_F(TrashTest, AMissingFileIsNotTrashed) {
  EXPECT_FALSE(os::MoveToTrash(work_ / "nothing-here"));
  // Passes if the info folder was not made or is empty, so no record may stay behind for a file
  // that was not moved. The folder test comes first to keep the listing from being dereferenced
  // when there is none.
  EXPECT_FALSE(os::IsDirectory(data_home_ / "Trash/info") &&
               !os::ListDirectory(data_home_ / "Trash/info")->empty());
}

// A tmpfs of the test's own, so the recycled file lies on another file system than the home
// Trash. Mounting needs privileges a test run may not have.
class ScopedTmpfs {
 public:
  explicit ScopedTmpfs(const std::string& folder) : folder_(folder) {
    // A refused mount is not an error here; it is kept as a reason for the fixture to show when it
    // skips.
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m,mode=0777") == 0;
    if (!mounted_) reason_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
  }
  ~ScopedTmpfs() {
    // The lazy unmount detaches the folder even while something on it is still in use.
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  ScopedTmpfs(const ScopedTmpfs&) = delete;
  ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string folder_;
  bool mounted_ = false;
  std::string reason_;
};

class TrashOnAnotherFileSystem : public TrashTest {
 protected:
  // The mount was already tried when the members were built. Skipping here leaves SetUp at once
  // and keeps the test body from running, so no file is written to the plain folder beneath.
  void SetUp() override {
    TrashTest::SetUp();
    if (!mount_.mounted()) GTEST_SKIP() << mount_.reason();
    ASSERT_TRUE(os::CreateDirectory(top_ + "/notes"));
    std::ofstream(file_) << "on the other disk";
  }

  std::string InfoOf(const std::string& trash) {
    return ReadAll(trash + "/info/clip 1.txt.trashinfo");
  }

  // The order of these members matters: the mount needs the folder, and as destruction runs
  // backwards, the tmpfs is unmounted before the folder is removed.
  TempDir mount_point_;
  std::string top_ = mount_point_.str();
  ScopedTmpfs mount_{top_};
  std::string file_ = top_ + "/notes/clip 1.txt";
  std::string uid_ = std::to_string(getuid());
};

TEST_F(TrashOnAnotherFileSystem, GoesToTheTopFoldersOwnTrash) {
  ASSERT_TRUE(os::MoveToTrash(file_));
  EXPECT_FALSE(os::IsFile(file_));
  const std::string trash = top_ + "/.Trash-" + uid_;
  EXPECT_EQ(ReadAll(trash + "/files/clip 1.txt"), "on the other disk");
  // In a trash outside the home the path is relative to the top of its file system. The slash
  // stays as it is and the space becomes %20.
  EXPECT_TRUE(std::regex_match(InfoOf(trash),
                               std::regex("\\[Trash Info\\]\nPath=notes/clip%201.txt\n"
                                          "DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
      << InfoOf(trash);
  // The new folder must be open to its owner alone, mode 0700, as other users may reach this file
  // system.
  EXPECT_EQ(std::filesystem::status(trash).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  EXPECT_FALSE(os::IsDirectory(data_home_ / "Trash/files"));
}

TEST_F(TrashOnAnotherFileSystem, AStickySharedTrashTakesAFolderPerUser) {
  const std::string shared = top_ + "/.Trash";
  ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
  // mkdir applies the umask, which could turn 01777 into 01755; chmod sets the exact mode.
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ASSERT_TRUE(os::MoveToTrash(file_));
  EXPECT_EQ(ReadAll(shared + "/" + uid_ + "/files/clip 1.txt"), "on the other disk");
  EXPECT_FALSE(InfoOf(shared + "/" + uid_).empty());
}

TEST_F(TrashOnAnotherFileSystem, ASharedTrashThatIsNotStickyOrIsALinkIsPassedBy) {
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link" : "not sticky");
    const std::string shared = top_ + "/.Trash";
    // For a symbolic link this removes the link and not what it points to.
    std::filesystem::remove_all(shared);
    if (link) {
      // The target is itself sticky and open to everyone, so being a link is the one ground left
      // for passing it by.
      ASSERT_EQ(mkdir((top_ + "/elsewhere").c_str(), 01777), 0);
      ASSERT_EQ(chmod((top_ + "/elsewhere").c_str(), 01777), 0);
      std::filesystem::create_directory_symlink(top_ + "/elsewhere", shared);
    } else {
      ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    }
    // The first round moved the file away, so it has to be written anew.
    std::ofstream(file_) << "again";
    ASSERT_TRUE(os::MoveToTrash(file_));
    // In the link round this path resolves into the target, so it also shows that nothing was made
    // there.
    EXPECT_FALSE(os::IsDirectory(shared + "/" + uid_));
    EXPECT_FALSE(InfoOf(top_ + "/.Trash-" + uid_).empty());
  }
}

}  // namespace
