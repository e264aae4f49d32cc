#include "platform/os/desktop_icons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

class DesktopIconsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.path() / "applications");
    std::filesystem::create_directories(dir_.path() / "bin");
  }
  void Write(const std::string& name, const std::string& text, bool runnable = false) {
    const std::string path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    if (runnable) {
      std::filesystem::permissions(path, std::filesystem::perms::owner_exec,
                                   std::filesystem::perm_options::add);
    }
  }
  std::string IconOf(const std::string& name) {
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
  Write("applications/a-sketch.desktop",
        "[Desktop Entry]\r\nName=Sketch\r\nExec=sketcher --new %F\r\nIcon=sketch-icon\r\n");
  Write("applications/b-view.desktop", "# a comment\n[Desktop Entry]\nExec=\"" + (dir_ / "bin/viewer") +
                                           "\" %u\nIcon = /pictures/viewer.png\n"
                                           "[Desktop Action New]\nIcon=other-icon\n");
  // Another group's keys and an entry without an icon never count.
  Write("applications/c-other.desktop", "[Desktop Action X]\nExec=lonely\nIcon=wrong\n");
  Write("applications/d-noicon.desktop", "[Desktop Entry]\nExec=lonely\n");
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
    EXPECT_EQ(IconOf(row.path), row.icon != nullptr ? std::string(row.icon) : dir_ / row.path);
  }
}

TEST_F(DesktopIconsTest, EntryFoldersFollowTheDataFolders) {
  testing_support::ScopedEnvironment environment;
  environment.Set("XDG_DATA_HOME", dir_.str());
  environment.Set("XDG_DATA_DIRS", "/opt/share/:relative:/usr/share");
  EXPECT_EQ(os::DesktopEntryFolders(),
            (std::vector<std::string>{dir_ / "applications", "/opt/share/applications",
                                      "/usr/share/applications"}));
}

}  // namespace
