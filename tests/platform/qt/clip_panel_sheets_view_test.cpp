// The main window through Qt on a virtual display of the test's own: the clip panel's "DB
// Details" sheet lists the current clip's fields in its two columns, the memo toolbar's "Inline
// Spelling Toggle" shows the live-spelling state and switches it, its "Actions" drops the quick
// actions down, the Clear Filter button empties the highlight box, and the group tree has its
// toolbar and its menu's Expand All and CollapseAll. Screenshots go to the artifacts folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>
#include <QTreeWidget>

#include <chrono>
#include <string>
#include <vector>

#include "clip_table_maker.h"
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "platform/x11/x11_pointer.h"
#include "qt_on_xvfb.h"
#include "qt_program.h"

namespace {


// Takes one main window through a long scenario: a clip is added and made current, then the memo
// toolbar, highlight box, details sheet and group tree are worked in turn. Input goes in through
// model calls, Qt triggers or X pointer clicks, and the outcome is read back from the Qt widgets
// or the model. The steps share that window and clip, so their order matters: the details sheet
// shows the clip selected at the start, and each popup is closed before the next step. Widgets are
// looked up by object name among the descendants of the top-level windows, and a failed lookup
// gives null, which the test asserts against before use.
class ClipPanelSheetsOnXvfb : public testing_support::QtOnXvfb {
 protected:
  template <typename Widget>
  static Widget* Find(const char* name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* found = top->findChild<Widget*>(QString::fromLatin1(name))) return found;
    }
    return nullptr;
  }
};

