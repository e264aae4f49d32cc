// The grid model's own filter and group rows: the filter narrows the rows and the focus, an
// unreadable one narrows nothing, the column lists offer the field's values, and a grouped grid
// shows a header row per value whose rows fold away. An edit in a view that orders its rows
// reads its own row again, or places every row again once when it can move the record; while a
// record is being edited every row stays listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "memory_data_set.h"
#include "platform/classlib/data_source.h"
#include "platform/classlib/db_grid.h"
#include "platform/classlib/field.h"
#include "platform/classlib/virtual_keys.h"

namespace classlib {
namespace {

using classlib_test::MemoryDataSet;
using TKind = TColumnFilterChoice::TKind;

class DbGridViewRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::pair<const char*, const char*> rows[] = {
        {"pear", "Mail"}, {"apple", "Shell"}, {"fig", "mail"}, {"plum", ""}, {"kiwi", "Shell"}};
    data_set_.Open();
    for (const auto& [title, app] : rows) {
      data_set_.Append();
      data_set_.FieldByName("Title").SetAsString(title);
      data_set_.FieldByName("App").SetAsString(app);
      data_set_.Post();
    }
    data_set_.First();
    source_.SetDataSet(&data_set_);
    grid_.SetColumns({{"Title", "Title"}, {"App", "Application"}});
    grid_.SetDataSource(&source_);
  }

  void SetView(const std::string& filter, const std::string& group,
               const std::string& sort = "") {
    TGridViewSettings settings = grid_.ViewSettings();
    settings.Filter = filter;
    settings.GroupField = group;
    settings.SortField = sort;
    grid_.SetViewSettings(settings);
  }

  // The listed row with that title, -1 without one.
  int ListedRow(const std::string& title) {
    const std::vector<std::string> titles = Titles();
    const auto found = std::find(titles.begin(), titles.end(), title);
    return found == titles.end() ? -1 : static_cast<int>(found - titles.begin());
  }

  // Edits the listed record with that title: each value in turn into the field, then a post.
  void EditListed(const std::string& title, const std::string& field,
                  const std::vector<std::string>& values) {
    const int row = ListedRow(title);
    ASSERT_GE(row, 0) << title;
    grid_.FocusRow(row);
    data_set_.Edit();
    for (const std::string& value : values) data_set_.FieldByName(field).SetAsString(value);
    data_set_.Post();
  }

  std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (int row = 0; row < grid_.RowCount(); ++row) titles.push_back(grid_.CellText(row, 0));
    return titles;
  }

  // Each shown row: "[value]" for a header, else the row's title.
  std::vector<std::string> Shown() {
    std::vector<std::string> shown;
    for (int at = 0; at < grid_.ShownRowCount(); ++at) {
      const TGridGroupRows::TShown row = grid_.ShownRow(at);
      shown.push_back(row.DataRow < 0 ? "[" + grid_.Groups()[static_cast<std::size_t>(row.Group)].Text + "]"
                                      : grid_.CellText(row.DataRow, 0));
      if (row.DataRow >= 0) {
        EXPECT_EQ(grid_.ShownRowOf(row.DataRow), at);
      }
    }
    return shown;
  }

  MemoryDataSet data_set_{{{"Title", ftString, 20}, {"App", ftString, 20}}};
  TDataSource source_;
  TDBGrid grid_{"grid"};
};

TEST_F(DbGridViewRowsTest, TheFilterNarrowsRowsAndFocus) {
  const struct {
    const char* filter;
    std::vector<std::string> titles;
    std::string error;
  } rows[] = {
      {"App = 'MAIL'", {"pear", "fig"}, ""},
      {"App IS NULL OR Title LIKE 'k%'", {"plum", "kiwi"}, ""},
      {"Title = 'none'", {}, ""},
      // An unreadable filter narrows nothing and says why.
      {"App = 'open", {"pear", "apple", "fig", "plum", "kiwi"}, "unterminated text in the filter"},
      {"", {"pear", "apple", "fig", "plum", "kiwi"}, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.filter);
    SetView(row.filter, "");
    EXPECT_EQ(Titles(), row.titles);
    EXPECT_EQ(grid_.FilterError(), row.error);
  }
  SetView("App = 'mail'", "");
  grid_.FocusRow(1);
  EXPECT_EQ(data_set_.FieldByName("Title").AsString(), "fig");
  EXPECT_EQ(grid_.FocusedRow(), 1);
  // A record the filter leaves out has no row.
  data_set_.First();
  data_set_.Next();
  EXPECT_EQ(grid_.FocusedRow(), -1);
}

