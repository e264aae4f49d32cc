// The grid model's own filter and group rows: the filter narrows the rows and the focus, an
// unreadable one narrows nothing, the column lists offer the field's values, and a grouped grid
// shows a header row per value whose rows fold away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_data_set.h"
#include "platform/classlib/data_source.h"
#include "platform/classlib/db_grid.h"
#include "platform/classlib/field.h"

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

  void SetView(const std::string& filter, const std::string& group) {
    TGridViewSettings settings = grid_.ViewSettings();
    settings.Filter = filter;
    settings.GroupField = group;
    grid_.SetViewSettings(settings);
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

}  // namespace
}  // namespace classlib
