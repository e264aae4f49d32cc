// New empty clips: the one the user writes (a note row, the filter cleared, the grid on it, the
// title focused) and the test menu's five groups of five groups of five numbered clips.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "clip_list_fixture.h"
#include "mainwindow/form/main_form.h"

namespace testing_support {
namespace {

TEST_F(ClipListTest, ANewClipIsAnEmptyNoteTheGridAndTheTitleGoTo) {
  auto program = StartWithClips({{2, "first", "ab", "Editor"}, {2, "second", "cd", "Shell"}});
  mainwindow::TMainForm& main = *program->main;
  main.Item_QuickSearchEdit.SetText("cd");
  RunFor(*program, 450);
  ASSERT_EQ(ListedIndexes(*program), (std::vector<std::int32_t>{2}));

  main.MainMenuToolbar.Find("ItemInsertClip2")->Click();
  RunFor(*program, 450);
  EXPECT_EQ(main.Item_QuickSearchEdit.Text(), "") << "the search is cleared";
  EXPECT_EQ(ListedIndexes(*program), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(main.GetCurrentClipIndex(), 3);
  EXPECT_EQ(FocusedIndex(*program), 3);
  EXPECT_EQ(main.ActiveControl(), &main.ClipPanel.TitleEdit);
  dbc::TLEDRATable& table = Table(*program);
  ASSERT_TRUE(table.Locate("Index", classlib::TVariant(std::int32_t{3}), 0));
  EXPECT_EQ(table.FieldByName("Title").AsString(), "NOTE");
  EXPECT_EQ(table.FieldByName("ClipText").AsString(), "");
}

TEST_F(ClipListTest, FiveByFiveByFiveMakesThirtyGroupsAndNumberedClips) {
  auto program = StartWithClips({});
  mainwindow::TMainForm& main = *program->main;
  dbc::TLEDRATable& groups = Store(*program).TableGroups;
  const int groups_before = groups.RecordCount();
  main.Item_StressTest_10by10by100Click();
  EXPECT_EQ(groups.RecordCount(), groups_before + 30);
  // Each new group became the current one as it was made, so the clip table lists the last
  // group's clips: "All" lists them all again.
  main.cxDBTreeListGroups.FocusNode(Store(*program).GroupIdAll);
  RunFor(*program, 150);
  dbc::TLEDRATable& clips = Table(*program);
  std::set<std::string> numbered;
  for (clips.First(); !clips.Eof(); clips.Next()) {
    numbered.insert(clips.FieldByName("Title").AsString() + ":" +
                    clips.FieldByName("ClipText").AsString());
  }
  EXPECT_EQ(numbered.size(), 125u) << "every title i and text j,k once";
  EXPECT_EQ(numbered.count("4:4,4"), 1u);
}

}  // namespace
}  // namespace testing_support
