// Dragging onto the main window's group tree: selected clips dropped on a group are filed there
// (whatever kind of group it is), a group dropped on another becomes its child and never goes
// into its own subtree, the drop target is highlighted only while a drag is over an accepting
// node, and the tree's popup menu acts on the group under the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "group_tree_fixture.h"

namespace testing_support {
namespace {

// A drag is played in the order the control would send it: DragOver answers whether the node
// accepts and sets the highlight, then DragDrop carries the drop out. Group drags are also
// enclosed by BeginNodeDrag and EndDrag. The helpers ListedIn and SelectClips both move the tree's
// focus, so calling either one changes the current group and what the clip list shows.
class GroupTreeDragTest : public GroupTreeTest {
 protected:
  // The clips the group lists, in Index order.
  static std::vector<std::int32_t> ListedIn(ProgramInstance& program, const std::string& group) {
    program.main->cxDBTreeListGroups.FocusNode(KeyOf(program, group));
    // The list follows the focused node only after the program has run for a while; read at once,
    // it could still show the previous group's clips.
    program.RunFor(150);
    std::vector<std::int32_t> listed = ListedIndexes(program);
    // Sorting lets callers compare against a plain ascending list, whatever order the grid shows
    // the rows in.
    std::sort(listed.begin(), listed.end());
    return listed;
  }

  static std::string ParentTitle(ProgramInstance& program, const std::string& title) {
    const classlib::TDBTreeNode* parent = NodeTitled(program, title).Parent;
    // A top node such as "All" has no parent and gives an empty string, so it can be compared
    // before and after a drag like any other group.
    return parent != nullptr ? parent->Values.at(2) : std::string();
  }

