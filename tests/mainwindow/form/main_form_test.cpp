// The main window headless on the simulated desktop: a start in an empty folder, the second
// instance, the close and quit messages, the database error gate, error reports and what an
// error box changes at exit, and the information display's choices.
#include "mainwindow/form/main_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <chrono>

#include "main_form_fixture.h"
#include "support/file_bytes.h"
#include "mainwindow/database/db_error_sites.h"
#include "mainwindow/lifecycle/program_version.h"
#include "platform/classlib/toast_window.h"

namespace mainwindow {
namespace {

namespace fs = std::filesystem;
using testing_support::MainFormTest;
using testing_support::ProgramInstance;

std::string FirstLine(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  std::getline(file, line);
  return line;
}

TEST_F(MainFormTest, StartInAnEmptyFolderMakesTheFoldersWritesTheBannerAndOpensTheDatabase) {
  auto program = Start();
  TMainForm& main = *program->main;
  EXPECT_TRUE(main.GetInitialized());
  EXPECT_TRUE(main.IsStartupComplete());
  EXPECT_EQ(main.ConfigDirectory(), app_dir_);
  for (const char* sub : {"Backups", "Database", "Database/Files", "Database/Temp", "PresetViews",
                          "PresetFormats", "Dictionaries"}) {
    EXPECT_TRUE(fs::is_directory(app_dir_ + sub)) << sub;
  }
  EXPECT_EQ(FirstLine(app_dir_ + "OperationsLog.txt").rfind("::: [ Starting Quillvane v.", 0), 0u);
  EXPECT_TRUE(main.DatabaseEngineActive());
  EXPECT_TRUE(fs::exists(app_dir_ + "Database/KPUVcixmkwqAgbpIwul.keg"));
  // The design starts minimised: hidden to the tray at step 5 and again at the end.
  EXPECT_FALSE(main.Visible());
  EXPECT_TRUE(main.acTrayIcon.Visible());
  // The steps ran in their order.
  const std::vector<std::string> expected = {
      "TMainForm::Initialize", "TMainForm::MinimizeToTray", "TMainForm::DatabaseInitialize",
      "TMainForm::ItemFilterClearClick", "Initialised", "TMainForm::RefreshGroupTree",
      "TMainForm::DoScheduledMaintenance", "TMainForm::RestoreGroupTreeState",
      "TMainForm::StartBackupMove", "TMainForm::FillViewPresetMenu",
      "TMainForm::ApplyOptions"};
  const auto& lines = program->platform.desktop().trace().Lines();
  auto at = lines.begin();
  for (const std::string& step : expected) {
    at = std::find_if(at, lines.end(),
                      [&](const std::string& line) { return line.ends_with(" " + step); });
    EXPECT_NE(at, lines.end()) << step << " missing or out of order";
  }
  EXPECT_EQ(program->options->EditLastVersion.Text(), kProgramVersion);
}

TEST_F(MainFormTest, SecondInstanceEndsAtItsFirstLoopPassAndTheFirstShowsItself) {
  auto first = Start();
  ASSERT_FALSE(first->main->Visible());  // in the tray
  const std::uint32_t front_before = first->main->FrontRequests();
  first->platform.desktop().trace().Clear();
  ProgramInstance second(app_dir_);
  EXPECT_TRUE(second.main->SingleInstanceRefused());
  EXPECT_FALSE(first->main->SingleInstanceRefused());
  EXPECT_TRUE(second.Traced("single instance: asked the running instance to show itself"));
  second.loop.ProcessMessages();
  EXPECT_TRUE(second.loop.Terminated());
  RunFor(second, 50);
  EXPECT_FALSE(second.Traced("TMainForm::Initialize"));
  EXPECT_FALSE(second.main->DatabaseEngineActive());
  // The first comes back from the tray, in front, at its next loop pass.
  RunFor(*first, 5);
  EXPECT_TRUE(first->Traced("TMainForm::ShowFromOutside"));
  EXPECT_TRUE(first->main->Visible());
  EXPECT_EQ(first->main->FrontRequests(), front_before + 1);
  EXPECT_FALSE(first->loop.Terminated());
}

// Without a tray the start shows the window as any new window shows, leaving the focus to the
// desktop: a program the person turned to while it started keeps the front. A later request to
// show it brings it to the front.
TEST_F(MainFormTest, TheStartShowsTheWindowWithoutTakingTheFront) {
  ProgramInstance program(app_dir_);
  program.platform.SetHasTray(false);
  RunFor(program, 20);
  WaitForBackup(program);
  ASSERT_TRUE(program.main->IsStartupComplete());
  EXPECT_TRUE(program.main->Visible());
  EXPECT_EQ(program.main->FrontRequests(), 0u);
  program.main->ShowFromOutside();
  EXPECT_EQ(program.main->FrontRequests(), 1u);
}

// The lock lives in the configuration folder: starts with different runtime folders (two
// sessions) still get one program per folder, and other folders are not held.
TEST_F(MainFormTest, OneInstancePerConfigurationFolderWhateverTheRuntimeFolder) {
  auto first = Start();
  EXPECT_TRUE(fs::exists(app_dir_ + "Quillvane.lock"));
  testing_support::TempDir other_runtime;
  chmod(other_runtime.str().c_str(), 0700);
  testing_support::ScopedEnvironment environment;
  environment.Set("XDG_RUNTIME_DIR", other_runtime.str());
  {
    ProgramInstance second(app_dir_);
    EXPECT_TRUE(second.main->SingleInstanceRefused());
  }
  testing_support::TempDir other_folder;
  const std::string other_dir = other_folder.str() + "/";
  std::ofstream(other_dir + "ConfigDir.ini") << "PORTABLE\r\n";
  ProgramInstance elsewhere(other_dir);
  EXPECT_FALSE(elsewhere.main->SingleInstanceRefused());
}

TEST_F(MainFormTest, CloseMessagesQuitHideOrAreIgnored) {
  struct Row {
    const char* name;
    std::uint32_t msg;
    std::uint64_t wparam;
    std::int64_t lparam;
    bool quits;
    bool stays_visible;  // a quit leaves the window to go with the program
  };
  const Row rows[] = {
      {"WM_CLOSE 98,99 quits", classlib::WM_CLOSE, 98, 99, true, true},
      {"WM_USER 98,99 quits", classlib::WM_USER, 98, 99, true, true},
      {"WM_CLOSE 98,0 is ignored", classlib::WM_CLOSE, 98, 0, false, true},
      {"WM_USER 98,97 is ignored", classlib::WM_USER, 98, 97, false, true},
      {"WM_CLOSE 0,0 hides", classlib::WM_CLOSE, 0, 0, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(app_dir_ + "Quillvane.ini");
    {
      auto program = Start();
      program->main->RestoreFromTray();
      ASSERT_TRUE(program->main->Visible());
      program->main->PostMessage(row.msg, row.wparam, row.lparam);
      RunFor(*program, 5);
      EXPECT_EQ(program->loop.Terminated(), row.quits);
      EXPECT_EQ(program->main->Visible(), row.stays_visible);
      EXPECT_EQ(program->Traced("TMainForm::shutdown"), row.quits);
      EXPECT_EQ(fs::exists(app_dir_ + "Quillvane.ini"), row.quits);
      EXPECT_EQ(program->main->DatabaseEngineActive(), !row.quits);
    }
  }
}

// The start-up backup is written after the start-up has ended, and a quit while it is under way
// waits for its worker and leaves neither a staging folder nor a half-written backup.
TEST_F(MainFormTest, TheStartUpBackupFollowsTheStartUpAndAQuitDuringItLeavesNoPart) {
  const auto backup_files = [&](const std::string& ending) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(app_dir_ + "Backups")) {
      count += entry.path().filename().string().ends_with(ending) ? 1 : 0;
    }
    return count;
  };
  {
    auto program = Start();
    ASSERT_TRUE(program->main->IsStartupComplete());
    ASSERT_TRUE(program->Traced("TMainForm::StartBackupMove"));
    for (int pass = 0; pass < 20000 && program->main->Store()->BackupMoveRunning(); ++pass) {
      RunFor(*program, 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(program->main->Store()->BackupMoveRunning());
    EXPECT_EQ(backup_files(".bkp"), 1);
  }
  {
    auto program = std::make_unique<ProgramInstance>(app_dir_);
    RunFor(*program, 20);  // not Start(): that waits for the backup to end
    program->main->PostMessage(classlib::WM_CLOSE, 98, 99);
    RunFor(*program, 5);
    ASSERT_TRUE(program->Traced("TMainForm::shutdown"));
    EXPECT_EQ(backup_files(".part"), 0);
    EXPECT_FALSE(fs::exists(app_dir_ + "Database/BackupSnapshot"));
  }
}

// A backup a killed run left half-written (its ".part") goes at the next start; the whole
// backups and other programs' files in the folder stay as they were.
TEST_F(MainFormTest, AKilledRunsHalfWrittenBackupGoesAtTheNextStart) {
  fs::create_directories(app_dir_ + "Backups");
  const std::string folder = app_dir_ + "Backups/";
  const std::string stale = folder + "QvnDbBackup_1_2_2024_9_00_00_AM.bkp.part";
  const std::vector<std::string> kept = {folder + "QvnDbBackup_1_1_2024_9_00_00_AM.bkp",
                                         folder + "Other_1_2_2024.bkp.part",
                                         folder + "notes.txt"};
  std::ofstream(stale) << "half a backup";
  for (const std::string& path : kept) std::ofstream(path) << "whole";
  auto program = Start();
  ASSERT_TRUE(program->main->IsStartupComplete());
  EXPECT_FALSE(fs::exists(stale));
  for (const std::string& path : kept) {
    EXPECT_EQ(testing_support::ReadFileBytes(path), "whole") << path;
  }
}

// A presenter that asks the program to quit from the first box it shows: the start-up's first
// message box, so the quit is taken while the start-up pumps messages.
class QuitOnFirstBox final : public desktop::MessageBoxPresenter {
 public:
  void Show(const std::string& text, const std::string& caption,
            desktop::MessageBoxButtons buttons) override {
    ShowWithIcon(text, caption, buttons, desktop::MessageBoxIcon::kNone);
  }
  void ShowWithIcon(const std::string& text, const std::string&, desktop::MessageBoxButtons,
                    desktop::MessageBoxIcon) override {
    shown.push_back(text);
    if (main != nullptr && shown.size() == 1) main->PostMessage(classlib::WM_CLOSE, 98, 99);
  }
  TMainForm* main = nullptr;
  std::vector<std::string> shown;
};

TEST_F(MainFormTest, AQuitTakenDuringTheStartUpEndsItWithoutBackingUpAClosedDatabase) {
  std::ofstream(app_dir_ + "Quillvane.ini")
      << "[OptionsForm.rsPropSaver1]\r\nInfoDisplayRadioGroup.ItemIndex=1\r\n"
      << "CheckBoxBackupOnStart.Checked=\"True\"\r\n";
  QuitOnFirstBox boxes;
  desktop::ScopedMessageBoxPresenter presenter(boxes);
  ProgramInstance program(app_dir_);
  boxes.main = program.main.get();
  RunFor(program, 50);
  EXPECT_TRUE(program.loop.Terminated());
  EXPECT_TRUE(program.Traced("TMainForm::shutdown"));
  EXPECT_FALSE(program.Traced("TMainForm::DoBackupMove"));
  EXPECT_FALSE(program.Traced("TMainForm::StartBackupMove"));
  for (const std::string& text : boxes.shown) {
    EXPECT_EQ(text.find("EX40"), std::string::npos) << text;
  }
}

TEST_F(MainFormTest, SessionEndSetsBothExitFlagsAndAnswersYes) {
  auto program = Start();
  EXPECT_EQ(program->main->SendMessage(classlib::WM_QUERYENDSESSION, 0, 0), 1);
  EXPECT_TRUE(program->main->WantsToQuit());
  EXPECT_TRUE(program->main->IsSessionEnding());
}

TEST_F(MainFormTest, AClipNotStoredForRoomGivesOneBoxThatDoesNotSendTheUserToRepair) {
  auto program = Start();
  program->main->ReportClipNotStoredForRoom();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  const std::string& text = boxes_.boxes[0].text;
  EXPECT_EQ(text.rfind("The disk is full: the new clip was not stored.", 0), 0u) << text;
  EXPECT_EQ(text.find("repairing"), std::string::npos) << text;
}

TEST_F(MainFormTest, The499thDatabaseErrorOfABurstIsRetriedAndThe500thReported) {
  auto program = Start();
  TMainForm& main = *program->main;
  const DbErrorSite& site = kDbErrorSites[0];  // TableClips OnEditError, DB44
  TDbErrorAction action = TDbErrorAction::kFail;
  for (int i = 1; i <= 499; ++i) {
    main.HandleDbError(std::string(site.code), "Record locked", site.give_up, action);
    ASSERT_EQ(action, TDbErrorAction::kRetry) << i;
    program->platform.desktop().clock().Advance(1999);
  }
  EXPECT_TRUE(boxes_.boxes.empty());
  main.HandleDbError(std::string(site.code), "Record locked", site.give_up, action);
  EXPECT_EQ(action, TDbErrorAction::kFail);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text.rfind("Error DB44: Record locked\r\n\r\nIf problem persists", 0), 0u);
  EXPECT_EQ(main.StatusBar.Panel(0).Text, "Error DB44: Record locked");
  EXPECT_EQ(main.DbErrorRetries(), 499u);
  EXPECT_EQ(main.DbErrorGiveUps(), 1u);
  // After a pause of 2 s the budget starts again; a query site gives up with abort.
  program->platform.desktop().clock().Advance(2000);
  main.HandleDbError("DB65", "x", TDbErrorAction::kAbort, action);
  EXPECT_EQ(action, TDbErrorAction::kRetry);
}

TEST_F(MainFormTest, AnErrorShownInABoxMakesTheExitSkipSavingTheLastLayout) {
  for (const bool error_shown : {false, true}) {
    SCOPED_TRACE(error_shown);
    auto program = Start();
    if (error_shown) program->main->ShowStatusMessageError("Error EX1: broken", true, false, false);
    program->main->ExitItemClick();
    EXPECT_TRUE(program->loop.Terminated());
    EXPECT_TRUE(program->Traced("TMainForm::SaveGroupTreeState"));  // settings saved either way
    EXPECT_EQ(program->Traced("TMainForm::SaveLastViewPreset"), !error_shown);
  }
}

// The options dialog's log page shows the log: the file's earlier runs as it opens, and each
// line as it is written. Once the dialog is gone the log goes on without its page.
TEST_F(MainFormTest, TheLogPageShowsTheLogAsItIsWritten) {
  std::ofstream(app_dir_ + "OperationsLog.txt", std::ios::binary) << "an earlier run\r\n";
  auto program = Start();
  const classlib::TStringLines& shown = program->options->RichEditLog.Lines();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[0], "an earlier run");
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& line) {
    return line.starts_with("::: [ Starting Quillvane v.");
  }));
  program->main->WriteLogLine("a step worth noting");
  EXPECT_TRUE(shown.back().ends_with("] a step worth noting")) << shown.back();
  EXPECT_TRUE(program->options->RichEditLog.ReadOnly);

  program->options.reset();
  program->main->WriteLogLine("after the dialog");
  program.reset();
  std::ifstream log(app_dir_ + "OperationsLog.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("after the dialog"), std::string::npos);
}

