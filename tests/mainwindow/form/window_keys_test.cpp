// The main window's keys and focus: Ctrl+F ends in the quick search box, or from the clip memo in
// the highlight box; the title's, memo's and clip grid's own keys; a favourite search fills the search box;
// the clip submenu enables its two group commands by what is selected and searched.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "clip_list_fixture.h"
#include "mainwindow/form/main_form.h"
#include "platform/classlib/virtual_keys.h"
#include "platform/desktop/clipboard_formats.h"

namespace testing_support {
namespace {

// The flags are Shift first and Ctrl second; the third stays off throughout these tests.
const classlib::TShiftState kCtrl{false, true, false};

// Just the first clip holds "ab" and just the second "cd", so either search leaves one clip. The
// "xx" at offset 3 is what the mouse test selects.
std::vector<ClipRow> TwoClips() {
  return {{2, "first", "ab xx ab", "Editor"}, {2, "second", "cd", "Shell"}};
}

TEST_F(ClipListTest, CtrlFFocusesTheSearchBoxOrFromTheMemoTheHighlightBox) {
  auto program = StartWithClips(TwoClips());
  mainwindow::TMainForm& main = *program->main;
  main.Show();
  RunFor(*program, 50);
  ClickRow(*program, 0);  // a clip shown: the title and the memo take keys

  // The second argument tells whether Ctrl is held; true from the window means that it took the
  // key.
  EXPECT_FALSE(main.OnKeyDown('F', false)) << "F alone is typing";
  EXPECT_TRUE(main.OnKeyDown('F', true));
  EXPECT_EQ(main.ActiveControl(), nullptr) << "the search box is focused by a posted message";
  RunFor(*program, 200);
  EXPECT_EQ(main.ActiveControl(), &main.Item_QuickSearchEdit);

  // From the memo the focus moves within the call, so no loop run is needed before the check.
  main.ClipPanel.MemoRichEdit.Enter();
  EXPECT_TRUE(main.OnKeyDown('F', true));
  EXPECT_EQ(main.ActiveControl(), &main.TBXEditItemMemoHighlight) << "at once";

  main.ClipPanel.TitleEdit.Enter();
  // A control's KeyDown answers the other way round from the window's OnKeyDown: false means the
  // key was swallowed. From the title the focus goes to the search box by a posted message, so the
  // loop has to run first.
  std::uint16_t key = 'F';
  EXPECT_FALSE(main.ClipPanel.TitleEdit.KeyDown(key, kCtrl)) << "the title swallows Ctrl+F";
  RunFor(*program, 200);
  EXPECT_EQ(main.ActiveControl(), &main.Item_QuickSearchEdit);

  main.Item_QuickSearchEdit.Exit();
  EXPECT_EQ(main.ActiveControl(), nullptr) << "leaving a control leaves none active";
}

TEST_F(ClipListTest, EnterInTheTitleGoesToTheMemoAndF3InTheMemoFindsTheNextTerm) {
  auto program = StartWithClips(TwoClips());
  mainwindow::TMainForm& main = *program->main;
  main.Show();
  RunFor(*program, 50);
  ClickRow(*program, 0);  // a clip shown: the title and the memo take keys
  main.SetOriginalMemoText("ab xx ab");
  main.SetMemoHighlightText("ab");

  std::uint16_t enter = classlib::kVkReturn;
  main.ClipPanel.TitleEdit.KeyDown(enter, {});
  EXPECT_EQ(main.ActiveControl(), &main.ClipPanel.MemoRichEdit);

  classlib::TRichMemo& memo = main.ClipPanel.MemoRichEdit;
  // The second press must go on past the first hit, so the order counts: in "ab xx ab" the term
  // starts at 0 and again at 6.
  for (int expected_start : {0, 6}) {
    std::uint16_t f3 = classlib::kVkF3;
    memo.KeyDown(f3, {});
    EXPECT_EQ(memo.SelStart(), expected_start);
    EXPECT_EQ(memo.SelLength(), 2);
  }
}

TEST_F(ClipListTest, TheClipGridsKeysMoveToTheEndsAndRunTheirCommands) {
  auto program = StartWithClips(
      {{2, "one", "1", "Editor"}, {2, "two", "2", "Editor"}, {2, "three", "3", "Editor"}});
  mainwindow::TMainForm& main = *program->main;
  main.Show();
  RunFor(*program, 50);
  classlib::TDBGrid& grid = main.tvClips;
  const classlib::TShiftState kShift{true, false, false};
  const classlib::TShiftState kCtrlShift{true, true, false};
  // Each case starts from the middle one of three rows, so a move to either end shows as 0 or 2.
  // Keys left to the grid keep row 1 here, because KeyDown reports that they pass and moves
  // nothing itself. Ctrl+Up and Ctrl+Down are swallowed but leave the focused row alone.
  const struct {
    const char* name;
    std::uint16_t key;
    classlib::TShiftState shift;
    bool swallowed;
    int focused_after;  // from row 1
  } cases[] = {
      {"Home", classlib::kVkHome, {}, true, 0},
      {"End", classlib::kVkEnd, {}, true, 2},
      {"Ctrl+Shift+Home", classlib::kVkHome, kCtrlShift, true, 0},
      {"Shift+End extends: the grid's own", classlib::kVkEnd, kShift, false, 1},
      {"Ctrl+Up", classlib::kVkUp, kCtrl, true, 1},
      {"Ctrl+Down", classlib::kVkDown, kCtrl, true, 1},
      {"Down alone: the grid's own", classlib::kVkDown, {}, false, 1},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // The click resets focus and selection, so no case depends on the one before it.
    ClickRow(*program, 1);
    std::uint16_t key = row.key;
    EXPECT_EQ(grid.KeyDown(key, row.shift), !row.swallowed);
    EXPECT_EQ(grid.FocusedRow(), row.focused_after);
    // For the keys that moved, the selection must have shrunk to the new row, and after a run of
    // the loop the memo must show that row's text, which is column 3 of the grid.
    if (row.swallowed && row.focused_after != 1) {
      EXPECT_EQ(grid.SelectedRows(), std::set<int>{row.focused_after});
      RunFor(*program, 200);
      EXPECT_EQ(main.ClipPanel.MemoRichEdit.Text(), grid.CellText(row.focused_after, 3))
          << "the row is shown as the current clip";
    }
  }

  // Insert adds a clip, taking the grid from three rows to four; the Delete below takes it back to
  // three.
  std::uint16_t insert = classlib::kVkInsert;
  EXPECT_FALSE(grid.KeyDown(insert, {}));
  RunFor(*program, 200);
  EXPECT_EQ(grid.RowCount(), 4);

  // With the confirmation off, deleting opens no message box, so the one box counted at the end
  // belongs to F2.
  program->options->CheckBoxConfirmDeleteItems.SetChecked(false);
  ClickRow(*program, 0);
  std::uint16_t del = classlib::kVkDelete;
  EXPECT_FALSE(grid.KeyDown(del, {}));
  RunFor(*program, 200);
  EXPECT_EQ(grid.RowCount(), 3);

  std::uint16_t f2 = classlib::kVkF2;
  EXPECT_FALSE(grid.KeyDown(f2, {}));
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_NE(boxes_.boxes[0].text.find("not yet implemented"), std::string::npos);
}

TEST_F(ClipListTest, AMouseSelectionInTheMemoIsCopiedWhenTheOptionAsks) {
  auto program = StartWithClips(TwoClips());
  mainwindow::TMainForm& main = *program->main;
  main.Show();
  RunFor(*program, 50);
  ClickRow(*program, 0);
  RunFor(*program, 200);
  classlib::TRichMemo& memo = main.ClipPanel.MemoRichEdit;
  // Gives the clipboard's text up to its first NUL, or all of it if there is none. "(none)" keeps
  // a missing text format apart from an empty text.
  const auto clipboard_text = [&] {
    const auto* bytes = program->platform.desktop().clipboard().Find(desktop::kCfText);
    if (bytes == nullptr) return std::string("(none)");
    const std::string text(bytes->begin(), bytes->end());
    return text.substr(0, text.find('\0'));
  };
  // Offset 3 and length 2 select "xx" in "ab xx ab". The move that follows tells the memo whether
  // the button is held, and the later MouseUp decides whether to copy.
  const auto select_with_mouse = [&](bool left_held) {
    memo.SetSelStart(3);
    memo.SetSelLength(2);
    memo.MouseMove(left_held);
  };
  // Every case that must not copy is compared with this, whatever the clipboard held at the start.
  const std::string before = clipboard_text();

  select_with_mouse(true);
  memo.MouseUp();
  EXPECT_EQ(clipboard_text(), before) << "the option is off by design";

  program->options->CheckBoxAutoSelectMemoText.SetChecked(true);
  select_with_mouse(false);
  memo.MouseUp();
  EXPECT_EQ(clipboard_text(), before) << "a move without the button held selects nothing";

  // The button was held here, so leaving has to cancel the selecting before the MouseUp arrives.
  select_with_mouse(true);
  memo.MouseLeave();
  memo.MouseUp();
  EXPECT_EQ(clipboard_text(), before) << "leaving the memo ends the selecting";

  // The same steps without the leave do copy, which shows that the cases above were stopped by
  // their own conditions.
  select_with_mouse(true);
  memo.MouseUp();
  EXPECT_EQ(clipboard_text(), "xx");
}

TEST_F(ClipListTest, AFavouriteSearchGoesIntoTheSearchBoxAndRefilters) {
  auto program = StartWithClips(TwoClips());
  mainwindow::TMainForm& main = *program->main;
  main.AddFavoriteSearch("cd");
  classlib::TComboBox& favourites = main.SearchComboBoxFaveItem;
  ASSERT_GE(favourites.Items().size(), 2u);
  ASSERT_EQ(favourites.Items()[1], "cd") << "newest first, after the empty line";
  ASSERT_TRUE(favourites.ChooseItem(1));
  EXPECT_EQ(main.Item_QuickSearchEdit.Text(), "cd");
  // The search box is filled within ChooseItem, but the list is refiltered later from the loop, so
  // it is checked after this wait.
  RunFor(*program, 450);
  EXPECT_EQ(ListedIndexes(*program), (std::vector<std::int32_t>{2}));

  // The chosen line has not changed, yet picking it again must fill the emptied box.
  main.Item_QuickSearchEdit.SetText("");
  ASSERT_TRUE(favourites.ChooseItem(1)) << "the same pick again";
  EXPECT_EQ(main.Item_QuickSearchEdit.Text(), "cd");
}

TEST_F(ClipListTest, EnterInTheSearchBoxMakesTheSearchTheFirstFavourite) {
  auto program = StartWithClips(TwoClips());
  mainwindow::TMainForm& main = *program->main;
  classlib::TComboBox& favourites = main.SearchComboBoxFaveItem;
  const std::size_t before = favourites.Items().size();
  main.Item_QuickSearchEdit.SetText("cd");
  char enter = '\r';
  EXPECT_TRUE(main.Item_QuickSearchEdit.KeyPress(enter)) << "Enter still reaches the box";
  ASSERT_EQ(favourites.Items().size(), before + 1);
  // The drop-down keeps an empty line at position 0, so the newest search is at 1; the options
  // memo has no such line and holds it in front.
  EXPECT_EQ(favourites.Items()[1], "cd");
  EXPECT_EQ(program->options->MemoFavoriteSearches.Lines().front(), "cd");

  enter = '\r';
  main.Item_QuickSearchEdit.KeyPress(enter);
  EXPECT_EQ(favourites.Items().size(), before + 1) << "already first: nothing changes";

  // Options > Accept refills the list from the memo.
  program->options->MemoFavoriteSearches.SetLines({"xy"});
  // The list is replaced, not extended: "cd" goes, and the empty line is put back before "xy".
  main.ApplyOptions();
  EXPECT_EQ(favourites.Items(), (std::vector<std::string>{"", "xy"}));
}

TEST_F(ClipListTest, TheHighlightBoxClearsOnEscapeAndHandsTabOrEnterToTheMemo) {
  auto program = StartWithClips(TwoClips());
  mainwindow::TMainForm& main = *program->main;
  main.Show();
  RunFor(*program, 50);
  ClickRow(*program, 0);
  classlib::TEdit& box = main.TBXEditItemMemoHighlight;
  // Both keys hand the focus to the memo and leave the highlight text in place; Escape below does
  // the reverse, clearing the text and keeping the focus.
  for (const char typed : {'\t', '\r'}) {
    SCOPED_TRACE(static_cast<int>(typed));
    main.SetMemoHighlightText("ab");
    box.Enter();
    char key = typed;
    EXPECT_FALSE(box.KeyPress(key)) << "swallowed";
    EXPECT_EQ(main.ActiveControl(), &main.ClipPanel.MemoRichEdit);
    EXPECT_EQ(box.Text(), "ab");
  }

  box.Enter();
  // Counted beforehand, so that beeps from the start or from the keys above do not matter.
  const auto beeps = program->platform.Count("beep");
  char escape = '\x1b';
  EXPECT_FALSE(box.KeyPress(escape));
  EXPECT_EQ(box.Text(), "");
  EXPECT_EQ(program->platform.Count("beep"), beeps + 1);
  EXPECT_EQ(main.ActiveControl(), &box) << "the focus stays in the box";
}

TEST_F(ClipListTest, TheClipSubmenuEnablesItsGroupCommandsBySelectionAndSearch) {
  auto program = StartWithClips(TwoClips());
  mainwindow::TMainForm& main = *program->main;
  classlib::TMenuItem* submenu = main.MainMenuToolbar.Find("TBXSubmenuItemEditClip");
  ASSERT_NE(submenu, nullptr);
  EXPECT_EQ(submenu->Caption(), "&Edit");
  classlib::TMenuItem& move_selected = *submenu->Find("TBXItemCreateGroupMoveSelectedClips");
  classlib::TMenuItem& from_search = *submenu->Find("TBXItemCreateGroupMoveSearchedClips");

  // Neither command has anything to work on now: no row is selected and no search is entered.
  main.tvClips.ClearSelection();
  // The commands are enabled or disabled as the submenu opens, so it has to be opened again after
  // each change of selection or search.
  submenu->Popup();
  EXPECT_FALSE(move_selected.Enabled);
  EXPECT_FALSE(from_search.Enabled);

  ClickRow(*program, 0);
  main.Item_QuickSearchEdit.SetText("ab");
  RunFor(*program, 450);
  // Clicked again after the refilter, so that the selection is a row of the filtered list.
  ClickRow(*program, 0);
  submenu->Popup();
  EXPECT_TRUE(move_selected.Enabled);
  EXPECT_TRUE(from_search.Enabled);
}

}  // namespace
}  // namespace testing_support
