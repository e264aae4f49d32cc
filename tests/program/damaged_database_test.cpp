// The program started over a clip database whose files were damaged from outside (a disk fault,
// a crash of another kind): one table of damage, each case started, repaired through the box
// the start shows, and started again. What it did is read back from its tables through the
// engine and from its backup folder. Screenshots go to the build's artifacts folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "mainwindow/wait_until.h"
#include "platform/x11/xclip_runner.h"
#include "support/program_on_display.h"

// Xlib after GoogleTest, whose headers its macros would break.
#include "mainwindow/paste_target_window.h"

namespace {

namespace fs = std::filesystem;
using testing_support::kErrorBoxTitle;
using testing_support::ReadAll;
using testing_support::RunXdotool;
using testing_support::WaitUntil;

constexpr char kProgramTitle[] = "Quillvane";
constexpr char kRepairTitle[] = "Quillvane Database Needs Repair";
constexpr char kBackupDoneTitle[] = "Information";
// The box after a repair that lost clips, and the one after a declined repair that left the clip
// table shut.
constexpr char kLossesTitle[] = "Quillvane Database Repaired";
constexpr char kCaptureStoppedTitle[] = "Quillvane Database Not Repaired";

enum class Damage { kCut, kCutTail, kGarbledHeader, kGarbledMiddle };
// What the user answers to the question whether to repair: a No first runs the program over the
// damaged tables once, and the next start asks again.
enum class FirstAnswer { kYes, kNo };

struct DamageCase {
  const char* name;
  const char* file;
  Damage damage;
  // How many of the captured clips the damage may take with it: a record overwritten in the
  // data file, or a text whose BLOB blocks were.
  std::size_t clips_lost_at_most;
  // Whether the start asks to repair; else the open mends the damage itself (an index is made
  // anew from the records) and the start is clean.
  bool asks;
  FirstAnswer first_answer = FirstAnswer::kYes;
  // Declined, the damage leaves the clip table shut: one box says nothing will be captured.
  bool capture_stopped = false;
};

// Six texts of different lengths, so the BLOB file holds chains of one block and of several.
std::vector<std::string> ClipTexts() {
  std::vector<std::string> texts;
  for (int i = 0; i < 6; ++i) {
    std::string text = "Damage journey clip " + std::to_string(i) + " k" + std::to_string(7 * i);
    std::uint32_t seed = 977u + static_cast<std::uint32_t>(i);
    while (text.size() < static_cast<std::size_t>(40 + 700 * i)) {
      seed = seed * 1103515245u + 12345u;
      text += static_cast<char>('a' + (seed >> 16) % 26);
    }
    texts.push_back(text);
  }
  return texts;
}

// The file's bytes with the case's damage done to them.
std::string Damaged(std::string bytes, Damage damage) {
  std::uint32_t seed = 4242u;
  const auto garble = [&](std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < std::min(bytes.size(), from + count); ++i) {
      seed = seed * 1103515245u + 12345u;
      bytes[i] = static_cast<char>(seed >> 16);
    }
  };
  switch (damage) {
    case Damage::kCut:
      // Past the header, short of the end: a cut a crashed copy leaves.
      bytes.resize(std::min<std::size_t>(bytes.size() - 1, std::max<std::size_t>(3328, bytes.size() / 2)));
      break;
    case Damage::kCutTail:
      // Inside the last record: every record before it is whole.
      bytes.resize(bytes.size() - 100);
      break;
    case Damage::kGarbledHeader:
      garble(0, 2048);
      break;
    case Damage::kGarbledMiddle:
      garble(bytes.size() / 2, 512);
      break;
  }
  return bytes;
}

// The backup files of the folder, by name, with their bytes.
std::map<std::string, std::string> Backups(const fs::path& folder) {
  std::map<std::string, std::string> backups;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".bkp") {
      backups[entry.path().filename().string()] = ReadAll(entry.path());
    }
  }
  return backups;
}