TEST_F(DbGridViewRowsTest, ColumnChoicesFilterByValue) {
  // Values in the grid's order, letter case ignored (the first spelling kept), blanks left out.
  EXPECT_EQ(grid_.ColumnFilterValues(1), (std::vector<std::string>{"Mail", "Shell"}));
  grid_.SetColumnFilter(1, {TKind::Value, "Shell"});
  EXPECT_EQ(Titles(), (std::vector<std::string>{"apple", "kiwi"}));
  grid_.SetColumnFilter(0, {TKind::Value, "kiwi"});
  EXPECT_EQ(Titles(), (std::vector<std::string>{"kiwi"}));
  EXPECT_EQ(grid_.ColumnFilter(1), (TColumnFilterChoice{TKind::Value, "Shell"}));
  grid_.SetColumnFilter(1, {TKind::Blanks, ""});
  EXPECT_EQ(Titles(), std::vector<std::string>{});
  grid_.SetColumnFilter(0, {TKind::All, ""});
  EXPECT_EQ(Titles(), (std::vector<std::string>{"plum"}));
  EXPECT_EQ(grid_.ViewSettings().Filter, "App IS NULL");
  EXPECT_EQ(grid_.ColumnFilter(0), std::nullopt);
  // The position the dataset stood on is kept by the value list.
  data_set_.First();
  data_set_.Next();
  grid_.ColumnFilterValues(0);
  EXPECT_EQ(data_set_.FieldByName("Title").AsString(), "apple");
}

TEST_F(DbGridViewRowsTest, GroupHeaderRowsFold) {
  SetView("", "App");
  ASSERT_EQ(grid_.Groups().size(), 3u);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"[]", "plum", "[Mail]", "pear", "fig", "[Shell]",
                                                "apple", "kiwi"}));
  grid_.SetGroupFolded(1, true);
  EXPECT_TRUE(grid_.GroupFolded(1));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"[]", "plum", "[Mail]", "[Shell]", "apple", "kiwi"}));
  EXPECT_EQ(grid_.ShownRowOf(1), -1);
  // The fold holds by value through a refilter that moves the groups.
  SetView("Title <> 'plum'", "App");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"[Mail]", "[Shell]", "apple", "kiwi"}));
  grid_.SetGroupFolded(0, false);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"[Mail]", "pear", "fig", "[Shell]", "apple", "kiwi"}));
  // Not grouped: every row shows as itself.
  SetView("", "");
  EXPECT_TRUE(grid_.Groups().empty());
  EXPECT_EQ(grid_.ShownRowCount(), 5);
  EXPECT_EQ(grid_.ShownRow(3).DataRow, 3);
}

