// The clip grid's right-click menu, the Edit menu's copy commands and the Tools menu's database,
// clipboard and image-folder commands: each reachable, and doing what its caption says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clip_list_fixture.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/desktop/clipboard_formats.h"

namespace testing_support {
namespace {

// Starts a program over two clips, looks up menu items by their names and clicks them as a user
// would. The effect is read from the simulated clipboard, the search and highlight boxes, the
// options dialog or the trace. Both clips have different texts, so the clipboard shows which row a
// command acted on. A row is clicked before a copy command, and the clock runs 50 ms before the
// clipboard is read.
std::vector<ClipRow> MenuClips() {
  return {{2, "first", "ab xx ab", "Editor"}, {2, "second", "cd", "Shell"}};
}

// The clipboard data is raw bytes that may go on past the text, so it is cut at the first NUL;
// without one the whole is returned. A missing text format gives "(none)", so a test fails on a
// comparison and not on a null pointer.
std::string ClipboardTextOf(ProgramInstance& program) {
  const auto* bytes = program.platform.desktop().clipboard().Find(desktop::kCfText);
  if (bytes == nullptr) return "(none)";
  const std::string text(bytes->begin(), bytes->end());
  return text.substr(0, text.find('\0'));
}

// An item that is not found is recorded as a failure with its name, and the test goes on with an
// empty item. That item is static because a reference to it is returned, and it is shared by all
// such lookups.
classlib::TMenuItem& MenuItem(classlib::TMenuItem& menu, const std::string& name) {
  classlib::TMenuItem* item = menu.Find(name);
  EXPECT_NE(item, nullptr) << name;
  static classlib::TMenuItem missing("missing", "");
  return item != nullptr ? *item : missing;
}

TEST_F(ClipListTest, TheGridsRightClickMenuActsOnTheSelectedClip) {
  auto program = StartWithClips(MenuClips());
  mainwindow::TMainForm& main = *program->main;
  main.Show();
  RunFor(*program, 50);
  // Stops the test if another menu or none is attached, since the pointer is followed in the next
  // line.
  ASSERT_EQ(main.tvClips.PopupMenu, &main.PopupMenuClipList);
  classlib::TMenu& menu = *main.tvClips.PopupMenu;
  const std::vector<std::string> captions = [&] {
    std::vector<std::string> shown;
    for (const auto& item : menu.Items()) shown.push_back(item->Caption());
    return shown;
  }();
  // Separators are part of the comparison, so the grouping of the commands is fixed along with
  // their order.
  EXPECT_EQ(captions, (std::vector<std::string>{
                          "Copy Selected Clip to Clipboard", "Copy Selected Clip to Active Window",
                          "Copy plain &text to clipboard", "-", "&New Clip", "Delete Selected Clip",
                          "-", "Merge Clips", "&Print Selected Clip(s)", "Export selected clips..",
                          "-", "Create new group and move selected clip(s) into it",
                          "&Visit URL of clip"}));

  main.tvClips.ClearSelection();
  // Item states are read only after Popup, and the menu is opened again once the selection has
  // changed.
  menu.Popup();
  EXPECT_FALSE(MenuItem(menu, "DeleteClipItem").Enabled) << "nothing selected";
  EXPECT_TRUE(MenuItem(menu, "ItemExportSelectedClipsList").Enabled) << "exports the listed clips";

  // Row 1 is the second clip, whose text "cd" must reach the clipboard below.
  ClickRow(*program, 1);
  menu.Popup();
  EXPECT_TRUE(MenuItem(menu, "ItemCopyPlaintextToClipboard").Enabled);
  EXPECT_TRUE(MenuItem(menu, "DeleteClipItem").Enabled);
  MenuItem(menu, "ItemCopyPlaintextToClipboard").Click();
  RunFor(*program, 50);
  EXPECT_EQ(ClipboardTextOf(*program), "cd");
}

TEST_F(ClipListTest, TheEditMenuCopiesTheClipAndToolsHoldsTheChainImageAndDatabaseCommands) {
  auto program = StartWithClips(MenuClips());
  mainwindow::TMainForm& main = *program->main;
  main.Show();
  RunFor(*program, 50);
  classlib::TMenuItem& edit = MenuItem(main.MainMenuToolbar, "TBXSubmenuItemEditClip");
  EXPECT_EQ(MenuItem(edit, "CopyClipboardItem").Caption(), "C&opy to Clipboard");
  EXPECT_EQ(MenuItem(edit, "CopyActiveWindowItem").Caption(), "Copy to &Active Window");
  ClickRow(*program, 0);
  // The Edit menu's copy takes the clip chosen in the grid, here the first, with its text
  // unchanged.
  MenuItem(edit, "ItemCopyPlaintextToClipboardEdit").Click();
  RunFor(*program, 50);
  EXPECT_EQ(ClipboardTextOf(*program), "ab xx ab");

  classlib::TMenuItem& tools = MenuItem(main.MainMenuToolbar, "ToolsMenu");
  EXPECT_EQ(MenuItem(tools, "ItemReestablishClipboardChain").Caption(), "&Re-establish Clipboard Chain");
  EXPECT_EQ(MenuItem(tools, "TBXItemBrowseClipImages").Caption(), "Browse Clip Image Directory");
  classlib::TMenuItem& more = MenuItem(tools, "TBXItemRestoreBackup");
  EXPECT_EQ(more.Caption(), "More Database operations (export, restore, etc.)...");

  mainwindow::TOptionsForm& options = *program->options;
  classlib::TTabSheet* shown_page = nullptr;
  std::string selected_node;
  // Runs in place of the modal dialog and notes what it shows while it is open, then cancels it.
  // The noted variables are captured by reference and have to live until the click below has
  // returned. No node may be selected, hence the test of the pointer.
  program->platform.Modal().Script = [&](classlib::TForm&) {
    shown_page = options.OptionTreePageControl.ActivePage();
    if (const classlib::TTreeNode* node = options.OptionTreeTreeView.Selected()) {
      selected_node = node->Text();
    }
    return classlib::mrCancel;
  };
  more.Click();
  EXPECT_EQ(shown_page, &options.TabSheetBackups);
  // The tree is checked besides the page, because the page could change while the tree still marks
  // another entry.
  EXPECT_EQ(selected_node, "Backup/Maintanence");

  // Compared as a difference, since the chain may already have been joined again before the click.
  const auto rejoins = program->platform.Count("TMainForm::DoReestablishClipChain DoReestablishClipChain");
  MenuItem(tools, "ItemReestablishClipboardChain").Click();
  EXPECT_GT(program->platform.Count("TMainForm::DoReestablishClipChain DoReestablishClipChain"), rejoins);
}

// The menu bar holds the menus of the window's design, the clip's commands under Edit; the clip
// panel's toolbars hold the copy, delete, highlight and quick-action commands.
TEST_F(ClipListTest, TheMenuBarAndThePanelToolbarsHoldEveryClipCommand) {
  auto program = StartWithClips(MenuClips());
  mainwindow::TMainForm& main = *program->main;
  main.Show();
  RunFor(*program, 50);
  std::vector<std::string> menus;
  for (const auto& item : main.MainMenuToolbar.Items()) menus.push_back(item->Caption());
  EXPECT_EQ(menus, (std::vector<std::string>{"&File", "&Edit", "&View", "&Layouts", "&Tools",
                                             "&Help"}));
  classlib::TMenuItem& edit = MenuItem(main.MainMenuToolbar, "TBXSubmenuItemEditClip");
  for (const char* name : {"ItemMergeClips", "TBXItemSplitClip", "ItemClipVisitUrl2",
                           "ItemClipStackMarkerStart", "ItemStackMarkerClear"}) {
    SCOPED_TRACE(name);
    // Being found under Edit is not enough: the parent must be Edit itself, so the command does
    // not sit in a deeper submenu.
    EXPECT_EQ(MenuItem(edit, name).Parent(), &edit);
  }

  // Edit's "Clear Filter" empties the search.
  main.Item_QuickSearchEdit.SetText("cd");
  classlib::TMenuItem& clear_search = MenuItem(edit, "ItemFIlterClear");
  EXPECT_EQ(clear_search.Caption(), "Clear Filter");
  clear_search.Click();
  EXPECT_EQ(main.Item_QuickSearchEdit.Text(), "");

  classlib::TMenu& memo_bar = main.TBXToolbarClipMemo;
  // Compares addresses, so the toolbar must hold the form's own item and not another one of the
  // same name.
  EXPECT_EQ(memo_bar.Find("TbxSubmenuItemQuickAction"), &main.TbxSubmenuItemQuickAction);
  EXPECT_TRUE(main.TbxSubmenuItemQuickAction.Submenu);
  EXPECT_FALSE(main.TbxSubmenuItemQuickAction.Items().empty()) << "the options' actions";
  main.SetMemoHighlightText("ab");
  EXPECT_EQ(main.TBXEditItemMemoHighlight.Text(), "ab");
  // The panel has to point to the very item that is clicked next, or its clear command and the
  // toolbar's would be two different things.
  ASSERT_EQ(main.ClipPanel.HighlightClearItem, &main.TBXItemClearMemoHighlight);
  classlib::TMenuItem& clear = main.TBXItemClearMemoHighlight;
  EXPECT_EQ(clear.Caption(), "Clear Filter");
  clear.Click();
  // Clicking clears the highlight box that was filled with "ab" above.
  EXPECT_EQ(main.TBXEditItemMemoHighlight.Text(), "");

  classlib::TMenu& image_bar = main.TBXToolbarClipImage;
  EXPECT_EQ(MenuItem(image_bar, "TBXItem8").Caption(), "Copy to &Active Window");
  EXPECT_EQ(MenuItem(image_bar, "TBXItem6").Caption(), "Delete Clip and Image File");
  // The image toolbar's copy is tried on a text clip: it follows the selected row, so "cd" arrives
  // on the clipboard.
  ClickRow(*program, 1);
  MenuItem(image_bar, "TBXItem7").Click();
  RunFor(*program, 50);
  EXPECT_EQ(ClipboardTextOf(*program), "cd");
}

}  // namespace
}  // namespace testing_support