TEST_F(ClipPanelSheetsOnXvfb, DbDetailsSpellToggleAndTreeCommands) {
  testing_support::QtProgram program("clip_panel_sheets_view_test", app_dir_, loop_,
                                     /*dialog_views=*/false);
  mainwindow::TMainForm& main = *program.main;
  main.Show();
  PumpUntil([&] { return testing_support::StartUpSettled(main); });
  ASSERT_TRUE(main.GetInitialized());
  main.Show();
  clipstore::ClipStore& store = *main.Store();
  testing_support::AppendClip(store.TableClips,
                              {store.GroupIdClipboard, "A clip with details", "Some speling here", "Editor"});
  // The clip was filed under this group, so focusing its node brings the list to it. The pending
  // filter update is waited out before the explicit one, so that it does not run after the row is
  // chosen.
  main.cxDBTreeListGroups.FocusNode(store.GroupIdClipboard);
  PumpUntil([&] { return !main.IsFilterUpdatePending(); });
  ASSERT_TRUE(main.UpdateFilteredView(false));
  main.tvClips.FocusRow(0);
  main.tvClips.SelectRow(0, true);
  // The row was focused and selected through the model, so the window is told directly that the
  // current clip changed.
  main.ClipFocusChanged();

  // The memo toolbar with the toggle checked.
  auto* memo_bar = Find<QWidget>("TBXToolbarClipMemo");
  ASSERT_NE(memo_bar, nullptr);
  QAction* toggle = memo_bar->findChild<QAction*>(QStringLiteral("TBXItemInlineSpellToggle"));
  ASSERT_NE(toggle, nullptr);
  // Live spelling starts switched on here, so the first trigger below must turn it off and the
  // second restores it. Each wait needs the model and the action's tick to agree.
  EXPECT_TRUE(PumpUntil([&] { return toggle->isChecked(); }));
  EXPECT_TRUE(ShootFrameWhenStill(*memo_bar->window(), "quillvane_memo_toolbar.png"));
  toggle->trigger();
  EXPECT_TRUE(PumpUntil([&] { return !main.IsLiveSpellingOn() && !toggle->isChecked(); }));
  toggle->trigger();
  EXPECT_TRUE(PumpUntil([&] { return main.IsLiveSpellingOn() && toggle->isChecked(); }));

  // The memo toolbar's "Actions" drops the quick actions down at a click.
  QAction* actions = memo_bar->findChild<QAction*>(QStringLiteral("TbxSubmenuItemQuickAction"));
  ASSERT_NE(actions, nullptr);
  // The button is recognised by its default action, since the click needs a widget with a place on
  // the screen and an action has none.
  QToolButton* actions_button = nullptr;
  for (auto* button : memo_bar->findChildren<QToolButton*>()) {
    if (button->defaultAction() == actions) actions_button = button;
  }
  ASSERT_NE(actions_button, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return actions_button->isVisible(); }));
  {
    const QPoint at = actions_button->mapToGlobal(actions_button->rect().center());
    x11::X11Pointer pointer(server_->display_name());
    pointer.MoveTo(at.x(), at.y());
    pointer.Press(x11::X11Pointer::Button::kLeft);
    pointer.Release(x11::X11Pointer::Button::kLeft);
    QMenu* dropped = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
      dropped = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      // The name check keeps another popup from being taken for this menu; with no popup open the
      // cast gives null and the wait goes on.
      return dropped != nullptr && dropped->objectName() == QLatin1String("TbxSubmenuItemQuickActionMenu");
    }));
    std::vector<std::string> shown;
    for (QAction* action : dropped->actions()) shown.push_back(action->text().toStdString());
    EXPECT_EQ(shown, (std::vector<std::string>{"&1 - google", "&2 - define term"}));
    EXPECT_TRUE(ShootAreaWhenStill(dropped->geometry().united(memo_bar->window()->frameGeometry()),
                                   "quillvane_memo_actions_menu.png"));
    // An open popup grabs the mouse, so it has to go before the later clicks.
    dropped->close();
  }

  // The Clear Filter button beside the highlight box empties it.
  main.SetMemoHighlightText("clip");
  auto* clear_highlight = Find<QToolButton>("TBXItemClearMemoHighlight");
  ASSERT_NE(clear_highlight, nullptr);
  EXPECT_EQ(clear_highlight->text().toStdString(), "Clear Filter");
  clear_highlight->click();
  EXPECT_EQ(main.TBXEditItemMemoHighlight.Text(), "");

  // The DB Details sheet.
  classlib::TClipPanel& panel = main.ClipPanel;
  panel.PageControlClipView.ClickTab(panel.TabSheetDetails);
  auto* details = Find<QTreeWidget>("ListViewDbDetails");
  ASSERT_NE(details, nullptr);
  EXPECT_TRUE(PumpUntil([&] { return details->topLevelItemCount() == 28 && details->isVisible(); }));
  EXPECT_EQ(details->headerItem()->text(0).toStdString(), "Field");
  EXPECT_EQ(details->headerItem()->text(1).toStdString(), "Value");
  const auto found = details->findItems(QStringLiteral("Title"), Qt::MatchExactly, 0);
  // Exactly one match is required before front() is read; column 0 holds the field's name and
  // column 1 its value.
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found.front()->text(1).toStdString(), "A clip with details");
  EXPECT_TRUE(ShootFrameWhenStill(*details->window(), "quillvane_db_details.png"));

  // The tree's toolbar and its menu.
  auto* group_bar = Find<QWidget>("TBXToolbarGroups");
  ASSERT_NE(group_bar, nullptr);
  EXPECT_EQ(group_bar->actions().size(), 4);
  auto* tree = Find<QTreeWidget>("cxDBTreeListGroups");
  ASSERT_NE(tree, nullptr);
  // Without the recursive flag only top-level items would be searched, and a nested group would be
  // missed.
  const QList<QTreeWidgetItem*> clipboard =
      tree->findItems(QStringLiteral("Clipboard"), Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_FALSE(clipboard.isEmpty());
  // The item's rectangle is in viewport coordinates, so the viewport does the mapping; the tree's
  // own origin would be off by its frame and any header.
  const QPoint at = tree->viewport()->mapToGlobal(tree->visualItemRect(clipboard.front()).center());
  x11::X11Pointer pointer(server_->display_name());
  pointer.MoveTo(at.x(), at.y());
  pointer.Press(x11::X11Pointer::Button::kRight);
  pointer.Release(x11::X11Pointer::Button::kRight);
  QMenu* menu = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu != nullptr && menu->objectName() == QLatin1String("PopupMenuGroups");
  }));
  std::vector<std::string> captions;
  for (QAction* action : menu->actions()) captions.push_back(action->text().toStdString());
  // Guards the unsigned subtraction below: with one caption, 1 - 2 would wrap to a huge index,
  // while ten captions give index 8.
  ASSERT_GE(captions.size(), 2u);
  EXPECT_EQ(captions[captions.size() - 2], "&Expand All");
  EXPECT_EQ(captions.back(), "&CollapseAll");
  EXPECT_TRUE(ShootAreaWhenStill(menu->geometry().united(tree->window()->frameGeometry()),
                                 "quillvane_group_tree_menu.png"));
  menu->close();
  program.options.reset();
  // The reference taken from this pointer at the top dangles from here on, so nothing may use the
  // window after it.
  program.main.reset();
}

}  // namespace