TEST_F(DbGridViewRowsTest, GroupRowsFoldFromTheKeyboard) {
  EXPECT_FALSE(grid_.GroupRowKey(kVkLeft)) << "not grouped";
  SetView("", "App");
  grid_.FocusRow(ListedRow("fig"));
  const struct {
    const char* name;
    std::uint16_t key;
    bool used;
    int focused_group;
    std::vector<std::string> shown;
  } steps[] = {
      {"Left on a row: its group's header row", kVkLeft, true, 1,
       {"[]", "plum", "[Mail]", "pear", "fig", "[Shell]", "apple", "kiwi"}},
      {"Left on an open header row folds", kVkLeft, true, 1,
       {"[]", "plum", "[Mail]", "[Shell]", "apple", "kiwi"}},
      {"Left on a folded header row", kVkLeft, true, 1,
       {"[]", "plum", "[Mail]", "[Shell]", "apple", "kiwi"}},
      {"Up is not the grid's", kVkUp, false, 1, {"[]", "plum", "[Mail]", "[Shell]", "apple", "kiwi"}},
      {"Right on a folded header row opens", kVkRight, true, 1,
       {"[]", "plum", "[Mail]", "pear", "fig", "[Shell]", "apple", "kiwi"}},
      {"Right on an open header row: its first row", kVkRight, true, -1,
       {"[]", "plum", "[Mail]", "pear", "fig", "[Shell]", "apple", "kiwi"}},
      {"Right on a row", kVkRight, false, -1,
       {"[]", "plum", "[Mail]", "pear", "fig", "[Shell]", "apple", "kiwi"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(grid_.GroupRowKey(step.key), step.used);
    EXPECT_EQ(grid_.FocusedGroup(), step.focused_group);
    EXPECT_EQ(Shown(), step.shown);
  }
  EXPECT_EQ(grid_.CellText(grid_.FocusedRow(), 0), "pear");
  // A focused row leaves the header row.
  grid_.FocusGroupRow(2);
  grid_.FocusRow(0);
  EXPECT_EQ(grid_.FocusedGroup(), -1);
}

TEST_F(DbGridViewRowsTest, AnEditReadsItsRowAloneUnlessItCanMoveTheRecord) {
  const struct {
    const char* name;
    const char* filter;
    const char* group;
    const char* sort;
    const char* title;  // of the record edited
    const char* field;
    std::vector<std::string> values;
    bool placed_again;
    std::vector<std::string> titles;  // listed after the edit
  } cases[] = {
      {"sorted, another field", "", "", "Title", "fig", "App", {"Shell"}, false,
       {"apple", "fig", "kiwi", "pear", "plum"}},
      {"sorted, the sort field twice", "", "", "Title", "fig", "Title", {"zeta", "berry"}, true,
       {"apple", "berry", "kiwi", "pear", "plum"}},
      {"grouped, another field", "", "App", "", "kiwi", "Title", {"berry"}, false,
       {"plum", "pear", "fig", "apple", "berry"}},
      {"grouped, the grouping field", "", "App", "", "plum", "App", {"Zed"}, true,
       {"pear", "fig", "apple", "kiwi", "plum"}},
      {"filtered, another field", "App = 'Shell'", "", "", "apple", "Title", {"avocado"}, false,
       {"avocado", "kiwi"}},
      {"filtered, a field the filter reads", "App = 'Shell'", "", "", "apple", "App", {"Mail"},
       true, {"kiwi"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    SetView(row.filter, row.group, row.sort);
    const std::vector<std::string> before = Titles();
    const int column = row.field == std::string("Title") ? 0 : 1;
    const std::string old_value = grid_.CellText(ListedRow(row.title), column);
    const std::uint64_t order_reads = grid_.OrderReads();
    const std::uint64_t pages_read = grid_.PagesRead();
    const std::uint64_t rows_reread = grid_.RowsReread();
    EditListed(row.title, row.field, row.values);
    EXPECT_EQ(Titles(), row.titles);
    EXPECT_EQ(grid_.OrderReads() - order_reads, row.placed_again ? 1u : 0u);
    EXPECT_EQ(grid_.PagesRead() - pages_read, row.placed_again ? 1u : 0u);
    EXPECT_EQ(grid_.RowsReread() - rows_reread, row.placed_again ? 0u : 1u);
    // The grid shows the new value where it still lists the record.
    const std::string title = column == 0 ? row.values.back() : row.title;
    if (const int listed = ListedRow(title); listed >= 0) {
      EXPECT_EQ(grid_.CellText(listed, column), row.values.back());
    }
    // Back as it was, for the next case.
    SetView("", "", "");
    EditListed(title, row.field, {old_value});
    SetView(row.filter, row.group, row.sort);
    EXPECT_EQ(Titles(), before);
  }
}

TEST_F(DbGridViewRowsTest, RowsStayListedWhileARecordIsEdited) {
  const struct {
    const char* name;
    const char* sort;
    const char* field;
    std::vector<std::string> editing;  // listed titles while "fig" is being edited
  } cases[] = {
      {"dataset order, another field", "", "App", {"pear", "apple", "fig", "plum", "kiwi"}},
      {"dataset order, the shown field", "", "Title", {"pear", "apple", "figs", "plum", "kiwi"}},
      {"sorted, another field", "Title", "App", {"apple", "fig", "kiwi", "pear", "plum"}},
      {"sorted, the sort field", "Title", "Title", {"apple", "figs", "kiwi", "pear", "plum"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    SetView("", "", row.sort);
    const int fig = ListedRow("fig");
    ASSERT_GE(fig, 0);
    grid_.FocusRow(fig);
    data_set_.Edit();
    const std::string value = row.field == std::string("Title") ? "figs" : "Shell";
    data_set_.FieldByName(row.field).SetAsString(value);
    // The edited row shows its edit; the others their stored values.
    EXPECT_EQ(Titles(), row.editing);
    EXPECT_EQ(grid_.CellText(fig, 0), row.editing[static_cast<std::size_t>(fig)]);
    EXPECT_EQ(grid_.CellText(ListedRow("pear"), 1), "Mail");
    data_set_.Cancel();
    EXPECT_EQ(grid_.CellText(ListedRow("fig"), 1), "mail");
    EXPECT_NE(ListedRow("fig"), -1);
  }
}

}  // namespace
}  // namespace classlib