TEST_F(MainFormTest, ErrorReportFlagsDecideBeepBoxAndCount) {
  struct Row {
    const char* name;
    bool show_box, fatal, quiet;
    int beeps, boxes, count;
    const char* box_tail;
  };
  const Row rows[] = {
      {"nothing", false, false, false, 0, 0, 0, ""},
      {"quiet alone", false, false, true, 0, 0, 0, ""},
      {"showBox", true, false, false, 1, 1, 1, "see Options dialog, Backup/Maintenance tab."},
      {"showBox quiet", true, false, true, 1, 0, 1, ""},
      {"fatal", false, true, false, 0, 1, 1, "Please exit and restart.."},
      {"showBox fatal", true, true, false, 0, 1, 1, "Please exit and restart.."},
  };
  auto program = Start();
  TMainForm& main = *program->main;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    program->platform.desktop().trace().Clear();
    boxes_.boxes.clear();
    const std::int32_t before = main.ErrorBoxes();
    main.ShowStatusMessageError("", row.show_box, row.fatal, row.quiet);
    EXPECT_EQ(program->platform.Count("beep"), row.beeps);
    ASSERT_EQ(static_cast<int>(boxes_.boxes.size()), row.boxes);
    if (row.boxes > 0) {
      EXPECT_EQ(boxes_.boxes[0].caption, "Error..");
      EXPECT_TRUE(boxes_.boxes[0].text.ends_with(row.box_tail));
    }
    EXPECT_EQ(main.ErrorBoxes() - before, row.count);
    EXPECT_EQ(main.StatusBar.Panel(0).TextColor, 0x0000FF);
  }
}

