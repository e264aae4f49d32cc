// The main window at its default size through Qt on a virtual display of the test's own: every
// command of the group tree's, the memo's and the picture's toolbars shows as a button inside
// its bar, none hidden behind an overflow arrow. Screenshots go to the artifacts folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QWidget>

#include <chrono>
#include <string>

#include "clip_table_maker.h"
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "qt_on_xvfb.h"
#include "qt_program.h"
#include "support/image_files.h"

namespace {


class ToolbarsOnXvfb : public testing_support::QtOnXvfb {
 protected:
  static QWidget* FindBar(const char* name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* found = top->findChild<QWidget*>(QString::fromLatin1(name))) return found;
    }
    return nullptr;
  }

  // The captions of the bar's visible commands that have no button shown wholly inside the
  // bar, itself wholly inside its window.
  static std::string HiddenCommands(const QWidget& bar) {
    std::string hidden;
    const QRect in_window(bar.mapTo(bar.window(), QPoint(0, 0)), bar.size());
    const bool bar_inside = bar.isVisible() && bar.window()->rect().contains(in_window);
    for (QAction* action : bar.actions()) {
      if (!action->isVisible()) continue;
      bool shown = false;
      for (QObject* object : action->associatedObjects()) {
        const auto* button = qobject_cast<const QWidget*>(object);
        if (button == nullptr || button == &bar || !bar.isAncestorOf(button)) continue;
        const QRect at(button->mapTo(&bar, QPoint(0, 0)), button->size());
        shown = shown || (button->isVisible() && bar.rect().contains(at));
      }
      if (!bar_inside || !shown) hidden += " '" + action->text().toStdString() + "'";
    }
    return hidden;
  }
};

TEST_F(ToolbarsOnXvfb, EveryCommandShowsAtTheDefaultWindowSize) {
  testing_support::QtProgram program("toolbar_overflow_view_test", app_dir_, loop_,
                                     /*dialog_views=*/false);
  mainwindow::TMainForm& main = *program.main;
  main.Show();
  PumpUntil([&] { return main.GetInitialized(); });
  ASSERT_TRUE(main.GetInitialized());
  clipstore::ClipStore& store = *main.Store();
  testing_support::AppendClip(store.TableClips, {store.GroupIdClipboard, "A clip", "Its text", "Editor"});
  main.cxDBTreeListGroups.FocusNode(store.GroupIdClipboard);
  PumpUntil([&] { return !main.IsFilterUpdatePending(); });
  ASSERT_TRUE(main.UpdateFilteredView(false));
  main.tvClips.FocusRow(0);
  main.tvClips.SelectRow(0, true);
  main.ClipFocusChanged();

  QWidget* group_bar = FindBar("TBXToolbarGroups");
  QWidget* memo_bar = FindBar("TBXToolbarClipMemo");
  ASSERT_NE(group_bar, nullptr);
  ASSERT_NE(memo_bar, nullptr);
  EXPECT_EQ(group_bar->actions().size(), 4);
  EXPECT_TRUE(PumpUntil([&] { return memo_bar->isVisible(); }));
  for (QWidget* bar : {group_bar, memo_bar}) {
    SCOPED_TRACE(bar->objectName().toStdString());
    EXPECT_TRUE(PumpUntil([&] { return HiddenCommands(*bar).empty(); }))
        << "hidden:" << HiddenCommands(*bar);
  }
  EXPECT_TRUE(ShootFrameWhenStill(*memo_bar->window(), "quillvane_toolbars_memo.png"));

  // A picture brings the picture's toolbar, the longest of them.
  const std::string picture = app_dir_ + "toolbar_picture.bmp";
  testing_support::WriteBmp(picture, 64, 48, [](int x, int y) {
    return testing_support::Rgb{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 5), 90};
  });
  ASSERT_TRUE(main.LoadAnsSwitchViewClipExternalFile(picture));
  QWidget* image_bar = FindBar("TBXToolbarClipImage");
  ASSERT_NE(image_bar, nullptr);
  EXPECT_TRUE(PumpUntil([&] { return image_bar->isVisible(); }));
  EXPECT_TRUE(PumpUntil([&] { return HiddenCommands(*image_bar).empty(); }))
      << "hidden:" << HiddenCommands(*image_bar);
  EXPECT_TRUE(ShootFrameWhenStill(*image_bar->window(), "quillvane_toolbars_picture.png"));
  program.options.reset();
  program.main.reset();
}

}  // namespace
