// The clip view of the current group: a virtual group's order and row limit, and the options
// that shape the tree and the current group, as applying the options leaves them.
#include <gtest/gtest.h>

#include <algorithm>

#include "group_tree_fixture.h"

namespace testing_support {
namespace {

class GroupViewOptionsTest : public GroupTreeTest {
 protected:
  static void AppendModifiedAt(ProgramInstance& program, const std::string& title,
                               double days_ago) {
    dbc::TLEDRATable& table = Table(program);
    AppendClip(table, {Store(program).GroupIdClipboard, title, title, ""});
    table.Last();
    table.Edit();
    table.FieldByName("ModificationDateTime").SetAsDateTime(program.main->GetCurrentDateTime() - days_ago);
    table.Post();
  }
  static bool TreeLists(ProgramInstance& program, const std::string& title) {
    for (classlib::TDBTreeNode* node : program.main->cxDBTreeListGroups.NodesInTreeOrder()) {
      if (node->Values.at(2) == title) return true;
    }
    return false;
  }
};

TEST_F(GroupViewOptionsTest, QuickPasteListsItsLimitInItsOrder) {
  auto program = Start();
  RunFor(*program, 200);
  // Fifteen clips of the last day in a scrambled order of modification, and one older clip.
  const int minutes_ago[] = {5, 70, 12, 300, 44, 9, 180, 33, 2, 600, 21, 95, 400, 15, 60};
  for (int i = 0; i < 15; ++i) {
    AppendModifiedAt(*program, "clip" + std::to_string(i + 1), minutes_ago[i] / 1440.0);
  }
  AppendModifiedAt(*program, "old", 3.0);
  // Oldest first, the first ten: clips 10 (600), 13 (400), 4 (300), 7 (180), 12 (95), 2 (70),
  // 15 (60), 5 (44), 8 (33), 11 (21).
  const std::vector<std::int32_t> expected{10, 13, 4, 7, 12, 2, 15, 5, 8, 11};

  mainwindow::TMainForm& main = *program->main;
  main.cxDBTreeListGroups.FocusNode(KeyOf(*program, "Quick Paste"));
  RunFor(*program, 150);
  ASSERT_EQ(Store(*program).CurrentGroupRowLimit, 10);
  EXPECT_EQ(ListedIndexes(*program), expected);

  // A search narrows the chosen clips before the limit is taken.
  main.Item_QuickSearchEdit.SetText("clip1");
  RunFor(*program, 1000);
  EXPECT_EQ(ListedIndexes(*program), (std::vector<std::int32_t>{10, 13, 12, 15, 11, 14, 1}));
  main.Item_QuickSearchEdit.SetText("");
  RunFor(*program, 1000);
  EXPECT_EQ(ListedIndexes(*program), expected);

  // Another group lists every clip again in the table's order.
  main.cxDBTreeListGroups.FocusNode(KeyOf(*program, "Clipboard"));
  RunFor(*program, 150);
  EXPECT_EQ(ListedIndexes(*program).size(), 16u);
  EXPECT_EQ(ListedIndexes(*program).front(), 1);
}

TEST_F(GroupViewOptionsTest, ApplyingTheOptionsRefreshesTheTreeAndTheCurrentGroup) {
  auto program = StartWithGroupedClips();
  mainwindow::TMainForm& main = *program->main;
  mainwindow::TOptionsForm& options = *program->options;
  main.cxDBTreeListGroups.FocusNode(KeyOf(*program, "Clipboard"));
  RunFor(*program, 150);
  ASSERT_EQ(ListedIndexes(*program).size(), 4u);
  ASSERT_TRUE(TreeLists(*program, "Recycle Bin"));

  // The boxes change without their handlers, as a settings file read by other means would.
  options.CheckBoxHideRecyleBin.OnClick = nullptr;
  options.CheckBoxShowRecursive.OnClick = nullptr;
  options.CheckBoxHideRecyleBin.SetChecked(true);
  options.CheckBoxShowRecursive.SetChecked(false);
  main.ApplyOptions();
  RunFor(*program, 250);
  EXPECT_FALSE(TreeLists(*program, "Recycle Bin"));
  EXPECT_TRUE(main.MainMenuToolbar.Find("CheckboxMenuItem_HideRecycleBin")->Checked);
  EXPECT_EQ(ListedIndexes(*program), (std::vector<std::int32_t>{4}));
  EXPECT_EQ(Store(*program).CurrentGroupTitle, "Clipboard");
}

}  // namespace
}  // namespace testing_support
