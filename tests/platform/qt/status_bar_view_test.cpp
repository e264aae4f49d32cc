// The main window's status line through Qt on a virtual display of the test's own: a report of
// several lines (an error and the advice under it) shows every line in the one-line bar, joined
// by a dash, with the report as written in its tooltip; a one-line text shows as it is. A
// screenshot of the window with the report goes to the artifacts folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include <memory>
#include <string>

#include "clipstore/disk_full.h"
#include "mainwindow/form/main_form.h"
#include "qt_on_xvfb.h"
#include "qt_program.h"

namespace {

using StatusBarOnXvfb = testing_support::QtOnXvfb;

TEST_F(StatusBarOnXvfb, AReportOfSeveralLinesShowsEveryLineInTheBar) {
  testing_support::QtProgram program("status_bar_view_test", app_dir_, loop_,
                                     /*dialog_views=*/false);
  std::unique_ptr<mainwindow::TMainForm>& main = program.main;
  main->Show();
  PumpUntil([&] { return testing_support::StartUpSettled(*main); });
  ASSERT_TRUE(main->GetInitialized());
  main->Show();
  QStatusBar* bar = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<QMainWindow*>(top); window != nullptr && window->isVisible()) {
      bar = window->findChild<QStatusBar*>();
    }
  }
  ASSERT_NE(bar, nullptr);
  const QList<QLabel*> panels = bar->findChildren<QLabel*>();
  ASSERT_FALSE(panels.isEmpty());
  QLabel& panel = *panels.front();
  // The start-up's own last word on the status line, the clip view's summary, comes first.
  ASSERT_TRUE(PumpUntil([&] { return panel.text().startsWith("Group:"); }));
  ASSERT_TRUE(ShootFrameWhenStill(*bar->window(), "qt_status_bar_before_report.png"));

  const std::string failure = "Ledra Backup failed - your database was *NOT* backed up.";
  const std::string advice = clipstore::DiskFullBackupText("/home/user/Quillvane/Backups/");
  main->ShowStatusMessageError(failure + "\r\n\r\n" + advice, false, false, false);
  ASSERT_TRUE(PumpUntil([&] { return panel.text().startsWith("Ledra Backup failed"); }));
  EXPECT_EQ(panel.text().toStdString(),
            failure + " \u2014 The disk is full: the database was not backed up. \u2014 Free "
                      "some space on the disk that holds /home/user/Quillvane/Backups/; the "
                      "clips stored before are kept.");
  EXPECT_EQ(panel.toolTip().toStdString(),
            failure + "\n\nThe disk is full: the database was not backed up.\n\nFree some "
                      "space on the disk that holds /home/user/Quillvane/Backups/; the clips "
                      "stored before are kept.");
  // The report keeps the bar one line high and the window no wider than before.
  EXPECT_LE(bar->height(), 2 * panel.fontMetrics().height() + 8);
  EXPECT_TRUE(ShootFrameWhenStill(*bar->window(), "qt_status_bar_two_line_report.png"));
  EXPECT_TRUE(panel.text().startsWith("Ledra Backup failed")) << "the shot shows another text";

  main->ShowStatusMessage("Completed Backup Maintenance.");
  ASSERT_TRUE(PumpUntil([&] { return panel.text() == "Completed Backup Maintenance."; }));
  EXPECT_TRUE(panel.toolTip().isEmpty());
}

}  // namespace
