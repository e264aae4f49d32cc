// A backup asked for at once (the options page's "Now", Tools > "Backup Database Now") on a
// disk with no room for it (a file-size limit stands in for the full disk): its one box says
// that the disk is full and names the backup folder, as the start-up backup's box does, and
// the status line and the log keep the error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "clip_list_fixture.h"
#include "support/scoped_file_size_limit.h"

namespace testing_support {
namespace {

constexpr char kNotBackedUp[] = "Ledra Backup failed - your database was *NOT* backed up.";

using BackupNowFullDiskTest = ClipListTest;

TEST_F(BackupNowFullDiskTest, TheBoxSaysTheDiskIsFullAndNamesTheBackupFolder) {
  // A text that compresses little, so that the backup outgrows the room in the middle.
  std::string text;
  for (std::uint32_t seed = 5; text.size() < 150000;) {
    seed = seed * 1103515245u + 12345u;
    text += static_cast<char>(' ' + (seed >> 16) % 95);
  }
  const std::function<void(ProgramInstance&)> options_now = [](ProgramInstance& program) {
    program.options->DoNowBackupButton.Click();
  };
  const std::function<void(ProgramInstance&)> tools_now = [](ProgramInstance& program) {
    program.main->MainMenuToolbar.Find("ToolsMenu")->Find("ItemBackupAll")->Click();
  };
  const struct {
    const char* name;
    std::function<void(ProgramInstance&)> ask;
    std::uint64_t room_bytes;  // how large a file may grow
  } cases[] = {
      {"the options page's Now, no room at all", options_now, 1},
      {"Tools > Backup Database Now, no room at all", tools_now, 1},
      {"the options page's Now, room for a part", options_now, 32 * 1024},
      {"Tools > Backup Database Now, room for a part", tools_now, 32 * 1024},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    auto program = StartWithClips({{2, "one", text, ""}});
    const std::string folder = program->main->GetBackupFolder();
    const auto backups = [&] {
      return std::distance(std::filesystem::directory_iterator(folder),
                           std::filesystem::directory_iterator());
    };
    const auto before = backups();
    boxes_.boxes.clear();
    {
      const ScopedFileSizeLimit no_room(row.room_bytes);
      row.ask(*program);
    }
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    const RecordedBox& box = boxes_.boxes.front();
    EXPECT_EQ(box.caption, "Error..");
    EXPECT_EQ(box.icon, desktop::MessageBoxIcon::kError);
    EXPECT_EQ(box.text, std::string(kNotBackedUp) +
                            "\r\n\r\nThe disk is full: the database was not backed up.\r\n\r\n"
                            "Free some space on the disk that holds " +
                            folder + "; the clips stored before are kept.");
    const std::string said = std::string(kNotBackedUp) + " The disk is full: ";
    EXPECT_TRUE(program->main->StatusBar.Panel(0).Text.starts_with(said))
        << program->main->StatusBar.Panel(0).Text;
    const classlib::TStringLines& log = program->options->RichEditLog.Lines();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
      return line.find("] " + said) != std::string::npos;
    }));
    // No part of the failed backup is left, and the start-up's backup, made in the same second
    // under the same name, is kept.
    EXPECT_EQ(backups(), before);
  }
}

}  // namespace
}  // namespace testing_support