class DamagedDatabase : public testing_support::ProgramOnDisplay,
                        public ::testing::WithParamInterface<DamageCase> {
 protected:
  void SetUp() override {
    ProgramOnDisplay::SetUp();
    if (IsSkipped()) return;
    if (!testing_support::FindXclip()) GTEST_SKIP() << "xclip is not installed";
    if (RunXdotool(display_name(), {"version"}) != 0) GTEST_SKIP() << "xdotool is not installed";
  }

  desktop::WindowHandle StartAndWait() {
    StartProgram();
    const desktop::WindowHandle window = FindWindow(kProgramTitle, kStartTimeoutMs);
    EXPECT_NE(window, desktop::kNoWindow) << "no window titled Quillvane";
    EXPECT_TRUE(WaitForStartupDone()) << "the start-up did not register the hotkeys";
    return window;
  }

  // Waits until the start-up's backup (written in the background) is in the folder.
  bool WaitForBackups(std::size_t count) {
    return WaitUntil([&] { return Backups(config_ / "Backups").size() >= count; }, 60000, 200);
  }

  // Copies the text until the clip table has grown by a record (the texts are stored
  // compressed, so the files do not show them).
  bool CopyUntilNewRecord(const std::string& text) {
    const fs::path table = config_ / "Database" / "ClipTable.dat";
    const auto size = [&] {
      std::error_code error;
      const std::uintmax_t bytes = fs::file_size(table, error);
      return error ? 0 : bytes;
    };
    const std::uintmax_t before = size();
    for (int attempt = 0; attempt < 3; ++attempt) {
      CopyText(text);
      if (HasFatalFailure()) return false;
      if (WaitUntil([&] { return size() > before; }, 10000, 100)) return true;
    }
    return false;
  }

  // Presses the key in the first window of the title, waiting up to timeout_ms for it; whether
  // one was there.
  bool Answer(const std::string& title, const std::string& key, int timeout_ms) {
    const desktop::WindowHandle box = FindWindow(title, timeout_ms);
    if (box == desktop::kNoWindow) return false;
    RunXdotool(display_name(), {"windowfocus", "--sync", std::to_string(box), "key", key});
    return WaitForNoWindow(title, 30000);
  }

  // The damaged start: one box, the question whether to repair, while the program runs and
  // writes no backup; Yes repairs, and every box after it is closed until the window is back.
  void RepairAtStart(const std::string& name,
                     const std::map<std::string, std::string>& good_backups) {
    StartProgram();
    ASSERT_NE(FindWindow(kRepairTitle, 60000), desktop::kNoWindow)
        << "no question whether to repair";
    Screenshot(desktop::Rect{0, 0, 1280, 1024},
               std::string("program_damaged_") + name + "_start.png");
    const std::vector<std::string> boxes = ShownBoxes();
    EXPECT_EQ(boxes.size(), 1u) << "more than the one box: " << boxes.front() << ", "
                                << boxes.back();
    EXPECT_EQ(WaitForExit(0), -1) << "the program ended";
    EXPECT_TRUE(Backups(config_ / "Backups") == good_backups)
        << "the damaged start wrote or removed a backup";

    ASSERT_TRUE(Answer(kRepairTitle, "alt+y", 30000));
    // The backup before the repair says where it went (or that it failed); every box is closed
    // until the window is back.
    // One screenshot of each of the first boxes, as they come one after another.
    int screenshots = 0;
    bool losses_shot = false;
    const bool back = WaitUntil(
        [&] {
          const std::vector<std::string> shown = ShownBoxes();
          if (!losses_shot && !WindowsTitled(kLossesTitle).empty()) {
            losses_shot = true;
            Screenshot(desktop::Rect{0, 0, 1280, 1024},
                       std::string("program_damaged_") + name + "_losses.png");
          }
          if (!shown.empty() && screenshots < 3) {
            ++screenshots;
            Screenshot(desktop::Rect{0, 0, 1280, 1024},
                       std::string("program_damaged_") + name + "_repair" +
                           (screenshots == 1 ? "" : std::to_string(screenshots)) + ".png");
          }
          for (const std::string& title : shown) Answer(title, "Return", 10000);
          return shown.empty() && !WindowsTitled(kProgramTitle).empty();
        },
        90000, 500);
    ASSERT_TRUE(back) << "the program did not keep running: " << LastSessionLog();
    const desktop::WindowHandle window = FindWindow(kProgramTitle, 1000);
    ASSERT_TRUE(WaitForDatabaseQuiet(1500, 60000));
    ASSERT_EQ(Quit(window), 0);
  }

  // The damaged start declined: the program runs on over the damaged tables with its window, no
  // box after the question and no backup, reports what it cannot read of a clip on its status
  // line (and log), and quits normally.
  void DeclineAtStart(const DamageCase& row,
                      const std::map<std::string, std::string>& good_backups) {
    const std::string name = row.name;
    StartProgram();
    ASSERT_NE(FindWindow(kRepairTitle, 60000), desktop::kNoWindow)
        << "no question whether to repair";
    ASSERT_TRUE(Answer(kRepairTitle, "alt+n", 30000));
    if (row.capture_stopped) {
      // At once, before any copy is lost: the one box that says capture has stopped.
      ASSERT_NE(FindWindow(kCaptureStoppedTitle, 60000), desktop::kNoWindow)
          << "no box says nothing will be captured: " << LastSessionLog();
      ScreenshotWhenStill(desktop::Rect{0, 0, 1280, 1024},
                          std::string("program_damaged_") + name + "_capture_stopped.png");
      EXPECT_EQ(ShownBoxes().size(), 1u);
      ASSERT_TRUE(Answer(kCaptureStoppedTitle, "Return", 30000));
    }
    const desktop::WindowHandle window = FindWindow(kProgramTitle, 60000);
    ASSERT_NE(window, desktop::kNoWindow) << "no window after the No: " << LastSessionLog();
    EXPECT_TRUE(WaitForStartupDone()) << LastSessionLog();
    // A cut BLOB file leaves clips whose text cannot be read; other damage leaves the tables shut.
    if (name.starts_with("blb")) {
      EXPECT_TRUE(WaitForLogText("Error EX70: ", 30000))
          << "the unreadable clip was not reported: " << LastSessionLog();
      // Every report of it names its row, the text panel's too.
      EXPECT_EQ(LastSessionLog().find("] LEDRA Engine Error"), std::string::npos)
          << LastSessionLog();
    }
    ScreenshotWhenStill(desktop::Rect{0, 0, 1280, 1024},
                        std::string("program_damaged_") + name + "_declined.png");
    EXPECT_TRUE(ShownBoxes().empty()) << "a box after the No: " << ShownBoxes().front();
    ASSERT_EQ(WaitForExit(0), -1) << "the program ended after the No: " << LastSessionLog();
    EXPECT_TRUE(Backups(config_ / "Backups") == good_backups)
        << "the declined start wrote or removed a backup";
    ASSERT_TRUE(WaitForDatabaseQuiet(1500, 60000));
    ASSERT_EQ(Quit(window), 0);
  }

  // The titles of the boxes the program shows now (error, question and information boxes).
  std::vector<std::string> ShownBoxes() {
    std::vector<std::string> shown;
    for (const char* title :
         {kErrorBoxTitle, kRepairTitle, kBackupDoneTitle, kLossesTitle, kCaptureStoppedTitle}) {
      for (std::size_t i = 0; i < WindowsTitled(title).size(); ++i) shown.push_back(title);
    }
    return shown;
  }
};

