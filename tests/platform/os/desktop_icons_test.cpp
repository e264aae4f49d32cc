/*
 * Checks which icon a path gets from the desktop entries, and which folders those entries are
 * looked up in. The tests write small entry files into a temporary folder and pass the folder list
 * to the lookup, so the machine's own entries play no part. One lookup takes any path and falls
 * back to an icon for its kind; the other takes only a program and answers with an empty string
 * when no entry runs it. The folder lists come from XDG_DATA_HOME and XDG_DATA_DIRS, in order of
 * precedence.
 */
#include "platform/os/desktop_icons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

// GoogleTest builds a new fixture for each test, so every test starts with its own empty
// applications and bin folders.
class DesktopIconsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.path() / "applications");
    std::filesystem::create_directories(dir_.path() / "bin");
  }
  void Write(const std::string& name, const std::string& text, bool runnable = false) {
    const std::string path = dir_ / name;
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // the permissions change.
    std::ofstream(path, std::ios::binary) << text;
    if (runnable) {
      std::filesystem::permissions(path, std::filesystem::perms::owner_exec,
                                   std::filesystem::perm_options::add);
    }
  }
  std::string IconOf(const std::string& name) {
    // The second folder does not exist; the lookup has to pass over it.
    return os::DesktopIconOf(dir_ / name, {dir_ / "applications", dir_ / "missing"});
  }
  TempDir dir_;
};

