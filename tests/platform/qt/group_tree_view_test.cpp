// The main window's group tree through Qt on a virtual display of the test's own, driven by the
// mouse through XTest: two selected clips dragged from the clip list onto "My Notes" are filed
// there (the group is highlighted while the drag is over it), "My Notes" dragged onto
// "Clipboard" becomes its child, "Clipboard" dragged onto its own child "Old" is refused, and a
// right click pops up the tree's menu whose first item makes a child group. The tree takes the
// options' font. Items are found by their text; every wait is on a condition. Screenshots of the
// drag, the menu and the font go to the artifacts folder.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "clip_table_maker.h"
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "platform/x11/x11_pointer.h"
#include "platform/x11/x11_program_window.h"
#include "qt_on_xvfb.h"
#include "qt_program.h"

namespace {

using Button = x11::X11Pointer::Button;

class GroupTreeOnXvfb : public testing_support::QtOnXvfb {
 protected:
  template <typename Widget>
  static Widget* Find(const char* name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* found = top->findChild<Widget*>(QString::fromLatin1(name))) return found;
    }
    return nullptr;
  }

  static QTreeWidgetItem* ItemTitled(QTreeWidget& tree, const char* title) {
    const QList<QTreeWidgetItem*> found =
        tree.findItems(QString::fromLatin1(title), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
  }

  static QPoint CentreOf(QTreeWidget& tree, const char* title) {
    QTreeWidgetItem* item = ItemTitled(tree, title);
    EXPECT_NE(item, nullptr) << title;
    if (item == nullptr) return {};
    tree.scrollToItem(item);
    return tree.viewport()->mapToGlobal(tree.visualItemRect(item).center());
  }

  static std::string ParentTitle(QTreeWidget& tree, const char* title) {
    QTreeWidgetItem* item = ItemTitled(tree, title);
    return item != nullptr && item->parent() != nullptr ? item->parent()->text(0).toStdString()
                                                        : std::string();
  }

  std::int64_t KeyOf(QTreeWidget& tree, const char* title) {
    QTreeWidgetItem* item = ItemTitled(tree, title);
    return item != nullptr ? item->data(0, Qt::UserRole + 1).toLongLong() : -1;
  }

  // Presses at from and moves just past the start distance: the source grabs the mouse.
  void StartDrag(x11::X11Pointer& pointer, QPoint from, QWidget& source) {
    pointer.MoveTo(from.x(), from.y());
    pointer.Press(Button::kLeft);
    PumpUntil([] { return (QApplication::mouseButtons() & Qt::LeftButton) != 0; });
    const QPoint past = from + QPoint(QApplication::startDragDistance() + 4, 0);
    pointer.MoveTo(past.x(), past.y());
    PumpUntil([&] { return QWidget::mouseGrabber() == &source; });
    last_ = past;
  }

  // Moves on to the point in steps, the button still down, until the condition holds there.
  bool MoveOver(x11::X11Pointer& pointer, QPoint to, const std::function<bool()>& condition) {
    for (int step = 1; step <= 4; ++step) {
      const QPoint at = last_ + (to - last_) * step / 4;
      pointer.MoveTo(at.x(), at.y());
    }
    last_ = to;
    return PumpUntil(condition);
  }

  void Drop(x11::X11Pointer& pointer) {
    pointer.Release(Button::kLeft);
    PumpUntil([] {
      return QWidget::mouseGrabber() == nullptr &&
             (QApplication::mouseButtons() & Qt::LeftButton) == 0;
    });
  }

  QPoint last_;
};