// The damaged start shows one box, the question whether to repair, and the program keeps
// running without writing a backup of the damaged database; Yes repairs, keeping every clip the
// damage left readable; the next start is clean and backs up again, and the backup that holds
// every clip is still there.
TEST_P(DamagedDatabase, OneBoxOffersRepairAndTheRepairedDatabaseStartsClean) {
  const DamageCase& row = GetParam();
  const std::vector<std::string> texts = ClipTexts();
  desktop::WindowHandle window = StartAndWait();
  ASSERT_FALSE(HasFailure());
  {
    testing_support::PasteTargetWindow source(display_name());
    ASSERT_TRUE(source.Open());
    for (const std::string& text : texts) ASSERT_TRUE(CopyUntilNewRecord(text)) << text.substr(0, 24);
  }
  ASSERT_TRUE(WaitForDatabaseQuiet(1500, 30000));
  ASSERT_TRUE(WaitForBackups(1));
  ASSERT_EQ(Quit(window), 0);
  // A second start backs the whole database up.
  window = StartAndWait();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(WaitForBackups(2));
  ASSERT_TRUE(WaitForDatabaseQuiet(1500, 30000));
  ASSERT_EQ(Quit(window), 0);
  const std::map<std::string, std::string> good_backups = Backups(config_ / "Backups");

  const fs::path file = config_ / "Database" / row.file;
  const std::string intact = ReadAll(file);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << Damaged(intact, row.damage);

  if (row.first_answer == FirstAnswer::kNo) {
    DeclineAtStart(row, good_backups);
    if (HasFatalFailure()) return;
  }
  if (row.asks) {
    RepairAtStart(row.name, good_backups);
  } else {
    window = StartAndWait();
    ASSERT_NE(window, desktop::kNoWindow);
    EXPECT_TRUE(ShownBoxes().empty()) << "a box shows for damage the open mends";
    EXPECT_TRUE(WaitForBackups(good_backups.size() + 1)) << "the mended start wrote no backup";
    ASSERT_TRUE(WaitForDatabaseQuiet(1500, 30000));
    ASSERT_EQ(Quit(window), 0);
  }
  if (HasFatalFailure()) return;
  for (const auto& [name, bytes] : good_backups) {
    EXPECT_TRUE(fs::exists(config_ / "Backups" / name)) << "the good backup " << name << " went";
  }

  // How many of the texts the live tables lost; both must verify, and every text kept is a
  // clip's whole text or the part of it before the damage, never bytes it did not hold.
  const auto clips_lost = [&] {
    const StoredRows clips = ReadStoredClips({"ClipText"});
    EXPECT_TRUE(clips.verified) << "the repaired clip table does not verify";
    EXPECT_TRUE(ReadStoredRows("GroupTable", {}).verified)
        << "the repaired group table does not verify";
    std::set<std::string> kept;
    for (const auto& stored : clips.rows) {
      const std::string& text = stored.at("ClipText");
      kept.insert(text);
      EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                              [&](const std::string& whole) { return whole.starts_with(text); }))
          << "a clip's text holds bytes no clip held: " << text.substr(0, 60);
    }
    std::size_t lost = 0;
    for (const std::string& text : texts) lost += kept.contains(text) ? 0 : 1;
    return lost;
  };
  EXPECT_LE(clips_lost(), row.clips_lost_at_most) << "the repair lost readable clips";
  // A repair of the clip table says in the log what it kept and lost, in numbers.
  if (row.asks && std::string(row.file).starts_with("ClipTable")) {
    EXPECT_NE(LogText().find("Repair of the Clip Table: "), std::string::npos) << LogText();
  }

  window = StartAndWait();
  ASSERT_NE(window, desktop::kNoWindow);
  EXPECT_TRUE(ShownBoxes().empty()) << "a box shows at the start after the repair";
  // Once the window has painted: a shot taken at once can show the screen before it.
  ScreenshotWhenStill(desktop::Rect{0, 0, 1280, 1024},
                      std::string("program_damaged_") + row.name + "_after.png");
  EXPECT_TRUE(WaitForBackups(good_backups.size() + 1)) << "the clean start wrote no backup";
  ASSERT_TRUE(WaitForDatabaseQuiet(1500, 30000));
  ASSERT_EQ(Quit(window), 0);
  EXPECT_EQ(LastSessionLog().find("] Error"), std::string::npos) << LastSessionLog();
  EXPECT_LE(clips_lost(), row.clips_lost_at_most) << "the clips kept went at the next start";
}

