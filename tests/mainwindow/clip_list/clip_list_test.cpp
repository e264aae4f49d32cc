// The clip list: the filter the main window applies for the search box and the current group,
// the fallback of a broken virtual group, the filter timer's restart rule on the virtual clock,
// focus and selection after a refilter, row colours, and the grid model over the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "clip_list_fixture.h"
#include "mainwindow/clip_list/quick_search_filter.h"

namespace testing_support {
namespace {

// Builds the SQL that one search term is expected to give; the tests below compare it with the
// main window's filter. They set a group and a search text, then either refilter at once through
// UpdateFilteredView or let the filter timer fire on the virtual clock, and read the listed clips,
// the focus, the selection and the status bar. Clip indexes start at 1 in the order the clips are
// given, while grid rows start at 0, so row 1 shows clip 2 in an unfiltered list. Later tests look
// at the grid's own reading, through its counters for pages, order reads and row generations.
std::string Term(const std::string& q) {
  return "(Lower(ClipText) LIKE " + q + " OR Lower(Title) LIKE " + q +
         " OR Lower(Application) LIKE " + q + " OR Lower(Description) LIKE " + q +
         " OR Lower(UserKeywords) LIKE " + q + ")";
}

// Clips 1..6: two in group 12, two in group 3, one in 12 with "cd", one elsewhere.
std::vector<ClipRow> SmallSet() {
  // "AB" in capitals, "ab" together with "cd", and an application name with a quote are there for
  // the search cases: lower-casing, negation and SQL quoting.
  return {{12, "first", "xx AB yy", "Editor"}, {12, "second", "nothing here", "Shell"},
          {3, "third", "ab in three", "Editor"}, {3, "fourth", "cd only", "Mail"},
          {12, "fifth", "ab and cd", "Editor"}, {5, "sixth", "ab elsewhere", "it's app"}};
}

TEST_F(ClipListTest, FilterTextJoinsTheSearchAndTheGroupCondition) {
  auto program = StartWithClips(SmallSet());
  mainwindow::TMainForm& main = *program->main;
  const struct {
    const char* name;
    std::string search;
    // The same text serves for both, so the filter and its fallback have to come out equal in each
    // case.
    std::string group;  // the condition and the membership alike
    std::string filter;
    std::vector<std::int32_t> listed;
  } cases[] = {
      {"a term in a plain group", "ab", "(ParentId = 12)",
       Term("'%ab%'") + " AND (ParentId = 12)", {1, 5}},
      {"the group alone", "", "(ParentId = 12)", "(ParentId = 12)", {1, 2, 5}},
      {"a group with its child groups", "", "((ParentId = 12 OR ParentID = 3))",
       "((ParentId = 12 OR ParentID = 3))", {1, 2, 3, 4, 5}},
      {"a term and a negated term", "ab -cd", "",
       Term("'%ab%'") + " AND NOT " + Term("'%cd%'"), {1, 3, 6}},
      {"upper case finds the same rows", "AB", "", Term("'%ab%'"), {1, 3, 5, 6}},
      {"a quote in a term", "it's", "", Term("'%it''s%'"), {6}},
      {"no search and no group", "", "", "", {1, 2, 3, 4, 5, 6}},
  };
  // In the first case "ab" is found in clips 1, 3, 5 and 6, clip 1 through its lower-cased "AB";
  // group 12 leaves 1 and 5. In the quote case the apostrophe is doubled inside the SQL string,
  // and only clip 6 has it, in its application.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    SetGroup(*program, row.group, row.group);
    main.Item_QuickSearchEdit.SetText(row.search);
    EXPECT_TRUE(main.UpdateFilteredView(false));
    EXPECT_EQ(main.GetFilterSql(), row.filter);
    EXPECT_EQ(main.GetFallbackFilterSql(), row.filter);
    EXPECT_EQ(ListedIndexes(*program), row.listed);
  }
}

TEST_F(ClipListTest, VirtualGroupAddsItsOwnCondition) {
  auto program = StartWithClips(SmallSet());
  mainwindow::TMainForm& main = *program->main;
  // The search finds clips 1, 3, 5 and 6. Clip 3 passes as a member of group 3, clips 1 and 5
  // through their application "Editor", and clip 6 passes neither part.
  const std::string condition = "( ((ParentId = 3)) OR (Application = 'Editor') )";
  SetGroup(*program, condition, "(ParentId = 3)", true);
  main.Item_QuickSearchEdit.SetText("ab");
  EXPECT_TRUE(main.UpdateFilteredView(false));
  EXPECT_EQ(main.GetFilterSql(), Term("'%ab%'") + " AND " + condition);
  // The fallback keeps the search term but has only the membership in place of the virtual
  // condition.
  EXPECT_EQ(main.GetFallbackFilterSql(), Term("'%ab%'") + " AND (ParentId = 3)");
  EXPECT_EQ(ListedIndexes(*program), (std::vector<std::int32_t>{1, 3, 5}));
}

TEST_F(ClipListTest, BrokenVirtualGroupFallsBackToMembershipAndReportsX19) {
  auto program = StartWithClips(SmallSet());
  mainwindow::TMainForm& main = *program->main;
  SetGroup(*program, "( ((ParentId = 3)) OR (NoSuchField = 1) )", "(ParentId = 3)", true);
  // False reports that the wanted filter failed, yet the list is not left empty: it shows clips 3
  // and 4, the members of the group.
  EXPECT_FALSE(main.UpdateFilteredView(false));
  EXPECT_EQ(ListedIndexes(*program), (std::vector<std::int32_t>{3, 4}));
  const std::string status = main.StatusBar.Panel(0).Text;
  // Searching backwards from position 0 can match only at the start of the text, so this tests the
  // prefix.
  EXPECT_EQ(status.rfind("Error X19: ", 0), 0u) << status;
  EXPECT_NE(status.find("NoSuchField"), std::string::npos) << status;
  const std::string hint = " [Hint: check virtual group sql]";
  // The sizes are unsigned: with a shorter status the subtraction below would wrap round, and
  // substr would throw.
  ASSERT_GE(status.size(), hint.size());
  EXPECT_EQ(status.substr(status.size() - hint.size()), hint);
  EXPECT_TRUE(program->Traced("beep"));
  EXPECT_TRUE(boxes_.boxes.empty()) << "quiet: no box";

  // Without a condition of its own the group gives no hint.
  SetGroup(*program, "(NoSuchField = 1)", "(NoSuchField = 1)", true);
  EXPECT_FALSE(main.UpdateFilteredView(false));
  EXPECT_EQ(main.StatusBar.Panel(0).Text.find("[Hint"), std::string::npos);
}

// Keys come every 100 ms, each with the same 400 ms delay, and must not push back a countdown that
// is already running. In 1.8 s it fires four times, and the keys after the fourth leave a fifth
// refilter waiting.
TEST_F(ClipListTest, SteadyTypingRefiltersAboutEvery400Ms) {
  auto program = StartWithClips(SmallSet());
  mainwindow::TMainForm& main = *program->main;
  const std::uint32_t before = main.FilterUpdateCount();
  std::string typed;
  std::vector<std::string> refiltered_with;
  for (int key = 0; key < 18; ++key) {
    typed += static_cast<char>('a' + key % 3);
    main.Item_QuickSearchEdit.SetText(typed);
    // Read after the text is set, so a change seen below comes from the clock's 100 ms and not
    // from the setter.
    const std::uint32_t runs = main.FilterUpdateCount();
    RunFor(*program, 100);
    if (main.FilterUpdateCount() != runs) {
      refiltered_with.push_back(main.GetQuickFilterText());
      // Each refilter uses the text the box holds when the timer fires.
      EXPECT_EQ(main.GetQuickFilterText(), typed);
    }
  }
  // 1.8 s of typing: one refilter per 400 ms, not one per key and not one at the end only.
  EXPECT_EQ(refiltered_with.size(), 4u);
  EXPECT_TRUE(main.IsFilterUpdatePending());
  RunFor(*program, 400);
  EXPECT_FALSE(main.IsFilterUpdatePending());
  EXPECT_EQ(main.FilterUpdateCount() - before, 5u) << "the last key is followed by a refilter";
}

// The new countdown starts at the request: 200 ms plus 100 ms makes 300 ms in all, where the first
// one would have ended at 400. Nothing has run at 290 ms, one refilter at 310 ms, and the old
// countdown adds none later.
TEST_F(ClipListTest, ARequestWithAnotherDelayRestartsTheCountdown) {
  auto program = StartWithClips(SmallSet());
  mainwindow::TMainForm& main = *program->main;
  const std::uint32_t before = main.FilterUpdateCount();
  main.Item_QuickSearchEdit.SetText("ab");  // 400 ms
  RunFor(*program, 200);
  main.RequestFilterUpdate(100, false);  // a group change
  RunFor(*program, 90);
  EXPECT_EQ(main.FilterUpdateCount(), before);
  RunFor(*program, 20);
  EXPECT_EQ(main.FilterUpdateCount(), before + 1);
  RunFor(*program, 500);
  EXPECT_EQ(main.FilterUpdateCount(), before + 1) << "one request, one refilter";
}

TEST_F(ClipListTest, ClearingTheBoxRefiltersAfter100MsWhenEmptyElse400Ms) {
  auto program = StartWithClips(SmallSet());
  mainwindow::TMainForm& main = *program->main;
  std::uint32_t before = main.FilterUpdateCount();
  // The box is already empty, so the short delay applies: nothing at 90 ms, one refilter at 110
  // ms.
  main.ItemFilterClearClick();
  RunFor(*program, 90);
  EXPECT_EQ(main.FilterUpdateCount(), before);
  RunFor(*program, 20);
  EXPECT_EQ(main.FilterUpdateCount(), before + 1);

  main.Item_QuickSearchEdit.SetText("ab");
  // Lets the refilter for "ab" run first, so that it is not counted as the one that follows the
  // clearing.
  RunFor(*program, 500);
  before = main.FilterUpdateCount();
  main.ItemFilterClearClick();
  RunFor(*program, 390);
  EXPECT_EQ(main.FilterUpdateCount(), before);
  RunFor(*program, 20);
  EXPECT_EQ(main.FilterUpdateCount(), before + 1);
  // The list holds all six clips again, so the refilter ran with the emptied text.
  EXPECT_EQ(ListedIndexes(*program).size(), 6u);
}

TEST_F(ClipListTest, TypingKeepsTheFocusedClipOrItsRowPosition) {
  std::vector<ClipRow> rows;
  // Clips 1 to 3 match "ab", and 4 to 10 do not.
  for (int i = 1; i <= 10; ++i) rows.push_back({2, "clip " + std::to_string(i), i <= 3 ? "ab" : "cd", ""});
  auto program = StartWithClips(rows);
  mainwindow::TMainForm& main = *program->main;
  ASSERT_TRUE(main.UpdateFilteredView(false));

  // The focused clip 2 is still listed: it keeps the focus.
  ClickRow(*program, 1);
  main.Item_QuickSearchEdit.SetText("ab");
  // 450 ms is past the search box's 400 ms delay, so the refilter has run.
  RunFor(*program, 450);
  EXPECT_EQ(ListedIndexes(*program), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(FocusedIndex(*program), 2);
  EXPECT_TRUE(main.tvClips.IsSelected(1));
  EXPECT_EQ(main.GetCurrentClipIndex(), 2);

  // Clip 9 at row 8 is filtered out: the focus goes to the remembered row, or the last one.
  main.Item_QuickSearchEdit.SetText("");
  // Clearing the search brings all ten clips back, which makes row 8 clip 9 for the click below.
  RunFor(*program, 450);
  ClickRow(*program, 8);
  main.Item_QuickSearchEdit.SetText("ab");
  RunFor(*program, 450);
  // Only three rows are left, so the remembered row 8 does not exist and the last row, clip 3,
  // takes the focus.
  EXPECT_EQ(FocusedIndex(*program), 3);
  EXPECT_EQ(main.tvClips.SelectedRowCount(), 1);
  EXPECT_EQ(main.GetRememberedGridRow(), -1) << "forgotten after the refilter";
}

TEST_F(ClipListTest, GroupChangeFocusesTheLastRowAndClearsTheSelectionOnce) {
  auto program = StartWithClips(SmallSet());
  mainwindow::TMainForm& main = *program->main;
  ASSERT_TRUE(main.UpdateFilteredView(false));
  ClickRow(*program, 1);  // clip 2, group 12

  // The new group does not list clip 2.
  SetGroup(*program, "(ParentId = 3)", "(ParentId = 3)");
  // The order matters: the request to clear the selection and the forgotten row must be in place
  // before the refilter they are meant for.
  main.SetClearSelectionAfterFilter(true);
  main.ForgetFocusedGridRow();
  main.RequestFilterUpdate(100, false);
  RunFor(*program, 150);
  EXPECT_EQ(ListedIndexes(*program), (std::vector<std::int32_t>{3, 4}));
  EXPECT_EQ(FocusedIndex(*program), 4) << "the last row";
  // The focus is on clip 4, but nothing is selected: focus and selection are handled apart here.
  EXPECT_EQ(main.tvClips.SelectedRowCount(), 0);

  // A group that lists the first selected clip focuses it.
  ClickRow(*program, 0);  // clip 3
  SetGroup(*program, "", "");
  // Asked without setting the clear flag again. Clip 3 moves from row 0 to row 2 in the full list,
  // so the focus follows the clip and not the row number.
  main.RequestFilterUpdate(100, false);
  RunFor(*program, 150);
  EXPECT_EQ(FocusedIndex(*program), 3);
}

// A key reports the view's new selection before its new cursor (Qt's order): the clip under the
// cursor is still the one the panel shows and the one a double-click copies.
TEST_F(ClipListTest, TheClipUnderAMovedCursorIsTheCurrentOne) {
  auto program = StartWithClips(SmallSet());
  mainwindow::TMainForm& main = *program->main;
  ASSERT_TRUE(main.UpdateFilteredView(false));
  ClickRow(*program, 0);
  ASSERT_EQ(main.GetCurrentClipIndex(), ListedIndexes(*program)[0]);
  classlib::TDBGrid& grid = main.tvClips;
  // Selection and cursor are moved one after the other, selection first, to give the order
  // described above; a click on the row would not show it.
  grid.SetSelection({1});
  grid.FocusRowByUser(1);
  const std::int32_t second = ListedIndexes(*program)[1];
  EXPECT_EQ(main.GetCurrentClipIndex(), second);
  EXPECT_EQ(main.ClipPanel.MemoRichEdit.Text(), SmallSet()[1].text);
  main.tvClipsDblClick();
  const auto* copied = program->platform.desktop().clipboard().Find(desktop::kCfText);
  ASSERT_NE(copied, nullptr);
  // Going through c_str() ends the clipboard text at its first NUL, so whatever follows the text
  // is left out of the comparison.
  EXPECT_EQ(std::string(copied->begin(), copied->end()).c_str(), SmallSet()[1].text);
}

TEST_F(ClipListTest, AnEmptyResultClearsTheSelectionAndTheClipPanel) {
  auto program = StartWithClips(SmallSet());
  mainwindow::TMainForm& main = *program->main;
  ASSERT_TRUE(main.UpdateFilteredView(false));
  ClickRow(*program, 0);
  // No clip contains "zzz", so the clip shown until now has no row to go to, and the panel must
  // not keep its text.
  main.Item_QuickSearchEdit.SetText("zzz");
  RunFor(*program, 450);
  EXPECT_EQ(main.tvClips.RowCount(), 0);
  EXPECT_EQ(main.tvClips.SelectedRowCount(), 0);
  EXPECT_EQ(main.GetCurrentClipIndex(), 0) << "the empty clip panel shows no clip";
  EXPECT_EQ(main.ClipPanel.MemoRichEdit.Text(), "");
}

TEST_F(ClipListTest, RowsAreColouredByTheirOwnerGroup) {
  // Group 12 will be the current one: the first clip is its own, the second belongs to another
  // group and is coloured as a child, and the third row gets no owner at all.
  auto program = StartWithClips({{12, "own", "a", ""}, {13, "child", "b", ""}});
  mainwindow::TMainForm& main = *program->main;
  dbc::TLEDRATable& table = Table(*program);
  table.Append();
  // A new row takes the current group as its owner; this one is to have none.
  table.FieldByName("ParentId").Clear();
  table.FieldByName("Title").SetAsString("no parent");
  for (const char* date : {"CreationDateTime", "ModificationDateTime", "ViewDateTime",
                           "MarkDateTime", "DueDateTime"}) {
    table.FieldByName(date).SetAsDateTime(46368.5);
  }
  table.Post();
  main.CurrentGroupId = 12;
  ASSERT_TRUE(main.UpdateFilteredView(false));
  classlib::TDBGrid& grid = main.tvClips;
  EXPECT_EQ(grid.ContentStyle(0), main.cxStyleDefault);
  EXPECT_EQ(grid.ContentStyle(1), main.cxStyleChild);
  EXPECT_EQ(grid.ContentStyle(2), classlib::TGridContentStyle{}) << "no owner: unset";
  // Nothing is refiltered between these checks, so the style has to follow the flags at the next
  // read.
  Store(*program).CurrentGroupIsVirtual = true;
  EXPECT_EQ(grid.ContentStyle(1), main.cxStyleVirtual);
  // The virtual flag is still set, so the switch for colouring goes before it.
  main.ColorRowsByOwner = false;
  EXPECT_EQ(grid.ContentStyle(1), classlib::TGridContentStyle{});
}

TEST_F(ClipListTest, StatusBarCountsRowsAndSelection) {
  auto program = StartWithClips(SmallSet());
  mainwindow::TMainForm& main = *program->main;
  SetGroup(*program, "(ParentId = 12)", "(ParentId = 12)");
  ASSERT_TRUE(main.UpdateFilteredView(false));
  // Starts from no selection, so the count below is that of the two rows selected here.
  main.tvClips.ClearSelection();
  main.UpdateStatusBar();
  EXPECT_NE(main.StatusBar.Panel(0).Text.find("  |  3 rows"), std::string::npos)
      << main.StatusBar.Panel(0).Text;
  main.tvClips.SelectRow(0, true);
  main.tvClips.SelectRow(2, true);
  // UpdateStatusBar is not called again: selecting the rows has to bring the bar up to date by
  // itself.
  EXPECT_NE(main.StatusBar.Panel(0).Text.find("  |  3 rows  |  2 selected"), std::string::npos)
      << main.StatusBar.Panel(0).Text;
}

TEST_F(ClipListTest, AClipMovedToTheTopKeepsTheRowCountInTheStatusBar) {
  auto program = StartWithClips(SmallSet());
  mainwindow::TMainForm& main = *program->main;
  ASSERT_TRUE(main.UpdateFilteredView(false));
  ClickRow(*program, 2);
  ASSERT_NE(main.StatusBar.Panel(0).Text.find("  |  6 rows"), std::string::npos)
      << main.StatusBar.Panel(0).Text;
  // Clip 3, the one just clicked, moves to the top. The row must be neither lost nor counted
  // twice, in the grid and in the bar.
  main.UpdateDateOfClipOnPaste(3);
  EXPECT_EQ(main.tvClips.RowCount(), 6);
  EXPECT_NE(main.StatusBar.Panel(0).Text.find("  |  6 rows"), std::string::npos)
      << main.StatusBar.Panel(0).Text;
}

TEST_F(ClipListTest, AnEditInASortedGridReadsItsRowAloneUnlessTheSortFieldChanges) {
  auto program = StartWithClips(SmallSet());
  mainwindow::TMainForm& main = *program->main;
  classlib::TDBGrid& grid = main.tvClips;
  ASSERT_TRUE(main.UpdateFilteredView(false));
  // Takes the current settings and changes one field, so the rest of the view stays as it was.
  classlib::TGridViewSettings settings = grid.ViewSettings();
  settings.SortField = "Title";
  grid.SetViewSettings(settings);
  const auto titles = [&] {
    std::vector<std::string> listed;
    for (int row = 0; row < grid.RowCount(); ++row) listed.push_back(grid.CellText(row, 2));
    return listed;
  };
  // The edits below address "first" by its place, row 1, so the test stops if the sorted order is
  // not this one.
  ASSERT_EQ(titles(), (std::vector<std::string>{"fifth", "first", "fourth", "second", "sixth",
                                                "third"}));
  const auto edit_focused = [&](int row, const char* field, const char* value) {
    // Focusing a grid row makes it the table's current record, which is the one Edit then changes.
    grid.FocusRow(row);
    dbc::TLEDRATable& table = Table(*program);
    table.Edit();
    table.FieldByName(field).SetAsString(value);
    table.Post();
  };
  const std::uint64_t order_reads = grid.OrderReads();
  // The text is not the sort field, so the row keeps its place and is read again by itself,
  // without a new read of the order.
  edit_focused(1, "ClipText", "new text of the first");
  EXPECT_EQ(titles()[1], "first");
  EXPECT_EQ(grid.OrderReads(), order_reads) << "the order stands";
  EXPECT_GE(grid.RowsReread(), 1u);
  // The title is the sort field: "zero" sorts after "third", so the row goes from the second place
  // to the last, at the cost of one order read.
  edit_focused(1, "Title", "zero");
  EXPECT_EQ(titles(), (std::vector<std::string>{"fifth", "fourth", "second", "sixth", "third",
                                                "zero"}));
  EXPECT_EQ(grid.OrderReads(), order_reads + 1);
}

TEST_F(ClipListTest, GridReadsOnlyThePagesShownAndTakesANewClipWithoutReopening) {
  std::vector<ClipRow> rows;
  for (int i = 1; i <= 300; ++i) rows.push_back({2, "clip " + std::to_string(i), "text", ""});
  auto program = StartWithClips(rows);
  mainwindow::TMainForm& main = *program->main;
  classlib::TDBGrid& grid = main.tvClips;
  ASSERT_TRUE(main.UpdateFilteredView(false));
  // Taken before RowCount, so the single page counted below covers that call as well as both
  // cells.
  const std::uint64_t read_before = grid.PagesRead();
  EXPECT_EQ(grid.RowCount(), 300);
  EXPECT_EQ(grid.CellText(250, 2), "clip 251");
  EXPECT_EQ(grid.CellText(251, 2), "clip 252");
  EXPECT_EQ(grid.PagesRead() - read_before, 1u) << "one page for rows of one page";

  // Reading rows does not move the current record.
  grid.FocusRow(10);
  // Row 120 is far from the focused row 10. Fetching it must leave the table on clip 11, or an
  // edit would go to the wrong record.
  EXPECT_EQ(grid.CellText(120, 2), "clip 121");
  EXPECT_EQ(grid.FocusedRow(), 10);
  EXPECT_EQ(Table(*program).FieldByName("Index").AsInteger(), 11);

  // A new clip: the open table lists it at once.
  AddClip(*program, {2, "newest", "new text", ""});
  EXPECT_TRUE(Table(*program).Active());
  // The new clip comes last, at row 300, and the table is still open.
  EXPECT_EQ(grid.RowCount(), 301);
  EXPECT_EQ(grid.CellText(300, 2), "newest");
}

TEST_F(ClipListTest, EscapeInTheSearchBoxEmptiesItAndRefilters) {
  auto program = StartWithClips(SmallSet());
  mainwindow::TMainForm& main = *program->main;
  main.Item_QuickSearchEdit.SetText("cd");
  RunFor(*program, 450);
  // "cd" is in the texts of clips 4 and 5, and the same word is passed on to the memo's highlight
  // box.
  EXPECT_EQ(ListedIndexes(*program), (std::vector<std::int32_t>{4, 5}));
  EXPECT_EQ(main.TBXEditItemMemoHighlight.Text(), "cd");

  const auto beeps = program->platform.Count("beep");
  char key = '\x1b';
  EXPECT_FALSE(main.Item_QuickSearchEdit.KeyPress(key)) << "swallowed";
  EXPECT_EQ(program->platform.Count("beep"), beeps + 1);
  EXPECT_EQ(main.Item_QuickSearchEdit.Text(), "");
  // The filter text and the highlight are empty at once, while the list waits for the timer and is
  // checked after 450 ms.
  EXPECT_EQ(main.GetQuickFilterText(), "");
  EXPECT_EQ(main.TBXEditItemMemoHighlight.Text(), "");
  RunFor(*program, 450);
  EXPECT_EQ(ListedIndexes(*program).size(), 6u);

  char tab = '\t';
  // Tab is swallowed like Escape; an ordinary letter is let through.
  EXPECT_FALSE(main.Item_QuickSearchEdit.KeyPress(tab));
  char letter = 'a';
  EXPECT_TRUE(main.Item_QuickSearchEdit.KeyPress(letter));
}

TEST_F(ClipListTest, AGridRefreshAskedWhileHiddenRunsAtTheNextShow) {
  auto program = StartWithClips(SmallSet());
  mainwindow::TMainForm& main = *program->main;
  main.Hide();
  const std::uint64_t generation = main.tvClips.RowsGeneration();
  main.RequestGridRefresh();
  // The request must not touch the rows while the window is hidden, but it has to be remembered
  // until Show.
  EXPECT_EQ(main.tvClips.RowsGeneration(), generation);
  main.Show();
  EXPECT_GT(main.tvClips.RowsGeneration(), generation);
  const std::uint64_t shown = main.tvClips.RowsGeneration();
  main.RequestGridRefresh();
  EXPECT_GT(main.tvClips.RowsGeneration(), shown) << "at once while shown";
}

// Typing that narrows the search tests only the rows listed before; each step lists what a
// full refilter lists, with a clip captured between two steps and a switch between groups.
TEST_F(ClipListTest, ANarrowedSearchListsWhatAFullRefilterLists) {
  std::vector<ClipRow> rows = SmallSet();
  auto program = StartWithClips(rows);
  mainwindow::TMainForm& main = *program->main;
  // Works out the expected list without SQL or the grid. It captures the rows by reference, so a
  // clip added by a later step is counted too.
  const auto listed_by_full_refilter = [&rows](const std::string& search, int parent) {
    std::vector<std::int32_t> indexes;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const ClipRow& row = rows[i];
      bool passes = parent == 0 || row.parent == parent;
      for (const mainwindow::QuickSearchTerm& term : mainwindow::ParseQuickSearchTerms(search)) {
        bool found = false;
        for (std::string field : {row.title, row.text, row.application}) {
          std::transform(field.begin(), field.end(), field.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
          found = found || field.find(term.text) != std::string::npos;
        }
        // A plain term must be found and a negated one must not: the comparison covers both, and
        // one failing term rules the row out.
        passes = passes && found != term.negated;
      }
      // The clip index is the position in the list plus one.
      if (passes) indexes.push_back(static_cast<std::int32_t>(i) + 1);
    }
    return indexes;
  };
  // The order of the steps is the point, since each starts from the list the last one left. In
  // group 3 "ab -c" leaves clip 3, "a" must bring back clip 4 through "Mail", and "ab -zz" narrows
  // to clip 3 again.
  const struct {
    const char* name;
    std::string search;
    int parent;  // 0: no group condition
    bool capture_first;
  } steps[] = {
      {"one letter", "a", 0, false},
      {"a longer term", "ab", 0, false},
      {"a negated term", "ab -cd", 0, false},
      {"a shorter negated term after a capture", "ab -c", 0, true},
      {"a group", "ab -c", 12, false},
      {"another group", "ab -c", 3, false},
      {"a wider search", "a", 3, false},
      {"a narrower one again", "ab -zz", 3, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.capture_first) {
      // The clip goes into the model and the table together, as index 7 in both. It has "ab" in
      // its text, but the "c" in its title rules it out for "-c".
      rows.push_back({12, "captured", "abz new", "Editor"});
      AddClip(*program, rows.back());
    }
    const std::string group =
        step.parent == 0 ? "" : "(ParentId = " + std::to_string(step.parent) + ")";
    SetGroup(*program, group, group);
    main.Item_QuickSearchEdit.SetText(step.search);
    ASSERT_TRUE(main.UpdateFilteredView(false));
    EXPECT_EQ(ListedIndexes(*program), listed_by_full_refilter(step.search, step.parent));
  }
}

}  // namespace
}  // namespace testing_support
