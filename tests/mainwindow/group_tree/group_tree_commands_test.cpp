// The group tree's commands beyond the popup's group items: folding the whole tree from its menu,
// and the toolbar's new, edit and delete on the current group and its options button.
#include <gtest/gtest.h>

#include "group_tree_fixture.h"

namespace testing_support {
namespace {

using GroupTreeCommandsTest = GroupTreeTest;

TEST_F(GroupTreeCommandsTest, TheMenuExpandsAndCollapsesEveryNode) {
  auto program = StartWithGroupedClips();
  mainwindow::TMainForm& main = *program->main;
  classlib::TDBTreeList& tree = main.cxDBTreeListGroups;
  // Gives the number of expanded parents and the number of parents. Nodes without children are
  // skipped, since there is nothing to unfold in them and their flag would distort the comparison.
  const auto expanded_with_children = [&tree] {
    int expanded = 0, parents = 0;
    for (classlib::TDBTreeNode* node : tree.NodesInTreeOrder()) {
      if (node->Children.empty()) continue;
      ++parents;
      expanded += node->Expanded ? 1 : 0;
    }
    return std::pair{expanded, parents};
  };
  ASSERT_NE(main.PopupMenuGroups.Find("ItemExpandGroups"), nullptr);
  EXPECT_EQ(main.PopupMenuGroups.Find("ItemExpandGroups")->Caption(), "&Expand All");
  EXPECT_EQ(main.PopupMenuGroups.Find("ItemCollapseGroups")->Caption(), "&CollapseAll");

  main.PopupMenuGroups.Find("ItemExpandGroups")->Click();
  auto [expanded, parents] = expanded_with_children();
  // Without a lower bound the next check could pass on an empty tree, where both numbers would be
  // 0.
  EXPECT_GE(parents, 3) << "All, Clipboard and Recycle Bin";
  EXPECT_EQ(expanded, parents);
  main.PopupMenuGroups.Find("ItemCollapseGroups")->Click();
  EXPECT_EQ(expanded_with_children().first, 0);
}

TEST_F(GroupTreeCommandsTest, TheToolbarActsOnTheCurrentGroup) {
  auto program = StartWithGroupedClips();
  mainwindow::TMainForm& main = *program->main;
  std::vector<std::string> captions;
  for (const auto& item : main.TBXToolbarGroups.Items()) captions.push_back(item->Caption());
  EXPECT_EQ(captions,
            (std::vector<std::string>{"&New Group", "Edit Group", "Delete Group", "Options"}));
  EXPECT_EQ(main.cxDBTreeListGroups.Toolbar, &main.TBXToolbarGroups);

  // The toolbar acts on the current group, so the choice of "My Notes" must have taken effect
  // before the item is clicked.
  main.cxDBTreeListGroups.FocusNode(KeyOf(*program, "My Notes"));
  RunFor(*program, 150);
  main.TBXToolbarGroups.Find("ItemNewGroup")->Click();
  RunFor(*program, 150);
  // Column 2 of a node's values holds the title, so this compares the title of the new group's
  // parent with the group that was current.
  EXPECT_EQ(NodeTitled(*program, "New Group").Parent->Values.at(2), "My Notes");

  int options_shown = 0;
  // Forms are told apart by address, so only the program's own options form is counted. Returning
  // mrCancel closes whatever is shown and lets Click return.
  program->platform.Modal().Script = [&](classlib::TForm& form) {
    if (&form == program->options.get()) ++options_shown;
    return classlib::mrCancel;
  };
  main.TBXToolbarGroups.Find("ItemGroupOptions")->Click();
  EXPECT_EQ(options_shown, 1);
}

}  // namespace
}  // namespace testing_support