TEST_F(MainFormTest, InformationMessagesGoWhereTheUserChose) {
  auto program = Start();
  TMainForm& main = *program->main;
  const std::uint32_t balloons = main.acTrayIcon.BalloonCount();
  main.ShowInformationMessage("Copied", "12 characters", 0);
  EXPECT_EQ(main.acTrayIcon.BalloonCount(), balloons + 1);
  EXPECT_EQ(main.acTrayIcon.LastBalloon().Title, "Copied");

  program->options->InfoDisplayRadioGroup.SetItemIndex(1);
  main.ShowInformationMessage("Copied", "12 characters", 0);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].icon, desktop::MessageBoxIcon::kInformation);

  program->options->InfoDisplayRadioGroup.SetItemIndex(2);
  main.ShowInformationMessage("Copied", "12 characters", 0);
  const auto windows = main.ToastPopUpInfo.Windows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0]->Title(), "QVN: Copied");
  EXPECT_EQ(windows[0]->Text(), "12 characters");
  // The work area's corner above the sim's bottom panel, 4 s, then gone.
  EXPECT_EQ(windows[0]->Placement.Left, 1920 - 280);
  EXPECT_EQ(windows[0]->Placement.Top, 1040 - 1 - 120);
  RunFor(*program, 4100);
  EXPECT_TRUE(main.ToastPopUpInfo.Windows().empty());
}

