// The options that act on the window as they change: row colours by owner, the current group's
// recycled and recursive contents, hiding the recycle bin (box and View menu item alike), the
// automatic copy's and the clipboard monitor's dependent controls, the temporary folder's label
// and restart note, and the image folder button.
#include <gtest/gtest.h>

#include <algorithm>

#include "group_tree_fixture.h"

namespace testing_support {
namespace {

// Each test starts a program, changes a control on the options form as a user would, and checks
// that the main window or the form's other controls follow without a restart. The helpers turn the
// group tree and the clip grid into plain lists of titles and clip indexes that can be compared.
// Where a setting must also hold at the next start, the test saves the settings, ends the program
// and starts a second one. Changes to the clip list need the loop to run before they are read,
// while the tree, the menu item and the enabled states are read at once.
class OptionHandlersTest : public GroupTreeTest {
 protected:
  static std::vector<std::string> TreeTitles(ProgramInstance& program) {
    std::vector<std::string> titles;
    for (classlib::TDBTreeNode* node : program.main->cxDBTreeListGroups.NodesInTreeOrder()) {
      // Column 2 of a tree node holds the group's title; at() throws if a node has fewer columns.
      titles.push_back(node->Values.at(2));
    }
    return titles;
  }
  static bool Lists(const std::vector<std::string>& titles, const std::string& title) {
    return std::find(titles.begin(), titles.end(), title) != titles.end();
  }
  static std::vector<std::int32_t> SortedListed(ProgramInstance& program) {
    std::vector<std::int32_t> listed = ListedIndexes(program);
    // Sorting leaves just the question of which clips are listed, so the grid's own order does not
    // matter to the tests.
    std::sort(listed.begin(), listed.end());
    return listed;
  }
};

TEST_F(OptionHandlersTest, RowColoursFollowTheBox) {
  auto program = StartWithGroupedClips();
  mainwindow::TMainForm& main = *program->main;
  main.cxDBTreeListGroups.FocusNode(KeyOf(*program, "Clipboard"));
  RunFor(*program, 150);
  classlib::TDBGrid& grid = main.tvClips;
  // Finds the grid row of a clip by its index, reading the list again on each call. A clip that is
  // not listed gives the number of rows, one past the last row.
  const auto row_of = [&](std::int32_t index) {
    const std::vector<std::int32_t> listed = ListedIndexes(*program);
    return static_cast<int>(std::find(listed.begin(), listed.end(), index) - listed.begin());
  };
  // Clip 1 is listed under Clipboard but belongs to a group below it, hence the child style.
  // Checking this first shows that the later change comes from the box.
  ASSERT_EQ(grid.ContentStyle(row_of(1)), main.cxStyleChild);

  program->options->CheckboxColorRowBasedOnOwner.SetChecked(false);
  EXPECT_FALSE(main.ColorRowsByOwner);
  // With the colours off the row has the default style, so no colour is left over from before.
  EXPECT_EQ(grid.ContentStyle(row_of(1)), classlib::TGridContentStyle{});
  program->options->CheckboxColorRowBasedOnOwner.SetChecked(true);
  EXPECT_EQ(grid.ContentStyle(row_of(1)), main.cxStyleChild);

  // The loaded value holds from start-up on.
  program->options->CheckboxColorRowBasedOnOwner.SetChecked(false);
  main.SaveSettings();
  // The first program must be gone before the next starts: assigning Start() directly would run
  // both at once for a moment. From here on main and grid refer to a destroyed program, so the
  // last check goes through program again.
  program.reset();
  program = Start();
  EXPECT_FALSE(program->main->ColorRowsByOwner);
}

TEST_F(OptionHandlersTest, RecursiveAndRecycledContentsApplyAtOnce) {
  auto program = StartWithGroupedClips();
  mainwindow::TMainForm& main = *program->main;
  main.cxDBTreeListGroups.FocusNode(KeyOf(*program, "Clipboard"));
  RunFor(*program, 150);
  ASSERT_EQ(SortedListed(*program), (std::vector<std::int32_t>{1, 2, 3, 4}));

  program->options->CheckBoxShowRecursive.SetChecked(false);
  RunFor(*program, 250);
  // Clip 4 is the one that lies in Clipboard itself; 1, 2 and 3 came from the groups below it.
  EXPECT_EQ(SortedListed(*program), (std::vector<std::int32_t>{4}));

  // This becomes clip 5. It lies in the recycle bin, so All leaves it out until the box below is
  // ticked.
  AddClip(*program, {main.Store()->GroupIdRecycleBin, "e", "e", ""});
  main.cxDBTreeListGroups.FocusNode(KeyOf(*program, "All"));
  RunFor(*program, 150);
  // All still lists clips 1 to 4 although the recursive box is off, so that box does not narrow
  // this group.
  EXPECT_EQ(SortedListed(*program), (std::vector<std::int32_t>{1, 2, 3, 4}));
  program->options->CheckBoxShowRecycleOnAll.SetChecked(true);
  RunFor(*program, 250);
  EXPECT_EQ(SortedListed(*program), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(OptionHandlersTest, HidingTheRecycleBinFromTheBoxOrTheMenuItem) {
  auto program = StartWithGroupedClips();
  mainwindow::TMainForm& main = *program->main;
  // The item is held by reference because the test follows its tick and clicks it several times.
  classlib::TMenuItem& item = *main.MainMenuToolbar.Find("CheckboxMenuItem_HideRecycleBin");
  EXPECT_EQ(item.Caption(), "Hide Recycle Bin");
  ASSERT_TRUE(Lists(TreeTitles(*program), "Recycle Bin"));

  program->options->CheckBoxHideRecyleBin.SetChecked(true);
  // Setting the box ticks the menu item, and clicking the item sets the box, so neither can show a
  // state the other lacks.
  EXPECT_TRUE(item.Checked);
  EXPECT_FALSE(Lists(TreeTitles(*program), "Recycle Bin"));
  EXPECT_FALSE(Lists(TreeTitles(*program), "Ungrouped")) << "and the groups below it";

  // The item was ticked by the box, so this first click switches the hiding off and brings the
  // group back.
  item.Click();
  EXPECT_FALSE(program->options->CheckBoxHideRecyleBin.Checked());
  EXPECT_TRUE(Lists(TreeTitles(*program), "Recycle Bin"));
  item.Click();
  EXPECT_TRUE(program->options->CheckBoxHideRecyleBin.Checked());
  EXPECT_FALSE(Lists(TreeTitles(*program), "Recycle Bin"));
}

TEST_F(OptionHandlersTest, AutoCopyEnablesItsDependentControls) {
  auto program = Start();
  mainwindow::TOptionsForm& options = *program->options;
  ASSERT_TRUE(options.CheckBoxAutoCopy.Checked());
  EXPECT_TRUE(options.SendkeyDelayEdit.Enabled());
  // Clearing the box disables the delay edit and the replace box at once, before anything is
  // saved.
  options.CheckBoxAutoCopy.SetChecked(false);
  EXPECT_FALSE(options.SendkeyDelayEdit.Enabled());
  EXPECT_FALSE(options.CheckBoxAutoReplaceClipboard.Enabled());
  // Saves while the box is cleared, so that the next program loads a value other than the default
  // and has to disable the controls itself.
  program->main->SaveSettings();
  program.reset();

  program = Start();
  EXPECT_FALSE(program->options->SendkeyDelayEdit.Enabled()) << "start-up applies the loaded box";
  program->options->CheckBoxAutoCopy.SetChecked(true);
  EXPECT_TRUE(program->options->SendkeyDelayEdit.Enabled());
  EXPECT_TRUE(program->options->CheckBoxAutoReplaceClipboard.Enabled());
}

TEST_F(OptionHandlersTest, MonitoringEnablesTheCaptureSoundControls) {
  auto program = Start();
  mainwindow::TOptionsForm& options = *program->options;
  ASSERT_TRUE(options.CheckBoxMonitorClipboard.Checked());
  EXPECT_TRUE(options.CheckBoxPlaySound.Enabled());
  EXPECT_TRUE(options.EditSoundFile.Enabled());
  options.CheckBoxMonitorClipboard.SetChecked(false);
  EXPECT_FALSE(options.CheckBoxPlaySound.Enabled());
  EXPECT_FALSE(options.EditSoundFile.Enabled());
  // The box governs the capture itself as well as the sound controls, so both are checked in each
  // direction.
  EXPECT_FALSE(program->main->MonitoringEngaged());
  program->main->SaveSettings();
  program.reset();

  program = Start();
  EXPECT_FALSE(program->options->CheckBoxPlaySound.Enabled()) << "start-up applies the loaded box";
  EXPECT_FALSE(program->options->EditSoundFile.Enabled());
  program->options->CheckBoxMonitorClipboard.SetChecked(true);
  EXPECT_TRUE(program->options->CheckBoxPlaySound.Enabled());
  EXPECT_TRUE(program->options->EditSoundFile.Enabled());
  EXPECT_TRUE(program->main->MonitoringEngaged());
}

TEST_F(OptionHandlersTest, TempFolderChoiceUpdatesTheLabelAndAsksForARestart) {
  auto program = Start();
  mainwindow::TOptionsForm& options = *program->options;
  ASSERT_EQ(options.ComboBoxWhereTempFiles.ItemIndex(), 0);
  options.ComboBoxWhereTempFiles.ChooseItem(2);
  // Searching backwards from position 0 can only match at the start, so this tests for the prefix.
  EXPECT_EQ(options.LabelTempDir.Caption().rfind("Resolves to: ", 0), 0u);
  EXPECT_EQ(options.LabelTempDir.Caption().find("Database/Temp"), std::string::npos)
      << options.LabelTempDir.Caption();
  EXPECT_EQ(options.LabelTempDir.Caption().find("/ "), std::string::npos) << "the path as it is";
  // Counted before the second choice, so the one box belongs to the first.
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text,
            "ATTN: Note you must restart Quillvane to use this new temp directory.");
  // Going back to the first entry must bring back the folder inside the database folder, the one
  // GetDatabaseTempDir reports.
  options.ComboBoxWhereTempFiles.ChooseItem(0);
  EXPECT_EQ(options.LabelTempDir.Caption(), "Resolves to: " + program->main->GetDatabaseTempDir());
  EXPECT_NE(options.LabelTempDir.Caption().find("Database/Temp"), std::string::npos)
      << options.LabelTempDir.Caption();
}

TEST_F(OptionHandlersTest, ImageFolderButtonOpensTheClipImageFolder) {
  auto program = Start();
  std::vector<std::string> started;
  // Replaces the launcher so that no real program starts. The lambda writes into started by
  // reference, and returning true reports a successful start.
  program->main->SpawnExternalProgram = [&](const std::vector<std::string>& argv) {
    started = argv;
    return true;
  };
  program->options->ButtonBrowseImageDir.Click();
  // Calling back() on an empty vector is undefined, so the test stops here if nothing was
  // launched.
  ASSERT_FALSE(started.empty());
  // Only the last argument, the folder, is fixed; the command in front of it is left open.
  EXPECT_EQ(started.back(), app_dir_ + "Database/Files");
  EXPECT_EQ(program->options->ButtonBrowseImageDir.Parent(),
            &program->options->TabSheetImageCaptureOptions);
}

}  // namespace
}  // namespace testing_support
