/*
 * Checks how the user's folders are found from environment variables, the user-dirs.dirs file and
 * built-in defaults. Parsing is tested alone on text passed in, then the whole lookup is tested
 * with a temporary home and a controlled environment. An absolute variable beats its default, a
 * relative one counts as unset, and a missing home is taken from the user database. Results carry
 * no trailing slash, except for the root itself.
 */
#include "platform/os/user_folders.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <fstream>

#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace {

using os::UserFolder;
using testing_support::ScopedEnvironment;
using testing_support::TempDir;

TEST(UserDirsEntryTest, ReadsTheFileForms) {
  struct Row {
    const char* name;
    const char* text;
    const char* expected;
  };
  // An empty expected value means that the text gives no usable entry. The name after $HOME has to
  // end there, so $HOMEX is not taken for it, and other shell syntax is not carried out. The last
  // row turns the UTF-8 bytes C3 A9 into the single byte E9.
  const Row rows[] = {
      {"home form", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "/home/u/Docs"},
      {"absolute form", "XDG_DOCUMENTS_DIR=\"/data/docs/\"\n", "/data/docs"},
      {"home itself", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "/home/u"},
      {"escaped quote", "XDG_DOCUMENTS_DIR=\"$HOME/a\\\"b\"\n", "/home/u/a\"b"},
      {"blanks around", "  XDG_DOCUMENTS_DIR = \"$HOME/D\"\r\n", "/home/u/D"},
      {"later line wins", "XDG_DOCUMENTS_DIR=\"/a\"\nXDG_DOCUMENTS_DIR=\"/b\"\n", "/b"},
      {"other entry only", "XDG_PICTURES_DIR=\"$HOME/P\"\n", ""},
      {"comment", "# XDG_DOCUMENTS_DIR=\"/a\"\n", ""},
      {"relative value", "XDG_DOCUMENTS_DIR=\"Docs\"\n", ""},
      {"unquoted value", "XDG_DOCUMENTS_DIR=$HOME/Docs\n", ""},
      {"command is text", "XDG_DOCUMENTS_DIR=\"$(rm x)\"\n", ""},
      {"other variable", "XDG_DOCUMENTS_DIR=\"$HOMEX/a\"\n", ""},
      {"no closing quote", "XDG_DOCUMENTS_DIR=\"/a\n", ""},
      {"UTF-8 name", "XDG_DOCUMENTS_DIR=\"$HOME/Caf\xC3\xA9\"\n", "/home/u/Caf\xE9"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(os::UserDirsEntry(row.text, "DOCUMENTS", "/home/u"), row.expected);
  }
}

TEST(UserDirsEntryTest, HomeFormNeedsAHome) {
  // Replacing $HOME by nothing would give /D, a folder at the root that nobody asked for, so the
  // entry is dropped instead.
  EXPECT_EQ(os::UserDirsEntry("XDG_DOCUMENTS_DIR=\"$HOME/D\"\n", "DOCUMENTS", ""), "");
}

class UserFoldersTest : public ::testing::Test {
 protected:
  // The variables of the account running the tests would otherwise decide the results. With the
  // configuration variable unset, user-dirs.dirs is looked for under the empty temporary home.
  void SetUp() override {
    env_.Set("HOME", home_.str());
    env_.Unset("XDG_CONFIG_HOME");
    env_.Unset("XDG_DATA_HOME");
    env_.Unset("TMPDIR");
  }

  TempDir home_;
  ScopedEnvironment env_;
};

TEST_F(UserFoldersTest, DefaultsUnderHome) {
  const std::string home = home_.str();
  EXPECT_EQ(os::UserFolderPath(UserFolder::kDocuments), home + "/Documents");
  EXPECT_EQ(os::UserFolderPath(UserFolder::kPictures), home + "/Pictures");
  EXPECT_EQ(os::UserFolderPath(UserFolder::kApplicationData), home + "/.config");
  EXPECT_EQ(os::UserFolderPath(UserFolder::kLocalApplicationData), home + "/.local/share");
  EXPECT_EQ(os::UserFolderPath(UserFolder::kProfile), home);
  // This folder and the temporary one do not depend on the home.
  EXPECT_EQ(os::UserFolderPath(UserFolder::kCommonApplicationData), "/etc/xdg");
  EXPECT_EQ(os::UserFolderPath(UserFolder::kTemporary), "/tmp");
}

TEST_F(UserFoldersTest, VariablesAndUserDirsFileWin) {
  TempDir config;
  // The added slash must be gone from the result, and the file below must still be found through
  // it.
  env_.Set("XDG_CONFIG_HOME", config.str() + "/");
  env_.Set("XDG_DATA_HOME", "/data/share");
  env_.Set("TMPDIR", "/scratch");
  std::ofstream(config / "user-dirs.dirs")
      << "XDG_DOCUMENTS_DIR=\"$HOME/Texts\"\nXDG_PICTURES_DIR=\"/media/pics\"\n";

  EXPECT_EQ(os::UserFolderPath(UserFolder::kApplicationData), config.str());
  EXPECT_EQ(os::UserFolderPath(UserFolder::kLocalApplicationData), "/data/share");
  EXPECT_EQ(os::UserFolderPath(UserFolder::kTemporary), "/scratch");
  // $HOME in the file stands for the home of the environment, here the temporary folder, not the
  // configuration folder the file lies in.
  EXPECT_EQ(os::UserFolderPath(UserFolder::kDocuments), home_.str() + "/Texts");
  EXPECT_EQ(os::UserFolderPath(UserFolder::kPictures), "/media/pics");
}

TEST_F(UserFoldersTest, RelativeVariablesAreIgnored) {
  env_.Set("XDG_CONFIG_HOME", "relative/config");
  env_.Set("TMPDIR", "tmp");
  // A relative path would depend on the current folder, so both lookups fall back to their
  // defaults.
  EXPECT_EQ(os::UserFolderPath(UserFolder::kApplicationData), home_.str() + "/.config");
  EXPECT_EQ(os::UserFolderPath(UserFolder::kTemporary), "/tmp");
}

// The home folder as the user database names it, without trailing slashes.
std::string UserDatabaseHome() {
  const passwd* entry = getpwuid(getuid());
  // getpwuid gives null for a user without an entry, which becomes an empty home. The loop below
  // stops at one character, so a home of / survives.
  std::string home = entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home;
}

TEST_F(UserFoldersTest, UnsetOrEmptyHomeComesFromTheUserDatabase) {
  const std::string home = UserDatabaseHome();
  // Without a home in the user database there is nothing to compare with, so the test stops here.
  ASSERT_FALSE(home.empty());
  TempDir config;
  env_.Set("XDG_CONFIG_HOME", config.str());  // keeps the real user-dirs.dirs out
  // An empty HOME has to act like an unset one; taken literally, it would place Documents at the
  // root.
  for (const bool unset : {true, false}) {
    SCOPED_TRACE(unset ? "unset" : "empty");
    if (unset) {
      env_.Unset("HOME");
    } else {
      env_.Set("HOME", "");
    }
    EXPECT_EQ(os::UserFolderPath(UserFolder::kProfile), home);
    // Plain joining would give //Documents for a user whose home is the root.
    EXPECT_EQ(os::UserFolderPath(UserFolder::kDocuments),
              home == "/" ? "/Documents" : home + "/Documents");
  }
}

TEST_F(UserFoldersTest, RootAsHomeDoesNotDoubleTheDelimiter) {
  env_.Set("HOME", "/");
  EXPECT_EQ(os::UserFolderPath(UserFolder::kProfile), "/");
  EXPECT_EQ(os::UserFolderPath(UserFolder::kDocuments), "/Documents");
  EXPECT_EQ(os::UserFolderPath(UserFolder::kApplicationData), "/.config");
  EXPECT_EQ(os::UserFolderPath(UserFolder::kLocalApplicationData), "/.local/share");
  EXPECT_EQ(os::UserDirsEntry("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "DOCUMENTS", "/"), "/Docs");
  // Trimming trailing slashes must stop at the root, or the result would be empty.
  EXPECT_EQ(os::UserDirsEntry("XDG_DOCUMENTS_DIR=\"$HOME\"\n", "DOCUMENTS", "/"), "/");
}

}  // namespace