  // Lists every clip, selects the rows of the indexes.
  static void SelectClips(ProgramInstance& program, const std::vector<std::int32_t>& indexes) {
    mainwindow::TMainForm& main = *program.main;
    // With "All" chosen, a clip can be found whichever group it is filed in, including one an
    // earlier drop moved it to.
    main.cxDBTreeListGroups.FocusNode(KeyOf(program, "All"));
    program.RunFor(150);
    classlib::TDBGrid& grid = main.tvClips;
    grid.ClearSelection();
    for (int row = 0; row < grid.RowCount(); ++row) {
      // Column 0 of the grid shows the clip's Index, which is matched here because row numbers
      // depend on the list's order.
      const std::int32_t index = std::stoi(grid.CellText(row, 0));
      if (std::find(indexes.begin(), indexes.end(), index) != indexes.end()) grid.SelectRow(row, true);
    }
    // Catches an index that no row has. It also means the indexes must be distinct: {1, 1} would
    // select one row but ask for two. The ASSERT leaves only this helper, and the calling test
    // goes on.
    ASSERT_EQ(grid.SelectedRowCount(), static_cast<int>(indexes.size()));
  }
};

TEST_F(GroupTreeDragTest, ClipsDroppedOnAnyGroupAreFiledThere) {
  auto program = StartWithGroupedClips();
  mainwindow::TMainForm& main = *program->main;
  classlib::TDBTreeList& tree = main.cxDBTreeListGroups;
  // The drop does not look at the kind of group: a virtual one and the bin take clips too.
  for (const char* target : {"My Notes", "My Favorites", "Recycle Bin"}) {
    SCOPED_TRACE(target);
    // Each pass moves the same two clips again, from wherever the previous pass filed them. "Old"
    // started with clips 1 and 2, so it keeps only 2 from the first pass on.
    SelectClips(*program, {1, 3});
    const std::int64_t key = KeyOf(*program, target);
    EXPECT_TRUE(tree.DragOver(main.tvClips, key));
    EXPECT_EQ(main.DragTargetNode, key);
    EXPECT_EQ(tree.HighlightedKey(), key);
    tree.DragDrop(main.tvClips, key);
    EXPECT_EQ(tree.HighlightedKey(), std::nullopt) << "the drop clears the highlight";
    EXPECT_EQ(main.DragTargetNode, std::nullopt);
    RunFor(*program, 150);
    EXPECT_EQ(ListedIn(*program, target), (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(ListedIn(*program, "Old"), (std::vector<std::int32_t>{2})) << "not selected";
  }
}

TEST_F(GroupTreeDragTest, OnlyClipsAndGroupsOverANodeAreAccepted) {
  auto program = StartWithGroupedClips();
  mainwindow::TMainForm& main = *program->main;
  classlib::TDBTreeList& tree = main.cxDBTreeListGroups;
  const std::int64_t notes = KeyOf(*program, "My Notes");
  // An accepted drag comes first so that there is a highlight to lose; otherwise the empty
  // highlight checked below could simply never have been set.
  ASSERT_TRUE(tree.DragOver(main.tvClips, notes));
  EXPECT_FALSE(tree.DragOver(main.tvClips, std::nullopt));
  EXPECT_EQ(tree.HighlightedKey(), std::nullopt) << "over empty space the highlight goes";
  struct Case {
    const char* name;
    classlib::TControl* source;
    std::optional<std::int64_t> key;
  };
  // Each case breaks one condition only: the first has a real node but a foreign source, the
  // second the right source but a key without a node.
  for (const Case& c : std::vector<Case>{{"another control's drag", &main.Item_QuickSearchEdit, notes},
                                         {"a key no node has", &main.tvClips, 987654}}) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(tree.DragOver(*c.source, c.key));
    EXPECT_EQ(tree.HighlightedKey(), std::nullopt);
  }
  // Clip 4 is in "Clipboard" itself while 1, 2 and 3 are in its subgroups. The group lists its
  // subgroups' clips too, so all four must still be there after the drop on nothing.
  SelectClips(*program, {4});
  tree.DragDrop(main.tvClips, std::nullopt);
  RunFor(*program, 150);
  EXPECT_EQ(ListedIn(*program, "Clipboard"), (std::vector<std::int32_t>{1, 2, 3, 4}))
      << "dropped on no group, nothing moved";
}

TEST_F(GroupTreeDragTest, AGroupDroppedOnAnotherBecomesItsChild) {
  auto program = StartWithGroupedClips();
  mainwindow::TMainForm& main = *program->main;
  classlib::TDBTreeList& tree = main.cxDBTreeListGroups;
  // Time has to pass between making the group and dropping it, because the last check wants a
  // modification time later than the creation time.
  RunFor(*program, 1000);
  // The drag source passed to DragOver and DragDrop is just the tree, so the dragged node has to
  // be named beforehand.
  tree.BeginNodeDrag(KeyOf(*program, "My Notes"));
  ASSERT_TRUE(tree.DragOver(tree, KeyOf(*program, "Clipboard")));
  EXPECT_EQ(tree.HighlightedKey(), KeyOf(*program, "Clipboard"));
  tree.DragDrop(tree, KeyOf(*program, "Clipboard"));
  tree.EndDrag();
  EXPECT_EQ(tree.HighlightedKey(), std::nullopt);
  EXPECT_EQ(ParentTitle(*program, "My Notes"), "Clipboard");
  EXPECT_EQ(Titles(NodeTitled(*program, "Clipboard").Children),
            (std::vector<std::string>{"Old", "New", "My Notes"}));
  EXPECT_TRUE(program->Traced("TMainForm::RefreshGroupTree"));
  dbc::TLEDRATable& groups = main.Store()->TableGroups;
  EXPECT_EQ(groups.State(), classlib::dsBrowse) << "the move is posted";
  // The field reads below use the table's current row, so it must still stand on the moved group.
  ASSERT_EQ(groups.FieldByName("Title").AsString(), "My Notes");
  // Stamped at the drop (stored to the millisecond), after the group was made.
  const double stamp = groups.FieldByName("ModificationDateTime").AsDateTime();
  // Date values count days and a day has 86400 seconds, so 0.01 / 86400 allows a difference of 10
  // milliseconds.
  EXPECT_NEAR(stamp, main.GetCurrentDateTime(), 0.01 / 86400);
  EXPECT_GT(stamp, groups.FieldByName("CreationDateTime").AsDateTime());
}

TEST_F(GroupTreeDragTest, AGroupNeverGoesIntoItsOwnSubtree) {
  auto program = StartWithGroupedClips();
  classlib::TDBTreeList& tree = program->main->cxDBTreeListGroups;
  struct Case {
    const char* dragged;
    const char* target;
  };
  // The first case drops a group on itself, the others on a group below it. "All" as the dragged
  // node covers a group that has no parent.
  for (const Case& c : std::vector<Case>{{"Clipboard", "Clipboard"},
                                         {"Clipboard", "Old"},
                                         {"All", "Recycle Bin"},
                                         {"Recycle Bin", "Ungrouped"}}) {
    SCOPED_TRACE(std::string(c.dragged) + " onto " + c.target);
    const std::string parent_before = ParentTitle(*program, c.dragged);
    tree.BeginNodeDrag(KeyOf(*program, c.dragged));
    EXPECT_FALSE(tree.DragOver(tree, KeyOf(*program, c.target)));
    EXPECT_EQ(tree.HighlightedKey(), std::nullopt);
    // The drop is sent although DragOver refused it, so the drop handler has to reject the move by
    // itself and not rely on the earlier answer.
    tree.DragDrop(tree, KeyOf(*program, c.target));
    tree.EndDrag();
    EXPECT_EQ(ParentTitle(*program, c.dragged), parent_before);
    // A refused drop must not leave the group row open in edit state.
    EXPECT_EQ(program->main->Store()->TableGroups.State(), classlib::dsBrowse);
  }
}

TEST_F(GroupTreeDragTest, PopupMenuActsOnTheGroupUnderTheMouse) {
  auto program = StartWithGroupedClips();
  mainwindow::TMainForm& main = *program->main;
  classlib::TDBTreeList& tree = main.cxDBTreeListGroups;
  ASSERT_EQ(tree.PopupMenu, &main.PopupMenuGroups);
  std::vector<std::string> captions;
  for (const auto& item : main.PopupMenuGroups.Items()) captions.push_back(item->Caption());
  EXPECT_EQ(captions, (std::vector<std::string>{"&Insert a child group here", "&Edit this group..",
                                                "Delete this group",
                                                "Delete all clips in this group",
                                                "&Empty Recycle Bin", "-", "&Expand All",
                                                "&CollapseAll"}));
  // Opening the menu over a node makes that group the current one, and the insert command then
  // works on the current group. The wait lets the change reach the store before the title is
  // checked.
  tree.ContextPopup(KeyOf(*program, "My Notes"));
  RunFor(*program, 150);
  EXPECT_EQ(main.Store()->CurrentGroupTitle, "My Notes");
  main.PopupMenuGroups.Find("ItemGroupInsert")->Click();
  EXPECT_EQ(Titles(NodeTitled(*program, "My Notes").Children), (std::vector<std::string>{"New Group"}));
}

TEST_F(GroupTreeDragTest, TheTreeTakesItsColoursFromTheOptions) {
  auto program = StartWithGroupedClips();
  mainwindow::TMainForm& main = *program->main;
  mainwindow::TOptionsForm& options = *program->options;
  options.acCheckGroupBoxCustomizeBackgrounds.SetChecked(true);
  options.ColorPickCombo_GroupTreeBackground.SetActiveColor(0x00C0FF);
  // ApplyColorsAndFonts carries the options over to the tree, so it is called after each change.
  main.ApplyColorsAndFonts();
  EXPECT_EQ(main.cxDBTreeListGroups.BackgroundColor(), 0x00C0FF);
  options.acCheckGroupBoxCustomizeBackgrounds.SetChecked(false);
  main.ApplyColorsAndFonts();
  // The picked colour is still set in the options; clearing the group box alone is enough to bring
  // back the default.
  EXPECT_EQ(main.cxDBTreeListGroups.BackgroundColor(), clDefault);
}

TEST_F(GroupTreeDragTest, TheTreeTakesItsFontFromTheOptions) {
  auto program = StartWithGroupedClips();
  mainwindow::TMainForm& main = *program->main;
  mainwindow::TOptionsForm& options = *program->options;
  const TFont chosen{"DejaVu Serif", 14, fpDefault, fsBold | fsItalic, 0x008000};
  options.Button_GroupTreeFont.SetFont(chosen);
  options.acCheckGroupBoxCustomizeFonts.SetChecked(true);
  main.ApplyColorsAndFonts();
  EXPECT_EQ(main.cxDBTreeListGroups.Font(), chosen);
  // The colour is part of the font value but is also checked on its own, because the tree reports
  // its text colour separately.
  EXPECT_EQ(main.cxDBTreeListGroups.TextColor(), 0x008000);
  options.acCheckGroupBoxCustomizeFonts.SetChecked(false);
  main.ApplyColorsAndFonts();
  EXPECT_EQ(main.cxDBTreeListGroups.Font(), std::nullopt) << "the desktop's own font again";
}

}  // namespace
}  // namespace testing_support
