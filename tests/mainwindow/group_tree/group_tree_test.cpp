// The main window's group tree over the clip store's groups: the default groups as nodes,
// choosing a node switches the clip list and the status bar, the tree's keys, and the tree's
// state kept in the settings memo.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "group_tree_fixture.h"
#include "mainwindow/settings/options_form.h"

namespace testing_support {
namespace {

TEST_F(GroupTreeTest, ShowsTheDefaultGroupsBelowAllInTheirOrder) {
  auto program = StartWithGroupedClips();
  classlib::TDBTreeList& tree = program->main->cxDBTreeListGroups;
  // "All" is the only top node, which the ASSERT guarantees before its children are read through
  // index 0 below.
  ASSERT_EQ(Titles(tree.TopNodes()), (std::vector<std::string>{"All"}));
  EXPECT_EQ(Titles(tree.TopNodes()[0]->Children),
            (std::vector<std::string>{"Clipboard", "My Favorites", "Quick Paste", "My Notes",
                                      "Virtual Groups", "Recycle Bin"}))
      << "siblings by ascending Ordering";
  EXPECT_EQ(Titles(NodeTitled(*program, "Clipboard").Children),
            (std::vector<std::string>{"Old", "New"}));
  EXPECT_EQ(NodeTitled(*program, "New").Parent->Values.at(2), "Clipboard");
}

TEST_F(GroupTreeTest, ChoosingANodeMakesItTheCurrentGroupAndRefiltersTheList) {
  auto program = StartWithGroupedClips();
  mainwindow::TMainForm& main = *program->main;
  struct Case {
    const char* group;
    std::vector<std::int32_t> listed;
  };
  // By default a group lists its subgroups' clips too.
  for (const Case& c :
       std::vector<Case>{{"Old", {1, 2}}, {"New", {3}}, {"Clipboard", {1, 2, 3, 4}}}) {
    SCOPED_TRACE(c.group);
    // Nodes are chosen by key, looked up from the title, since the key is what FocusNode takes.
    main.cxDBTreeListGroups.FocusNode(NodeTitled(*program, c.group).Key);
    RunFor(*program, 150);
    EXPECT_EQ(main.Store()->CurrentGroupTitle, c.group);
    EXPECT_EQ(main.cxDBTreeListGroups.FocusedNode()->Values.at(2), c.group);
    std::vector<std::int32_t> listed = ListedIndexes(*program);
    std::sort(listed.begin(), listed.end());
    // "Clipboard" shows how the subgroups add up: 1 and 2 come from "Old", 3 from "New", and 4 is
    // its own. The grid's order is not under test, so the list is sorted first.
    EXPECT_EQ(listed, c.listed);
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix and leaves the rest of the panel's text open.
    EXPECT_EQ(main.StatusBar.Panel(0).Text.rfind(std::string("Group:  ") + c.group, 0), 0u)
        << main.StatusBar.Panel(0).Text;
  }
}

TEST_F(GroupTreeTest, InsertKeyMakesAChildGroupOfTheChosenNode) {
  auto program = StartWithGroupedClips();
  classlib::TDBTreeList& tree = program->main->cxDBTreeListGroups;
  tree.FocusNode(NodeTitled(*program, "My Notes").Key);
  std::uint16_t key = 45;  // Insert
  // The key goes in as a variable because the handler reports through it: 0 means it was used, an
  // unchanged value means it is passed on.
  tree.KeyDown(key, {});
  EXPECT_EQ(key, 0) << "the key is taken";
  EXPECT_EQ(Titles(NodeTitled(*program, "My Notes").Children),
            (std::vector<std::string>{"New Group"}));
  std::uint16_t other = 'A';
  tree.KeyDown(other, {});
  EXPECT_EQ(other, 'A') << "other keys pass";
}

TEST_F(GroupTreeTest, TreeStateRoundTripsThroughTheSettingsMemo) {
  auto program = StartWithGroupedClips();
  mainwindow::TMainForm& main = *program->main;
  classlib::TDBTreeList& tree = main.cxDBTreeListGroups;
  const std::int64_t all = NodeTitled(*program, "All").Key;
  const std::int64_t clipboard = NodeTitled(*program, "Clipboard").Key;
  // Folding everything first gives a known state, so the nodes unfolded next are the only ones
  // that can appear in the memo.
  tree.FullCollapse();
  tree.SetExpanded(all, true);
  tree.SetExpanded(clipboard, true);
  tree.FocusNode(NodeTitled(*program, "New").Key);
  // The list must have switched to "New" before clip 3 is made current in it, since a later
  // refilter could move the clip table again.
  RunFor(*program, 150);
  Table(*program).Locate("Index", classlib::TVariant("3"), 0);

  main.SaveGroupTreeState();
  const std::string new_id = std::to_string(NodeTitled(*program, "New").Key);
  // The memo starts with two starred lines, the focused group's key and then the current clip's
  // Index. After them comes one plain key for each expanded node, here "All" and then its child
  // "Clipboard". Collapsed nodes have no line.
  EXPECT_EQ(program->options->MemoOpenTreeNodes.Lines(),
            (classlib::TStringLines{"*" + new_id, "*3", std::to_string(all),
                                    std::to_string(clipboard)}));

  // Folding, focus and current clip are all moved away from the saved state, so whatever matches
  // afterwards must have come from the memo.
  tree.FullCollapse();
  tree.FocusNode(all);
  Table(*program).First();
  main.RestoreGroupTreeState();
  EXPECT_TRUE(tree.FindNode(all)->Expanded);
  EXPECT_TRUE(tree.FindNode(clipboard)->Expanded);
  EXPECT_FALSE(NodeTitled(*program, "Recycle Bin").Expanded);
  // Focus and clip are checked before the program runs on, so the restore itself has to set them.
  // Only the store's current group and the filtered list are given the wait below.
  EXPECT_EQ(tree.FocusedNode()->Values.at(2), "New");
  EXPECT_EQ(Table(*program).FieldByName("Index").AsInteger(), 3);
  RunFor(*program, 150);
  EXPECT_EQ(main.Store()->CurrentGroupTitle, "New") << "the restored group is the current one";
  EXPECT_EQ(ListedIndexes(*program), (std::vector<std::int32_t>{3}));
}

TEST_F(GroupTreeTest, AGroupTheProgramMakesCurrentRefiltersTheList) {
  auto program = StartWithGroupedClips();
  mainwindow::TMainForm& main = *program->main;
  main.cxDBTreeListGroups.FocusNode(KeyOf(*program, "New"));
  RunFor(*program, 150);
  // The starting list differs from the expected one, {3} against {1, 2}, so a list that failed to
  // follow the table would be noticed.
  ASSERT_EQ(ListedIndexes(*program), (std::vector<std::int32_t>{3}));

  // Not through the tree: the group table itself moves.
  main.Store()->TableGroups.Locate("Index", classlib::TVariant(std::to_string(KeyOf(*program, "Old"))),
                                   0);
  // During this wait the change travels the other way from a click: the group table has moved, and
  // both the tree's focus and the clip list have to follow it.
  RunFor(*program, 150);
  EXPECT_EQ(main.Store()->CurrentGroupTitle, "Old");
  EXPECT_EQ(main.cxDBTreeListGroups.FocusedNode()->Values.at(2), "Old");
  std::vector<std::int32_t> listed = ListedIndexes(*program);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::int32_t>{1, 2}));
}

}  // namespace
}  // namespace testing_support
