// A panel's caption menu on the real window: a right click on the tree panel's caption shows
// only "&Align", and its "&Right" moves the panel to the right of the clip list. A screenshot of
// the open menu goes to the artifacts folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>

#include <chrono>
#include <string>

#include "mainwindow/form/main_form.h"
#include "platform/x11/x11_program_window.h"
#include "qt_on_xvfb.h"
#include "qt_program.h"

namespace {


// Searches the whole object tree under each top-level window. The object must match in both name
// and type, and the result is null when nothing does, so the caller checks it before use.
QGroupBox* FindDockPanel(const char* name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* found = top->findChild<QGroupBox*>(QString::fromLatin1(name))) return found;
  }
  return nullptr;
}

// The offset is taken within the panel's own window, so the values of two panels can be compared
// only while both sit in the same window.
int WindowLeftOf(QWidget& panel) { return panel.mapTo(panel.window(), QPoint(0, 0)).x(); }

// A key typed into a menu: its mnemonic picks the item.
void TypeIntoMenu(QWidget& menu, Qt::Key key, const QString& text) {
  // The event goes straight to the menu widget and is handled before sendEvent returns, so
  // keyboard focus on the display plays no part.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(&menu, &press);
}

using DockCaptionMenuOnXvfb = testing_support::QtOnXvfb;

TEST_F(DockCaptionMenuOnXvfb, CaptionMenuOffersOnlyAlignAndMovesThePanel) {
  testing_support::QtProgram program("dock_caption_menu_view_test", app_dir_, loop_,
                                     /*dialog_views=*/false);
  mainwindow::TMainForm& main = *program.main;
  main.Show();
  PumpUntil([&] { return testing_support::StartUpSettled(main); });
  ASSERT_TRUE(main.GetInitialized());
  main.Show();
  QGroupBox* tree = FindDockPanel(classlib::kDockGroupTree);
  QGroupBox* grid = FindDockPanel(classlib::kDockClipGrid);
  ASSERT_TRUE(tree && grid);
  PumpUntil([&] { return tree->isVisible() && grid->isVisible(); });
  // The tree has to start on the left, or the later check that it ended up on the right would
  // prove nothing.
  ASSERT_LT(WindowLeftOf(*tree), WindowLeftOf(*grid));

  QStringList shown, sides;
  bool shot = false;
  // The watch is set up before the click, because the expectations right after the click already
  // read what these steps collected.
  testing_support::WhenShownAndTaken(
      [] { return QApplication::activePopupWidget(); },
      [&](QWidget& popup) {
        auto* menu = qobject_cast<QMenu*>(&popup);
        if (menu == nullptr) return false;
        for (QAction* action : menu->actions()) shown << action->text();
        // The menu may stick out of the window, so the shot covers both. QRect's right edge is
        // inclusive: left 100 and width 200 give right() 299, and adding one makes it the
        // exclusive edge 300.
        const QRect area = tree->window()->frameGeometry().united(menu->geometry());
        shot = x11::SaveScreenPng(server_->display_name(),
                                  desktop::Rect{area.left(), area.top(), area.right() + 1,
                                                area.bottom() + 1},
                                  std::string(QVN_ARTIFACTS_DIR) + "/quillvane_dock_caption_menu.png");
        TypeIntoMenu(*menu, Qt::Key_A, QStringLiteral("a"));
        testing_support::WhenShownAndTaken(
            [menu] {
              // The first menu can still be the active popup here, so it is ruled out by
              // comparison until the submenu takes its place.
              auto* sub = qobject_cast<QMenu*>(QApplication::activePopupWidget());
              return sub != menu ? sub : nullptr;
            },
            [&](QWidget& sub) {
              for (QAction* action : sub.actions()) sides << action->text();
              TypeIntoMenu(sub, Qt::Key_R, QStringLiteral("r"));
              return true;
            });
        return true;
      });
  const QPoint caption(20, 5);
  QContextMenuEvent click(QContextMenuEvent::Mouse, caption, tree->mapToGlobal(caption));
  QApplication::sendEvent(tree, &click);
  EXPECT_EQ(shown, QStringList{"&Align"});
  EXPECT_EQ(sides, (QStringList{"&Left", "&Top", "&Right", "&Bottom", "&Client"}));
  EXPECT_TRUE(shot);
  PumpUntil([&] { return WindowLeftOf(*tree) > WindowLeftOf(*grid); });
  // Repeats the awaited condition, so that a wait that ran out shows up as a failure with both
  // positions.
  EXPECT_GT(WindowLeftOf(*tree), WindowLeftOf(*grid));
  EXPECT_EQ(main.aqDockingManager.Panels()[0].Side, classlib::dsRight);
  main.Hide();
}

}  // namespace
