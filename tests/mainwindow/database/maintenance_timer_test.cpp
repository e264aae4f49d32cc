// The main window's maintenance timer on the virtual clock: the first maintenance pass comes at
// the 60th minute after start-up, the clipboard chain is re-joined every period, and a backup
// comes only when its days have passed.
#include <gtest/gtest.h>

#include <filesystem>

#include "main_form_fixture.h"

namespace mainwindow {
namespace {

namespace fs = std::filesystem;
using testing_support::MainFormTest;

constexpr std::uint32_t kMinuteMs = 60000;

std::size_t BackupFiles(const std::string& folder) {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    count += entry.path().filename().string().starts_with("QvnDbBackup_");
  }
  return count;
}

TEST_F(MainFormTest, TheFirstMaintenancePassComesAtTheSixtiethTick) {
  auto program = Start();
  TMainForm& main = *program->main;
  ASSERT_TRUE(main.IsStartupComplete());
  program->options->acNumberEditRestablishChain.SetValue(15);
  // The start-up's own pass and its backup.
  EXPECT_EQ(program->platform.Count("TMainForm::DoScheduledMaintenance"), 1);
  const std::size_t backups_at_start = BackupFiles(app_dir_ + "Backups");
  program->platform.desktop().trace().Clear();

  program->platform.desktop().RunTimersFor(59 * kMinuteMs);
  EXPECT_EQ(main.MaintenanceTickCount, 59);
  EXPECT_EQ(program->platform.Count("TMainForm::DoScheduledMaintenance"), 0);
  // Re-joined at the 15th, 30th and 45th tick.
  EXPECT_EQ(program->platform.Count("TMainForm::DoReestablishClipChain DoReestablishClipChain"),
            3);

  program->platform.desktop().RunTimersFor(kMinuteMs);
  EXPECT_EQ(program->platform.Count("TMainForm::DoScheduledMaintenance"), 1);
  EXPECT_EQ(main.MaintenanceTickCount, 0);
  EXPECT_EQ(main.ChainMinuteCount, 60);
  EXPECT_EQ(program->platform.Count("TMainForm::DoReestablishClipChain DoReestablishClipChain"),
            4);
  // The last backup is an hour old: not due.
  EXPECT_EQ(BackupFiles(app_dir_ + "Backups"), backups_at_start);
}

TEST_F(MainFormTest, TicksBeforeTheStartUpChangeNothing) {
  testing_support::ProgramInstance unstarted(app_dir_);
  ASSERT_FALSE(unstarted.main->IsStartupComplete());
  unstarted.main->MaintenanceTimerTimer();
  EXPECT_EQ(unstarted.main->MaintenanceTickCount, 0);
  EXPECT_EQ(unstarted.main->ChainMinuteCount, 0);
}

TEST_F(MainFormTest, TicksAfterTheSessionEndChangeNothing) {
  auto program = Start();
  TMainForm& main = *program->main;
  main.MaintenanceTimerTimer();
  EXPECT_EQ(main.MaintenanceTickCount, 1);
  main.SendMessage(classlib::WM_QUERYENDSESSION, 0, 0);
  ASSERT_TRUE(main.IsSessionEnding());
  main.MaintenanceTimerTimer();
  EXPECT_EQ(main.MaintenanceTickCount, 1);
  EXPECT_EQ(main.ChainMinuteCount, 1);
}

}  // namespace
}  // namespace mainwindow
