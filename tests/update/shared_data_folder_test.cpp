// Where the redirect file goes: the first shared data folder this user can write, else the
// user's own data folder.
#include <gtest/gtest.h>

#include "platform/os/files.h"
#include "support/file_bytes.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"
#include "update/redirect_file.h"

namespace {

// Gives each test its own user data folder and a second folder with entries to choose from: one
// usable directory, one plain file, and names that do not exist.
class SharedDataFolderTest : public ::testing::Test {
 protected:
  SharedDataFolderTest() {
    environment_.Set("XDG_DATA_HOME", own_.str());
    testing_support::WriteFileBytes(dir_ / "plain-file", "");
    // ASSERT_TRUE cannot be used in a constructor, since it returns from the function.
    EXPECT_TRUE(os::CreateDirectory(dir_ / "shared"));
  }

  testing_support::TempDir dir_;
  testing_support::TempDir own_;
  testing_support::ScopedEnvironment environment_;
};

// The entries are tried from left to right, and the result carries no trailing delimiter:
// "shared/" comes back as "shared".
TEST_F(SharedDataFolderTest, TheFirstWritableSharedFolderElseTheUsersOwn) {
  struct Row {
    const char* name;
    std::string dirs;
    std::string folder;
  };
  // The last list has an empty entry between its two colons and a relative one after them. Neither
  // counts, so the user's own folder is left.
  const Row rows[] = {
      {"missing and file entries are passed over", dir_ / "missing" + ":" + dir_ / "plain-file" +
                                                       ":" + dir_ / "shared/",
       dir_ / "shared"},
      {"a relative entry is not used", "shared:" + dir_ / "shared", dir_ / "shared"},
      {"no usable shared folder", dir_ / "missing" + "::relative", own_.str()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    environment_.Set("XDG_DATA_DIRS", row.dirs);
    EXPECT_EQ(update::SharedApplicationDataFolder(), row.folder);
  }
}

TEST_F(SharedDataFolderTest, TheRedirectFileGoesUnderTheChosenFolder) {
  // The only entry does not exist, which forces the fallback to own_.
  environment_.Set("XDG_DATA_DIRS", dir_ / "missing");
  ASSERT_TRUE(KV_WriteUpdateRedirectFile("Quillvane", "/opt/qv/"));
  EXPECT_EQ(testing_support::ReadFileBytes(
                own_ / "Fernhollow/FhUpdater/RedirectFiles/Quillvane.fhupdateredirect"),
            "/opt/qv");
}

}  // namespace