TEST_F(DesktopIconsTest, AProgramGetsTheIconOfTheEntryThatRunsIt) {
  Write("bin/sketcher", "#!/bin/sh\n", true);
  Write("bin/viewer", "#!/bin/sh\n", true);
  Write("bin/lonely", "#!/bin/sh\n", true);
  Write("bin/notes.txt", "text");
  Write("bin/tool.png", "picture");
  // The bare name sketcher must match the full path of bin/sketcher, with the arguments and the
  // carriage returns ignored.
  Write("applications/a-sketch.desktop",
        "[Desktop Entry]\r\nName=Sketch\r\nExec=sketcher --new %F\r\nIcon=sketch-icon\r\n");
  Write("applications/b-view.desktop", "# a comment\n[Desktop Entry]\nExec=\"" + (dir_ / "bin/viewer") +
                                           "\" %u\nIcon = /pictures/viewer.png\n"
                                           "[Desktop Action New]\nIcon=other-icon\n");
  // Another group's keys and an entry without an icon never count.
  Write("applications/c-other.desktop", "[Desktop Action X]\nExec=lonely\nIcon=wrong\n");
  Write("applications/d-noicon.desktop", "[Desktop Entry]\nExec=lonely\n");
  // The right keys in a file without the .desktop ending do not count, so bin/lonely is left with
  // the general icon for executables.
  Write("applications/notes.txt", "[Desktop Entry]\nExec=lonely\nIcon=wrong\n");
  const struct {
    const char* name;
    const char* path;
    const char* icon;
  } rows[] = {
      {"bare program name", "bin/sketcher", "sketch-icon"},
      {"quoted absolute program", "bin/viewer", "/pictures/viewer.png"},
      {"a program no entry runs", "bin/lonely", "application-x-executable"},
      {"a document", "bin/notes.txt", "text-x-generic"},
      {"a folder", "bin", "folder"},
      {"a picture is its own icon", "bin/tool.png", nullptr},
      {"nothing there", "bin/missing", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A null icon in a row means that the path is its own icon, so the full path is expected.
    EXPECT_EQ(IconOf(row.path), row.icon != nullptr ? std::string(row.icon) : dir_ / row.path);
  }
}

TEST_F(DesktopIconsTest, EntryFoldersFollowTheDataFolders) {
  testing_support::ScopedEnvironment environment;
  environment.Set("XDG_DATA_HOME", dir_.str());
  // The relative folder is dropped, and the trailing slash of the first one does not lead to a
  // double slash.
  environment.Set("XDG_DATA_DIRS", "/opt/share/:relative:/usr/share");
  EXPECT_EQ(os::DesktopEntryFolders(),
            (std::vector<std::string>{dir_ / "applications", "/opt/share/applications",
                                      "/usr/share/applications"}));
}

void WriteEntry(const TempDir& dir, const std::string& folder, const std::string& name,
                const std::string& text) {
  // A file stream does not create folders, so they are made first; calling this again for the same
  // folder does no harm.
  std::filesystem::create_directories(dir.path() / folder / "applications");
  std::ofstream(dir / (folder + "/applications/" + name)) << text;
}

TEST(DesktopEntryIconOf, FindsTheEntryThatRunsTheProgram) {
  TempDir dir;
  WriteEntry(dir, "a", "plain.desktop", "[Desktop Entry]\nName=Plain\nExec=plain %U\nIcon=plain-icon\n");
  // An absolute Exec matches only that very path, so /usr/bin/full finds nothing although the last
  // part of the name agrees.
  WriteEntry(dir, "a", "full.desktop", "[Desktop Entry]\nExec=/opt/full/bin/full --x\nIcon=/opt/full/full.png\n");
  WriteEntry(dir, "a", "quoted.desktop", "[Desktop Entry]\r\nExec=\"/opt/with space/q\" %f\r\nIcon=quoted\r\n");
  // The program is envprog: the word env and the assignment after it are passed over.
  WriteEntry(dir, "a", "env.desktop", "[Desktop Entry]\nExec=env LANG=C envprog\nIcon=env-icon\n");
  // Exec starts with sh here, while TryExec names the program itself, and the entry must still be
  // found for it.
  WriteEntry(dir, "a", "try.desktop", "[Desktop Entry]\nTryExec=tried\nExec=sh -c tried\nIcon=try-icon\n");
  WriteEntry(dir, "a", "action.desktop",
             "[Desktop Entry]\nExec=main\nIcon=main-icon\n[Desktop Action New]\nExec=other\nIcon=nope\n");
  WriteEntry(dir, "a", "shared.desktop", "[Desktop Entry]\nExec=shared\nIcon=first\n");
  // Both folders have an entry for this program, and the folder listed first wins.
  WriteEntry(dir, "b", "shared.desktop", "[Desktop Entry]\nExec=shared\nIcon=second\n");
  const std::vector<std::string> folders = {dir / "a/applications", dir / "b/applications",
                                            dir / "missing"};
  const struct {
    const char* program;
    const char* icon;
  } cases[] = {
      {"/usr/bin/plain", "plain-icon"},
      {"/opt/full/bin/full", "/opt/full/full.png"},
      {"/usr/bin/full", ""},  // the entry names another path
      {"/opt/with space/q", "quoted"},
      {"/usr/bin/envprog", "env-icon"},
      {"/usr/bin/tried", "try-icon"},
      {"/usr/bin/other", ""},  // only an action's Exec
      {"/usr/bin/shared", "first"},
      {"/usr/bin/unknown", ""},
      {"", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.program);
    EXPECT_EQ(os::DesktopEntryIconOf(row.program, folders), row.icon);
  }
}

TEST(DesktopDataFolders, HomeDataFirstThenTheSystemFolders) {
  const struct {
    const char* data_home;
    const char* data_dirs;
    std::vector<std::string> folders;
  } cases[] = {
      {"/h/data", "/x:/y", {"/h/data", "/x", "/y"}},
      {"/h/data", "::/z:", {"/h/data", "/z"}},
  };
  // Order is kept, and the empty parts between, before and after colons give no folder: "::/z:"
  // adds only /z.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.data_dirs);
    testing_support::ScopedEnvironment environment;
    environment.Set("XDG_DATA_HOME", row.data_home);
    environment.Set("XDG_DATA_DIRS", row.data_dirs);
    EXPECT_EQ(os::DesktopDataFolders(), row.folders);
  }
}

}  // namespace
