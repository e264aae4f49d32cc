// The text forms of the view preset companions: round trips, exact bytes, damaged files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainwindow/layouts/view_layout.h"
#include "support/mutated_inputs.h"
#include "view_layout_fuzz.h"

namespace mainwindow {
namespace {

// These tests hold the text writers and parsers of the dock layout, the grid layout and the group
// node lines against each other and against exact bytes. SampleDock and SampleGrid supply values
// that strain the format, such as tabs, backslashes and line ends inside a name or filter. Their
// texts also serve as seeds for the mutation test at the end.
DockLayout SampleDock() {
  return {{{"DockGroupTree", 0, true, 180}, {"Dock\tOdd\\Name\r\n", 2, false, 33}}};
}

GridLayout SampleGrid() {
  GridLayout grid;
  grid.Columns = {{"Title", true, 120}, {"ClipText", false, 0}};
  grid.View.SortField = "CreationDateTime";
  grid.View.SortDescending = true;
  grid.View.GroupField = "Application";
  grid.View.GroupByBox = true;
  grid.View.ColumnFiltering = true;
  grid.View.Filter = "Title LIKE '%a\tb%'\r\nAND Index > 3";
  grid.View.FooterSummary = true;
  return grid;
}

TEST(ViewLayoutTest, DockLayoutIsItsTagAndOneLinePerPanel) {
  // Tabs separate the fields and line ends separate the panels, so both are escaped inside a name,
  // and a backslash is doubled to keep the escapes unambiguous. The numbers after the name are the
  // side, the visible flag as 0 or 1, and the size.
  EXPECT_EQ(DockLayoutText(SampleDock()),
            "QVN-DOCK-LAYOUT 1\r\n"
            "panel\tDockGroupTree\t0\t1\t180\r\n"
            "panel\tDock\\tOdd\\\\Name\\r\\n\t2\t0\t33\r\n");
  EXPECT_EQ(ParseDockLayout(DockLayoutText(SampleDock())), SampleDock());
}

TEST(ViewLayoutTest, GridLayoutRoundTrips) {
  const std::string text = GridLayoutText(SampleGrid());
  EXPECT_EQ(text.rfind("QVN-GRID-LAYOUT 1\r\ncolumn\tTitle\t1\t120\r\n", 0), 0u);
  EXPECT_EQ(ParseGridLayout(text), SampleGrid());
  EXPECT_EQ(ParseGridLayout(GridLayoutText(GridLayout{})), GridLayout{});
}

TEST(ViewLayoutTest, AnotherTagOrVersionGivesNothing) {
  std::string text = DockLayoutText(SampleDock());
  // The first " 1" in the text is the version in the tag line, so this changes nothing but the
  // version.
  text.replace(text.find(" 1"), 2, " 2");
  EXPECT_TRUE(ParseDockLayout(text).Panels.empty());
  EXPECT_TRUE(ParseGridLayout(DockLayoutText(SampleDock())).Columns.empty());
  EXPECT_TRUE(ParseDockLayout("").Panels.empty());
}

TEST(ViewLayoutTest, DamagedLinesAreSkippedAndTheRestLoads) {
  const std::string text =
      "QVN-DOCK-LAYOUT 1\r\n"
      "panel\tA\t0\t1\t10\r\n"
      "panel\tB\t9\t1\t10\r\n"      // no such side
      "panel\tC\t0\tyes\t10\r\n"    // not a flag
      "panel\tD\t0\t1\t99999999999\r\n"  // past the integer range
      "panel\t\t0\t1\t10\r\n"       // no name
      "garbage\r\n"
      "panel\tE\t3\t0\t5";          // last line without its end
  const DockLayout layout = ParseDockLayout(text);
  // Of the seven lines after the tag only A and E survive. A number past the range drops its whole
  // line and is not clamped.
  ASSERT_EQ(layout.Panels.size(), 2u);
  EXPECT_EQ(layout.Panels[0].Name, "A");
  EXPECT_EQ(layout.Panels[1], (DockPanelState{"E", 3, false, 5}));
}

TEST(ViewLayoutTest, GroupNodeLinesKeepTheirForms) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"plain", "*5\r\n*17\r\n2\r\n9\r\n", {"*5", "*17", "2", "9"}},
      {"bare stars", "*\r\n*\r\n", {"*", "*"}},
      {"bad first lines", "x\r\n*1a\r\n4\r\n", {"*", "*", "4"}},
      {"bad tree line", "*1\r\n*2\r\nDROP\r\n7", {"*1", "*2", "7"}},
      {"lf only", "*1\n*2\n3\n", {"*1", "*2", "3"}},
      {"empty", "", {}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ParseGroupNodeLines(row.text), row.lines);
  }
  EXPECT_EQ(GroupNodeLinesText({"*5", "*", "3"}), "*5\r\n*\r\n3\r\n");
}

TEST(ViewLayoutTest, DamagedFilesNeverBreakTheReaders) {
  using testing::FuzzViewLayoutOnce;
  using testing::LayoutFileKind;
  const auto bytes = [](const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  // The seeds are well-formed texts, so the mutated inputs start out from something the parsers
  // accept.
  const struct {
    LayoutFileKind kind;
    std::vector<std::vector<std::uint8_t>> seeds;
  } kinds[] = {
      {LayoutFileKind::kDock, {bytes(DockLayoutText(SampleDock()))}},
      {LayoutFileKind::kGrid, {bytes(GridLayoutText(SampleGrid()))}},
      {LayoutFileKind::kGroupNodes, {bytes("*5\r\n*17\r\n2\r\n9\r\n"), bytes("*\r\n*\r\n")}},
  };
  for (const auto& kind : kinds) {
    // The result must be -1, which means that no mutation failed; the trace of another value tells
    // which one did.
    EXPECT_EQ(testing_support::FirstFailingMutation(
                  kind.seeds, 400, 46, [&](const std::uint8_t* data, std::size_t size) {
                    return FuzzViewLayoutOnce(kind.kind, data, size);
                  }),
              -1);
  }
}

}  // namespace
}  // namespace mainwindow
