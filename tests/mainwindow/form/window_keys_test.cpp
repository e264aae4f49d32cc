// The main window's keys and focus: Ctrl+F ends in the quick search box, or from the clip memo in
// the highlight box; the title's and memo's own keys; a favourite search fills the search box;
// the clip submenu enables its two group commands by what is selected and searched.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "clip_list_fixture.h"
#include "mainwindow/form/main_form.h"

namespace testing_support {
namespace {

constexpr std::uint16_t kVkEnter = 0x0D;
constexpr std::uint16_t kVkF3 = 0x72;
const classlib::TShiftState kCtrl{false, true, false};

std::vector<ClipRow> TwoClips() {
  return {{2, "first", "ab xx ab", "Editor"}, {2, "second", "cd", "Shell"}};
}

TEST_F(ClipListTest, CtrlFFocusesTheSearchBoxOrFromTheMemoTheHighlightBox) {
  auto program = StartWithClips(TwoClips());
  mainwindow::TMainForm& main = *program->main;
  main.Show();
  RunFor(*program, 50);
  ClickRow(*program, 0);  // a clip shown: the title and the memo take keys

  EXPECT_FALSE(main.OnKeyDown('F', false)) << "F alone is typing";
  EXPECT_TRUE(main.OnKeyDown('F', true));
  EXPECT_EQ(main.ActiveControl(), nullptr) << "the search box is focused by a posted message";
  RunFor(*program, 200);
  EXPECT_EQ(main.ActiveControl(), &main.Item_QuickSearchEdit);

  main.ClipPanel.MemoRichEdit.Enter();
  EXPECT_TRUE(main.OnKeyDown('F', true));
  EXPECT_EQ(main.ActiveControl(), &main.TBXEditItemMemoHighlight) << "at once";

  main.ClipPanel.TitleEdit.Enter();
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

  std::uint16_t enter = kVkEnter;
  main.ClipPanel.TitleEdit.KeyDown(enter, {});
  EXPECT_EQ(main.ActiveControl(), &main.ClipPanel.MemoRichEdit);

  classlib::TRichMemo& memo = main.ClipPanel.MemoRichEdit;
  for (int expected_start : {0, 6}) {
    std::uint16_t f3 = kVkF3;
    memo.KeyDown(f3, {});
    EXPECT_EQ(memo.SelStart(), expected_start);
    EXPECT_EQ(memo.SelLength(), 2);
  }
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
  RunFor(*program, 450);
  EXPECT_EQ(ListedIndexes(*program), (std::vector<std::int32_t>{2}));

  main.Item_QuickSearchEdit.SetText("");
  ASSERT_TRUE(favourites.ChooseItem(1)) << "the same pick again";
  EXPECT_EQ(main.Item_QuickSearchEdit.Text(), "cd");
}

TEST_F(ClipListTest, TheClipSubmenuEnablesItsGroupCommandsBySelectionAndSearch) {
  auto program = StartWithClips(TwoClips());
  mainwindow::TMainForm& main = *program->main;
  classlib::TMenuItem* submenu = main.MainMenuToolbar.Find("TBXSubmenuItemEditClip");
  ASSERT_NE(submenu, nullptr);
  EXPECT_EQ(submenu->Caption(), "&Edit");
  classlib::TMenuItem& move_selected = *submenu->Find("TBXItemCreateGroupMoveSelectedClips");
  classlib::TMenuItem& from_search = *submenu->Find("TBXItemCreateGroupMoveSearchedClips");

  main.tvClips.ClearSelection();
  submenu->Popup();
  EXPECT_FALSE(move_selected.Enabled);
  EXPECT_FALSE(from_search.Enabled);

  ClickRow(*program, 0);
  main.Item_QuickSearchEdit.SetText("ab");
  RunFor(*program, 450);
  ClickRow(*program, 0);
  submenu->Popup();
  EXPECT_TRUE(move_selected.Enabled);
  EXPECT_TRUE(from_search.Enabled);
}

}  // namespace
}  // namespace testing_support
