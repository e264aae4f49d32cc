// The program started on a disk with no room left for a large clip (a file-size limit the
// program inherits stands in for the full disk): the copy gives one box that says the disk is
// full, the list keeps the clips it had, and the clip the box calls not stored is not stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mainwindow/wait_until.h"
#include "platform/x11/xclip_runner.h"
#include "support/program_on_display.h"
#include "support/scoped_file_size_limit.h"

// Xlib after GoogleTest, whose headers its macros would break.
#include "mainwindow/paste_target_window.h"

namespace {

namespace fs = std::filesystem;
using testing_support::kErrorBoxTitle;
using testing_support::RunXdotool;
using testing_support::WaitUntil;

constexpr char kFullDiskProgramTitle[] = "Quillvane";

class FullDisk : public testing_support::ProgramOnDisplay {
 protected:
  void SetUp() override {
    ProgramOnDisplay::SetUp();
    if (IsSkipped()) return;
    if (!testing_support::FindXclip()) GTEST_SKIP() << "xclip is not installed";
    if (RunXdotool(display_name(), {"version"}) != 0) GTEST_SKIP() << "xdotool is not installed";
  }
  desktop::WindowHandle StartAndWait() {
    StartProgram();
    const desktop::WindowHandle window = FindWindow(kFullDiskProgramTitle, 30000);
    EXPECT_NE(window, desktop::kNoWindow) << "no window titled Quillvane";
    EXPECT_TRUE(WaitForStartupDone()) << "the start-up did not register the hotkeys";
    return window;
  }
  std::uintmax_t LargestFile(const fs::path& folder) {
    std::uintmax_t largest = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file()) largest = std::max(largest, entry.file_size());
    }
    return largest;
  }
};

TEST_F(FullDisk, ALargeCopyGivesOneBoxThatSaysTheDiskIsFullAndTheListStays) {
  const std::vector<std::string> stored = {"Full disk clip one", "Full disk clip two"};
  // A large text is captured whole, so what stops it is the disk and not the text limit,
  // which drops a text over 200 KB before the store by design.
  std::ofstream(config_ / "Quillvane.ini")
      << "[OptionsForm.rsPropSaver1]\r\nCheckBoxCapturePlaintextApplyLimit.Checked=\"False\"\r\n";
  desktop::WindowHandle window = StartAndWait();
  ASSERT_FALSE(HasFailure());
  {
    testing_support::PasteTargetWindow source(display_name());
    ASSERT_TRUE(source.Open());
    for (const std::string& text : stored) ASSERT_TRUE(CopyTextUntilStored(text)) << text;
  }
  ASSERT_TRUE(WaitForDatabaseQuiet(1500, 30000));
  ASSERT_EQ(Quit(window), 0);

  {
    // Room for the small files to grow a little, none for a clip of 1 MiB.
    const testing_support::ScopedFileSizeLimit limit(LargestFile(config_ / "Database") + 128 * 1024);
    StartProgram();
  }
  window = FindWindow(kFullDiskProgramTitle, 30000);
  ASSERT_NE(window, desktop::kNoWindow);
  ASSERT_TRUE(WaitForStartupDone());
  ASSERT_TRUE(WaitForDatabaseQuiet(1500, 60000));
  std::string large = "Full disk large clip ";
  for (std::uint32_t seed = 7; large.size() < 1024 * 1024;) {
    seed = seed * 1103515245u + 12345u;
    large += static_cast<char>('a' + (seed >> 16) % 26);
  }
  {
    testing_support::PasteTargetWindow source(display_name());
    ASSERT_TRUE(source.Open());
    // A copy made just after the start may be taken for the watch's own notice: copied again
    // until the program answers.
    bool boxed = false;
    for (int attempt = 0; attempt < 3 && !boxed; ++attempt) {
      CopyText(large + std::to_string(attempt));
      boxed = FindWindow(kErrorBoxTitle, 30000) != desktop::kNoWindow;
    }
    ASSERT_TRUE(boxed) << LastSessionLog();
  }
  ScreenshotWhenStill(desktop::Rect{0, 0, 1280, 1024}, "program_full_disk_box.png");
  EXPECT_TRUE(WaitForLogText("The disk is full", 10000)) << LastSessionLog();
  const std::string log = LastSessionLog();
  EXPECT_EQ(log.find("EX11"), std::string::npos) << log;
  EXPECT_EQ(log.find("EX62"), std::string::npos) << log;
  // One box, even after the next save would have tried the row again.
  const desktop::WindowHandle box = FindWindow(kErrorBoxTitle, 1000);
  RunXdotool(display_name(), {"windowfocus", "--sync", std::to_string(box), "key", "Return"});
  ASSERT_TRUE(WaitForNoWindow(kErrorBoxTitle, 30000));
  EXPECT_FALSE(WaitUntil([&] { return !WindowsTitled(kErrorBoxTitle).empty(); }, 3000, 200))
      << "a second box";
  ScreenshotWhenStill(desktop::Rect{0, 0, 1280, 1024}, "program_full_disk_after.png");
  ASSERT_TRUE(WaitForDatabaseQuiet(1500, 30000));
  ASSERT_EQ(Quit(window), 0);

  // What the box said holds: the large clip is not there, the others are, and the tables
  // verify.
  const StoredRows clips = ReadStoredClips({"ClipText"});
  EXPECT_TRUE(clips.verified);
  std::vector<std::string> texts;
  for (const auto& row : clips.rows) texts.push_back(row.at("ClipText"));
  EXPECT_EQ(texts, stored);
}

}  // namespace