TEST_F(GroupTreeOnXvfb, TheTreeShowsTheOptionsFont) {
  testing_support::QtProgram program("group_tree_view_test", app_dir_, loop_,
                                     /*dialog_views=*/false);
  mainwindow::TMainForm& main = *program.main;
  main.Show();
  PumpUntil([&] { return testing_support::StartUpSettled(main); });
  ASSERT_TRUE(main.GetInitialized());
  auto* tree = Find<QTreeWidget>("cxDBTreeListGroups");
  ASSERT_NE(tree, nullptr);
  const int plain_size = tree->font().pointSize();
  program.options->Button_GroupTreeFont.SetFont(TFont{"DejaVu Serif", 16, fpDefault, fsBold, 0x800000});
  program.options->acCheckGroupBoxCustomizeFonts.SetChecked(true);
  main.ApplyColorsAndFonts();
  EXPECT_TRUE(PumpUntil([&] { return tree->font().pointSize() == 16 && tree->font().bold(); }));
  EXPECT_NE(plain_size, 16);
  EXPECT_EQ(tree->palette().color(QPalette::Text).rgb() & 0xFFFFFF, 0x000080u) << "its colour too";
  EXPECT_TRUE(ShootFrameWhenStill(*tree->window(), "quillvane_group_tree_font.png"));
  program.options->acCheckGroupBoxCustomizeFonts.SetChecked(false);
  main.ApplyColorsAndFonts();
  EXPECT_TRUE(PumpUntil([&] { return tree->font().pointSize() == plain_size; }));
  program.options.reset();
  program.main.reset();
}