const DamageCase kDamageCases[] = {
    {"idx_cut", "ClipTable.idx", Damage::kCut, 0, true},
    {"idx_header", "ClipTable.idx", Damage::kGarbledHeader, 0, false},
    {"idx_middle", "ClipTable.idx", Damage::kGarbledMiddle, 0, true},
    {"blb_cut", "ClipTable.blb", Damage::kCut, 4, true},
    // Declined: the clips whose texts the cut took are reported, the others stay usable.
    {"blb_cut_declined", "ClipTable.blb", Damage::kCut, 4, true, FirstAnswer::kNo},
    {"blb_header", "ClipTable.blb", Damage::kGarbledHeader, 2, true},
    {"blb_middle", "ClipTable.blb", Damage::kGarbledMiddle, 2, true},
    {"group_idx_header", "GroupTable.idx", Damage::kGarbledHeader, 0, false},
    // The middle of the data file is its field definitions: they come back whole.
    {"dat_middle", "ClipTable.dat", Damage::kGarbledMiddle, 0, true},
    // A data file cut inside its last record, or with its header garbled: the repair sets its
    // files aside and rebuilds the table from copies, keeping every whole record.
    {"dat_cut", "ClipTable.dat", Damage::kCutTail, 1, true},
    {"dat_header", "ClipTable.dat", Damage::kGarbledHeader, 0, true},
    {"group_dat_header", "GroupTable.dat", Damage::kGarbledHeader, 0, true},
    // Cut inside the field definitions: no record is left to read, and the table is made
    // again from the known fields.
    {"dat_cut_in_definitions", "ClipTable.dat", Damage::kCut, 6, true},
    // Declined over tables that do not open at all: the program runs on without them.
    {"idx_cut_declined", "ClipTable.idx", Damage::kCut, 0, true, FirstAnswer::kNo, true},
    {"dat_header_declined", "ClipTable.dat", Damage::kGarbledHeader, 0, true, FirstAnswer::kNo,
     true},
    // Cut in half and declined: the clip table stays shut and a box says capture has stopped;
    // the next start repairs it.
    {"dat_cut_declined", "ClipTable.dat", Damage::kCut, 6, true, FirstAnswer::kNo, true},
    {"group_dat_header_declined", "GroupTable.dat", Damage::kGarbledHeader, 0, true,
     FirstAnswer::kNo},
};

INSTANTIATE_TEST_SUITE_P(EachFileAndDamage, DamagedDatabase, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