TEST(MainFormStatics, ControlCharactersBecomeDotsOfTheSameCount) {
  std::string text = "a\r\nb\tc\x0e";
  TMainForm::ReplaceControlCharsWithDots(text);
  EXPECT_EQ(text, "a..b.c\x0e");
}

// The optimisation at start-up counts days on the program's clock (the virtual clock here, which
// starts at 2024-03-01), never on the machine's.
TEST_F(MainFormTest, StartUpOptimisesOnlyWhenTheChosenNumberOfDaysHasPassed) {
  constexpr std::int64_t kVirtualStart = 1709294400;
  constexpr std::int64_t kDay = 86400;
  struct Row {
    const char* name;
    std::int64_t last;
    bool optimises;
  };
  const Row rows[] = {
      {"three days ago", kVirtualStart - 3 * kDay, false},
      {"thirty-one days ago", kVirtualStart - 31 * kDay, true},
      {"never", 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::ofstream(app_dir_ + "Quillvane.ini", std::ios::trunc)
        << "[OptionsForm.rsPropSaver1]\r\nCheckBoxRepairOnStart.Checked=\"True\"\r\n"
        << "acNumberEditOptimizeDays.Value=30\r\n"
        << "acNumberEditLastOptimizationDate.Value=" << row.last << "\r\n";
    auto program = Start();
    const std::int64_t stamp = program->options->acNumberEditLastOptimizationDate.Value();
    EXPECT_EQ(stamp, row.optimises ? kVirtualStart : row.last);
  }
}

// An error no handler caught shows in a box with its text, goes to the log, and the program
// goes on with its next message.
TEST_F(MainFormTest, AnErrorThatEscapesTheLoopsHandlersIsShownAndTheProgramGoesOn) {
  auto program = Start();
  TMainForm& main = *program->main;
  program->loop.SetExceptionHandler(
      [&main](const std::exception& error) { main.ApplicationException(error); });
  bool next_ran = false;
  program->loop.Post([] { throw std::runtime_error("LEDRA Engine Error # 12036"); });
  program->loop.Post([&] { next_ran = true; });
  RunFor(*program, 10);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "LEDRA Engine Error # 12036");
  EXPECT_EQ(boxes_.boxes[0].caption, "Quillvane");
  EXPECT_TRUE(next_ran);
  program.reset();
  std::ifstream log(app_dir_ + "OperationsLog.txt", std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(log), {});
  EXPECT_NE(text.find("Error: LEDRA Engine Error # 12036"), std::string::npos) << text;
}

}  // namespace
}  // namespace mainwindow
