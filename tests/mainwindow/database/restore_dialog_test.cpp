// Restoring the clip database from a backup chosen in the main window's open dialog: the
// dialog's title, filter and folder, a cancel that changes nothing, and a chosen backup whose
// rows come back.
#include <gtest/gtest.h>

#include <string>

#include "clip_list_fixture.h"

namespace testing_support {
namespace {

class RestoreDialogTest : public ClipListTest {
 protected:
  void SetUp() override { program_ = StartWithClips({{2, "one", "a", ""}}); }
  mainwindow::TMainForm& Main() { return *program_->main; }
  sim::SimFileDialogs& Dialogs() { return program_->platform.FileDialogScript(); }
  int ClipRows() {
    dbc::TLEDRATable& table = Table(*program_);
    int rows = 0;
    for (table.First(); !table.Eof(); table.Next()) ++rows;
    return rows;
  }

  std::unique_ptr<ProgramInstance> program_;
};

TEST_F(RestoreDialogTest, CancelKeepsTheDatabaseAndAChosenBackupBringsItsRowsBack) {
  std::string backup;
  ASSERT_TRUE(Main().DoBackupMove(backup));
  AddClip(*program_, {2, "two", "b", ""});
  ASSERT_EQ(ClipRows(), 2);

  Dialogs().Cancel();
  EXPECT_FALSE(Main().DoRestore());
  ASSERT_EQ(Dialogs().Requests().size(), 1u);
  const desktop::FileDialogRequest& request = Dialogs().Requests()[0];
  EXPECT_EQ(request.kind, desktop::FileDialogKind::kOpen);
  EXPECT_EQ(request.title, "Select Backup file to RESTORE");
  EXPECT_EQ(request.filter, "database backup files (*.bkp)|*.bkp|all files (*.*)|*.*");
  EXPECT_EQ(request.default_ext, ".bkp");
  EXPECT_EQ(request.initial_dir, Main().GetBackupFolder());
  EXPECT_TRUE(Table(*program_).Active());
  EXPECT_EQ(ClipRows(), 2);
  EXPECT_TRUE(boxes_.boxes.empty()) << "a cancelled restore says nothing";

  Dialogs().Choose(backup);
  EXPECT_TRUE(Main().DoRestore());
  EXPECT_TRUE(Table(*program_).Active());
  EXPECT_EQ(ClipRows(), 1);
}

}  // namespace
}  // namespace testing_support
