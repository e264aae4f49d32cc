// Restoring the clip database from a backup chosen in the main window's open dialog: the
// dialog's title, filter and folder, a cancel that changes nothing, a chosen backup whose rows
// come back, and a file refused with its reason in the box.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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

// A file that is no whole backup is refused: the box keeps the failure's sentence, names the
// file and says why, and the clips stay as they were.
TEST_F(RestoreDialogTest, ARefusedFileSaysWhyInTheBox) {
  std::string backup;
  ASSERT_TRUE(Main().DoBackupMove(backup));
  std::ifstream in(backup, std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(good.size(), 100u);
  const std::string folder = app_.str() + "/";
  const auto not_valid = [](const std::string& file) {
    return "LEDRA Engine Error # 12036 The table or backup file '" + file + "' is not valid.";
  };
  const struct {
    const char* name;
    std::string file;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"junk", folder + "junk.bkp", std::string(3000, 'j'), not_valid(folder + "junk.bkp")},
      {"cut in half", folder + "half.bkp", good.substr(0, good.size() / 2),
       "LEDRA Engine Error # 15002 Error uncompressing data."},
      {"empty", folder + "empty.bkp", "",
       "LEDRA Engine Error # 9217 Error reading from the table or backup file '" + folder +
           "empty.bkp'."},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::ofstream(row.file, std::ios::binary) << row.bytes;
    boxes_.boxes.clear();
    Dialogs().Choose(row.file);
    EXPECT_FALSE(Main().DoRestore());
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    const RecordedBox& box = boxes_.boxes.front();
    EXPECT_EQ(box.caption, "Error..");
    EXPECT_EQ(box.text, "Ledra Restore failed - your database was *NOT* restored.\r\n\r\nThe file " +
                            row.file + " could not be restored: " + row.reason);
    EXPECT_TRUE(Table(*program_).Active());
    EXPECT_EQ(ClipRows(), 1);
  }
}

}  // namespace
}  // namespace testing_support