TEST_F(GroupTreeOnXvfb, DragsClipsAndGroupsOntoTheTreeAndPopsUpItsMenu) {
  testing_support::QtProgram program("group_tree_view_test", app_dir_, loop_,
                                     /*dialog_views=*/false);
  mainwindow::TMainForm& main = *program.main;
  main.Show();
  PumpUntil([&] { return testing_support::StartUpSettled(main); });
  ASSERT_TRUE(main.GetInitialized());
  main.Show();
  clipstore::ClipStore& store = *main.Store();
  for (const char* text : {"first clip", "second clip", "third clip"}) {
    testing_support::AppendClip(store.TableClips, {store.GroupIdClipboard, text, text, "Editor"});
  }
  main.cxDBTreeListGroups.FullExpand();
  main.cxDBTreeListGroups.FocusNode(store.GroupIdClipboard);
  PumpUntil([&] { return !main.IsFilterUpdatePending(); });
  ASSERT_TRUE(main.UpdateFilteredView(false));
  ASSERT_EQ(main.tvClips.RowCount(), 3);

  auto* tree = Find<QTreeWidget>("cxDBTreeListGroups");
  auto* table = Find<QTableView>("tvClips");
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(table, nullptr);
  tree->window()->activateWindow();
  ASSERT_TRUE(PumpUntil([&] { return ItemTitled(*tree, "My Notes") != nullptr; }));
  // The built-in groups show their own images.
  EXPECT_FALSE(ItemTitled(*tree, "Recycle Bin")->icon(0).isNull());
  x11::X11Pointer pointer(server_->display_name());

  // Two of the three clips, dragged by the first of them.
  table->selectRow(0);
  table->selectionModel()->select(table->model()->index(1, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ASSERT_TRUE(PumpUntil([&] { return main.tvClips.SelectedRowCount() == 2; }));
  const std::int32_t first = std::stoi(main.tvClips.CellText(0, 0));
  const std::int32_t second = std::stoi(main.tvClips.CellText(1, 0));
  const std::int32_t third = std::stoi(main.tvClips.CellText(2, 0));
  const QPoint row = table->viewport()->mapToGlobal(
      table->visualRect(table->model()->index(0, 0)).center());
  const std::int64_t notes = KeyOf(*tree, "My Notes");
  StartDrag(pointer, row, *table->viewport());
  ASSERT_TRUE(MoveOver(pointer, CentreOf(*tree, "My Notes"),
                       [&] { return main.DragTargetNode == notes; }))
      << "the group under the drag is the drop target";
  EXPECT_EQ(ItemTitled(*tree, "My Notes")->background(0).color().rgb() & 0xFFFFFF, 0xFFFFE1u)
      << "drawn in the tooltip colour";
  EXPECT_TRUE(ShootFrameWhenStill(*tree->window(), "quillvane_group_tree_drag.png"));
  Drop(pointer);
  // The clips a group lists once its refilter has run.
  const auto listed_in = [&](std::int64_t group) {
    main.cxDBTreeListGroups.FocusNode(group);
    PumpUntil([&] { return !main.IsFilterUpdatePending(); });
    std::vector<std::int32_t> listed;
    for (int row = 0; row < main.tvClips.RowCount(); ++row) {
      listed.push_back(std::stoi(main.tvClips.CellText(row, 0)));
    }
    std::sort(listed.begin(), listed.end());
    return listed;
  };
  EXPECT_TRUE(PumpUntil([&] { return main.tvClips.RowCount() == 1; })) << "the list refilters";
  EXPECT_EQ(listed_in(notes), (std::vector<std::int32_t>{std::min(first, second),
                                                          std::max(first, second)}));
  EXPECT_EQ(listed_in(store.GroupIdClipboard), (std::vector<std::int32_t>{third}));
  EXPECT_EQ(main.DragTargetNode, std::nullopt);

  // A group onto another: it becomes its child.
  StartDrag(pointer, CentreOf(*tree, "My Notes"), *tree->viewport());
  ASSERT_TRUE(MoveOver(pointer, CentreOf(*tree, "Clipboard"),
                       [&] { return main.DragTargetNode == KeyOf(*tree, "Clipboard"); }));
  Drop(pointer);
  EXPECT_TRUE(PumpUntil([&] { return ParentTitle(*tree, "My Notes") == "Clipboard"; }));

  // Never into its own subtree: over "Recycle Bin" it may go, over its child "Old" the target
  // goes away, and the drop there changes nothing.
  StartDrag(pointer, CentreOf(*tree, "Clipboard"), *tree->viewport());
  EXPECT_TRUE(MoveOver(pointer, CentreOf(*tree, "Recycle Bin"),
                       [&] { return main.DragTargetNode == KeyOf(*tree, "Recycle Bin"); }));
  EXPECT_TRUE(MoveOver(pointer, CentreOf(*tree, "Old"),
                       [&] { return !main.DragTargetNode.has_value(); }));
  Drop(pointer);
  EXPECT_EQ(ParentTitle(*tree, "Clipboard"), "All");
  EXPECT_EQ(ParentTitle(*tree, "Old"), "Clipboard");

  // The popup on "Virtual Groups"; its first item makes a child group there.
  const QPoint virtual_groups = CentreOf(*tree, "Virtual Groups");
  pointer.MoveTo(virtual_groups.x(), virtual_groups.y());
  pointer.Press(Button::kRight);
  pointer.Release(Button::kRight);
  QMenu* menu = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu != nullptr && menu->objectName() == QLatin1String("PopupMenuGroups");
  }));
  std::vector<std::string> captions;
  for (QAction* action : menu->actions()) captions.push_back(action->text().toStdString());
  EXPECT_EQ(captions, (std::vector<std::string>{"&Insert a child group here", "&Edit this group..",
                                                "Delete this group",
                                                "Delete all clips in this group",
                                                "&Empty Recycle Bin", "", "&Expand All",
                                                "&CollapseAll"}));
  EXPECT_TRUE(ShootAreaWhenStill(menu->geometry().united(tree->window()->frameGeometry()),
                                 "quillvane_group_tree_popup.png"));
  const QPoint insert = menu->mapToGlobal(menu->actionGeometry(menu->actions().front()).center());
  pointer.MoveTo(insert.x(), insert.y());
  pointer.Press(Button::kLeft);
  pointer.Release(Button::kLeft);
  EXPECT_TRUE(PumpUntil([&] { return ParentTitle(*tree, "New Group") == "Virtual Groups"; }));
  program.options.reset();
  program.main.reset();
}

}  // namespace
