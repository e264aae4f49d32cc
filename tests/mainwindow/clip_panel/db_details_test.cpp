// The clip panel's "DB Details" sheet: the current clip row's stored fields by name and value,
// in their fixed order, filled as the sheet is shown and again for each clip shown on it.
#include <gtest/gtest.h>

#include "clip_list_fixture.h"

namespace testing_support {
namespace {

using DbDetailsTest = ClipListTest;

TEST_F(DbDetailsTest, ListsTheCurrentClipsFieldsWhileItsSheetIsShown) {
  auto program = StartWithClips({{4, "first title", "first text", "editor"},
                                 {4, "second title", "second text", "browser"}});
  mainwindow::TMainForm& main = *program->main;
  classlib::TClipPanel& panel = main.ClipPanel;
  main.UpdateFilteredView(false);
  ClickRow(*program, 0);
  ASSERT_TRUE(panel.TabSheetDetails.TabVisible());
  const std::int32_t first = FocusedIndex(*program);

  panel.PageControlClipView.ClickTab(panel.TabSheetDetails);
  const classlib::TListView& list = panel.ListViewDbDetails;
  ASSERT_EQ(list.Count(), 28);
  const auto value_of = [&list](const std::string& field) {
    for (const classlib::TListItem& item : list.Items()) {
      if (item.Caption == field) return item.SubItems.at(0);
    }
    return std::string("<missing>");
  };
  EXPECT_EQ(list.Item(0).Caption, "Index");
  EXPECT_EQ(list.Item(27).Caption, "BlobSize");
  EXPECT_EQ(list.Item(11).Caption, "CreationDateTime");
  EXPECT_EQ(value_of("Index"), std::to_string(first));
  EXPECT_EQ(value_of("ParentId"), "4");
  EXPECT_EQ(value_of("ClipText"), "<missing>") << "the clip's text is not listed";
  const std::string first_title = value_of("Title");
  EXPECT_TRUE(first_title == "first title" || first_title == "second title") << first_title;

  // Another clip, with the sheet still shown.
  ClickRow(*program, 1);
  ASSERT_EQ(panel.PageControlClipView.ActivePage(), &panel.TabSheetDetails);
  EXPECT_EQ(value_of("Index"), std::to_string(FocusedIndex(*program)));
  EXPECT_NE(value_of("Title"), first_title);
  EXPECT_EQ(list.Columns().at(0).Caption, "Field");
  EXPECT_EQ(list.Columns().at(1).Caption, "Value");
}

}  // namespace
}  // namespace testing_support
