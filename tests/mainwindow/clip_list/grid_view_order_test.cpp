// The clip grid's own sort and grouping: the rows come in the view's order (the grouping field
// first, then the sort field, ties in the table's order), focus and clicks reach the right
// clip, and a new clip or an edited title takes its place in that order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clip_list_fixture.h"

namespace testing_support {
namespace {

std::vector<ClipRow> OrderSet() {
  return {{2, "pear", "1", "Mail"}, {2, "Apple", "2", "Shell"}, {2, "fig", "3", "Mail"},
          {2, "apple", "4", "Editor"}, {2, "", "5", "Shell"}};
}

void SetOrder(mainwindow::TMainForm& main, const std::string& group, const std::string& sort,
              bool descending) {
  classlib::TGridViewSettings settings = main.tvClips.ViewSettings();
  settings.GroupField = group;
  settings.SortField = sort;
  settings.SortDescending = descending;
  main.tvClips.SetViewSettings(settings);
}

class GridViewOrderTest : public ClipListTest {};

TEST_F(GridViewOrderTest, RowsFollowTheGroupingAndTheSort) {
  auto program = StartWithClips(OrderSet());
  mainwindow::TMainForm& main = *program->main;
  ASSERT_TRUE(main.UpdateFilteredView(false));
  ASSERT_EQ(ListedIndexes(*program), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
  const struct {
    const char* name;
    std::string group, sort;
    bool descending;
    std::vector<std::int32_t> listed;
  } rows[] = {
      // Letter case is ignored and ties keep the table's order; the empty title comes first.
      {"title up", "", "Title", false, {5, 2, 4, 3, 1}},
      {"title down", "", "Title", true, {1, 3, 2, 4, 5}},
      {"index down", "", "Index", true, {5, 4, 3, 2, 1}},
      {"grouped by application", "Application", "", false, {4, 1, 3, 2, 5}},
      {"grouped, titles down", "Application", "Title", true, {4, 1, 3, 2, 5}},
      {"grouped, titles up", "Application", "Title", false, {4, 3, 1, 5, 2}},
      {"unknown field", "", "NoSuchField", false, {1, 2, 3, 4, 5}},
      {"the table's order", "", "", false, {1, 2, 3, 4, 5}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SetOrder(main, row.group, row.sort, row.descending);
    EXPECT_EQ(ListedIndexes(*program), row.listed);
  }
}

TEST_F(GridViewOrderTest, FocusAndNewClipsFollowTheViewsOrder) {
  auto program = StartWithClips(OrderSet());
  mainwindow::TMainForm& main = *program->main;
  ASSERT_TRUE(main.UpdateFilteredView(false));
  SetOrder(main, "", "Title", false);
  ASSERT_EQ(ListedIndexes(*program), (std::vector<std::int32_t>{5, 2, 4, 3, 1}));

  ClickRow(*program, 3);
  RunFor(*program, 50);
  EXPECT_EQ(FocusedIndex(*program), 3);
  EXPECT_EQ(main.tvClips.FocusedRow(), 3);
  EXPECT_EQ(Table(*program).FieldByName("Index").AsInteger(), 3);
  EXPECT_EQ(main.GetCurrentClipIndex(), 3);

  AddClip(*program, {2, "banana", "6", "Mail"});
  ASSERT_TRUE(main.UpdateFilteredView(false));
  EXPECT_EQ(ListedIndexes(*program), (std::vector<std::int32_t>{5, 2, 4, 6, 3, 1}));
}

TEST_F(GridViewOrderTest, TheGridsOwnFilterNarrowsTheListAndTakesNewClipsIn) {
  auto program = StartWithClips(OrderSet());
  mainwindow::TMainForm& main = *program->main;
  ASSERT_TRUE(main.UpdateFilteredView(false));
  classlib::TGridViewSettings settings = main.tvClips.ViewSettings();
  settings.Filter = "Application = 'mail' OR Title LIKE 'app%'";
  main.tvClips.SetViewSettings(settings);
  EXPECT_EQ(ListedIndexes(*program), (std::vector<std::int32_t>{1, 2, 3, 4}));
  // The quick search narrows further; the grid's filter still holds after the refilter.
  main.Item_QuickSearchEdit.SetText("p");
  ASSERT_TRUE(main.UpdateFilteredView(false));
  EXPECT_EQ(ListedIndexes(*program), (std::vector<std::int32_t>{1, 2, 4}));
  main.Item_QuickSearchEdit.SetText("");
  ASSERT_TRUE(main.UpdateFilteredView(false));
  AddClip(*program, {2, "plum", "6", "Mail"});
  AddClip(*program, {2, "kiwi", "7", "Shell"});
  ASSERT_TRUE(main.UpdateFilteredView(false));
  EXPECT_EQ(ListedIndexes(*program), (std::vector<std::int32_t>{1, 2, 3, 4, 6}));
  // Grouped, each application's clips come under one header row.
  settings.GroupField = "Application";
  main.tvClips.SetViewSettings(settings);
  ASSERT_EQ(main.tvClips.Groups().size(), 3u);
  EXPECT_EQ(main.tvClips.Groups()[1], (classlib::TGridGroup{"Mail", 1, 3}));
  EXPECT_EQ(main.tvClips.ShownRowCount(), 8);
}

// A column's filter choice changes the rows the grid lists: the status bar counts the rows
// shown, and the clip panel shows a shown clip (the focused clip while the filter lets it
// through, else the last row) or nothing when no row is left.
TEST_F(GridViewOrderTest, AColumnFilterKeepsTheStatusCountAndThePanelOnShownRows) {
  auto program = StartWithClips(OrderSet());
  mainwindow::TMainForm& main = *program->main;
  ASSERT_TRUE(main.UpdateFilteredView(false));
  using TKind = classlib::TColumnFilterChoice::TKind;
  constexpr std::size_t kApplicationColumn = 4;
  ASSERT_EQ(main.tvClips.Columns()[kApplicationColumn].FieldName, "Application");
  const struct {
    const char* name;
    classlib::TColumnFilterChoice choice;
    std::vector<std::int32_t> listed;
    std::int32_t current;  // 0: the panel is empty
    std::string status;    // "": no count, no selection
  } rows[] = {
      {"hides the focused clip", {TKind::Value, "Mail"}, {1, 3}, 3,
       "ClipTitle:  fig  |  2 rows  |  1 selected"},
      {"lets the focused clip through", {TKind::Value, "shell"}, {2, 5}, 5,
       "ClipTitle:    |  2 rows  |  1 selected"},
      {"hides every clip", {TKind::Value, "Word"}, {}, 0, ""},
      {"blanks", {TKind::Blanks, {}}, {}, 0, ""},
      {"all rows", {TKind::All, {}}, {1, 2, 3, 4, 5}, 5,
       "ClipTitle:    |  5 rows  |  1 selected"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    main.tvClips.SetColumnFilter(kApplicationColumn, {TKind::All, {}});
    ClickRow(*program, 4);
    ASSERT_EQ(main.GetCurrentClipIndex(), 5);
    main.tvClips.SetColumnFilter(kApplicationColumn, row.choice);
    EXPECT_EQ(ListedIndexes(*program), row.listed);
    EXPECT_EQ(main.GetCurrentClipIndex(), row.current);
    EXPECT_EQ(main.ClipPanel.MemoRichEdit.Text(), row.current == 0 ? "" : std::to_string(row.current));
    if (row.current != 0) {
      EXPECT_EQ(FocusedIndex(*program), row.current);
    }
    const std::string& status = main.StatusBar.Panel(0).Text;
    if (row.status.empty()) {
      EXPECT_EQ(status.rfind("Group:  ", 0), 0u) << status;
      EXPECT_EQ(status.find(" rows"), std::string::npos) << status;
    } else {
      EXPECT_EQ(status, row.status);
    }
  }
}

}  // namespace
}  // namespace testing_support
