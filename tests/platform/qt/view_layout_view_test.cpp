// View presets on the real window: choosing a preset in the menu bar's "&Layouts" moves and
// hides the docking panels and gives the grid's columns their widths and its group-by box; what the user then drags (a
// splitter, a column edge) is what the next save writes. A screenshot of the restored window
// goes to the artifacts folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSplitter>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "clip_table_maker.h"
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/layouts/view_layout.h"
#include "qt_on_xvfb.h"
#include "qt_program.h"
#include "support/file_bytes.h"
#include "platform/x11/x11_program_window.h"

namespace {

template <typename Widget>
Widget* FindLayoutWidget(const char* name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* found = top->findChild<Widget*>(QString::fromLatin1(name))) return found;
  }
  return nullptr;
}

// Clicks the header section as a mouse does.
void ClickHeader(QHeaderView& header, int section) {
  const QPointF at(header.sectionViewportPosition(section) + header.sectionSize(section) / 2.0,
                   header.height() / 2.0);
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, at, header.viewport()->mapToGlobal(at), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(header.viewport(), &event);
  }
}

// Opens the header's menu on the section and chooses the item of that text;
// false when the menu did not offer it enabled.
bool ChooseHeaderMenuItem(QHeaderView& header, int section, const QString& text) {
  auto chosen = std::make_shared<bool>(false);
  // Checks every 50 ms until the menu shows (its own loop runs meanwhile); the checks end with
  // this call, as only the call holds the check alive.
  auto choose = std::make_shared<std::function<void()>>();
  *choose = [chosen, text, retry = std::weak_ptr<std::function<void()>>(choose)] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) {
      if (const auto again = retry.lock()) QTimer::singleShot(50, *again);
      return;
    }
    for (QAction* action : menu->actions()) {
      if (action->text() != text || !action->isEnabled()) continue;
      action->trigger();
      *chosen = true;
      break;
    }
    menu->close();
  };
  QTimer::singleShot(50, *choose);
  const QPoint at(header.sectionViewportPosition(section) + header.sectionSize(section) / 2,
                  header.height() / 2);
  emit header.customContextMenuRequested(at);
  return *chosen;
}

// The titles the table shows, top to bottom.
QStringList ShownTitles(QTableView& table) {
  QStringList titles;
  for (int row = 0; row < table.model()->rowCount(); ++row) {
    titles << table.model()->index(row, 0).data().toString();
  }
  return titles;
}

// The panel's left edge in the window's coordinates.
int LeftOf(QWidget& panel) { return panel.mapTo(panel.window(), QPoint(0, 0)).x(); }

// Drags the splitter's handle just before the widget at `index` by dx pixels, as a mouse does.
void DragHandle(QSplitter& splitter, int index, int dx) {
  QWidget* handle = splitter.handle(index);
  const QPointF start(handle->width() / 2.0, handle->height() / 2.0);
  const QPointF end = start + QPointF(dx, 0);
  QMouseEvent press(QEvent::MouseButtonPress, start, handle->mapToGlobal(start), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent move(QEvent::MouseMove, end, handle->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, end, handle->mapToGlobal(end), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &press);
  QApplication::sendEvent(handle, &move);
  QApplication::sendEvent(handle, &release);
}

using ViewLayoutOnXvfb = testing_support::QtOnXvfb;

TEST_F(ViewLayoutOnXvfb, PresetPlacesPanelsAndColumnsAndSavesWhatTheUserDragged) {
  testing_support::QtProgram program("view_layout_view_test", app_dir_, loop_,
                                     /*dialog_views=*/false);
  mainwindow::TMainForm& main = *program.main;
  main.Show();
  PumpUntil([&] { return testing_support::StartUpSettled(main); });
  ASSERT_TRUE(main.GetInitialized());
  main.Show();
  QGroupBox* tree = FindLayoutWidget<QGroupBox>(classlib::kDockGroupTree);
  QGroupBox* grid = FindLayoutWidget<QGroupBox>(classlib::kDockClipGrid);
  QGroupBox* clip = FindLayoutWidget<QGroupBox>(classlib::kDockClipPanel);
  QTableView* table = FindLayoutWidget<QTableView>("tvClips");
  QLabel* group_box = FindLayoutWidget<QLabel>("tvClipsGroupByBox");
  ASSERT_TRUE(tree && grid && clip && table && group_box);
  PumpUntil([&] { return tree->isVisible() && clip->isVisible(); });
  EXPECT_LT(LeftOf(*tree), LeftOf(*grid));
  EXPECT_LT(LeftOf(*grid), LeftOf(*clip));
  EXPECT_FALSE(group_box->isVisible());

  // A preset with the tree on the right, the clip panel hidden, the title column 210 pixels
  // wide and the group-by box shown.
  const std::string preset = app_dir_ + "PresetViews/Right.preset";
  mainwindow::DockLayout dock{{{classlib::kDockGroupTree, classlib::dsRight, true, 240},
                               {classlib::kDockClipGrid, classlib::dsClient, true, 0},
                               {classlib::kDockClipPanel, classlib::dsLeft, false, 300}}};
  mainwindow::GridLayout columns = main.CurrentGridLayout();
  ASSERT_EQ(columns.Columns[0].FieldName, "Title");
  columns.Columns[0].Width = 210;
  columns.View.GroupByBox = true;
  testing_support::WriteFileBytes(preset, "Preset View Configuration File\r\n");
  testing_support::WriteFileBytes(preset + ".dock", mainwindow::DockLayoutText(dock));
  testing_support::WriteFileBytes(preset + ".grid", mainwindow::GridLayoutText(columns));
  // The menu bar's "&Layouts" follows the menu as the program fills it anew.
  main.FillViewPresetMenu();
  QMenu* layouts = nullptr;
  for (QAction* action : table->window()->findChild<QMenuBar*>()->actions()) {
    if (action->text() == QStringLiteral("&Layouts")) layouts = action->menu();
  }
  ASSERT_NE(layouts, nullptr);
  emit layouts->aboutToShow();
  QStringList listed;
  for (QAction* action : layouts->actions()) listed << action->text();
  EXPECT_EQ(listed, (QStringList{"Right", "", "Save As.."}));
  layouts->actions().first()->trigger();
  PumpUntil([&] {
    return !clip->isVisible() && group_box->isVisible() && LeftOf(*tree) > LeftOf(*grid);
  });
  EXPECT_FALSE(clip->isVisible());
  EXPECT_GT(LeftOf(*tree), LeftOf(*grid));
  EXPECT_EQ(tree->width(), 240);
  EXPECT_TRUE(group_box->isVisible());
  EXPECT_TRUE(main.CheckBoxItemBandBoxView.Checked);
  EXPECT_EQ(table->horizontalHeader()->sectionSize(0), 210);

  const QRect frame = table->window()->frameGeometry();
  const std::string shot = std::string(QVN_ARTIFACTS_DIR) + "/quillvane_view_preset_restored.png";
  EXPECT_TRUE(x11::SaveScreenPng(server_->display_name(),
                                 desktop::Rect{frame.left(), frame.top(), frame.right() + 1,
                                               frame.bottom() + 1},
                                 shot))
      << shot;

  // The user widens the tree by 30 pixels and the title column to 250; the next save stores
  // both.
  // The splitters of the earlier placement are deleted later: the tree's own is the one shown.
  auto* middle = qobject_cast<QSplitter*>(tree->parentWidget());
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(middle->objectName().toStdString(), "DockSiteHorizontal");
  const int tree_at = middle->indexOf(tree);
  ASSERT_GT(tree_at, 0);
  DragHandle(*middle, tree_at, -30);
  table->horizontalHeader()->resizeSection(0, 250);
  EXPECT_EQ(tree->width(), 270);
  ASSERT_TRUE(main.SaveViewPreset(app_dir_ + "PresetViews/Back.preset", true, true, false));
  const mainwindow::DockLayout saved = mainwindow::ParseDockLayout(
      testing_support::ReadFileBytes(app_dir_ + "PresetViews/Back.preset.dock"));
  ASSERT_EQ(saved.Panels.size(), 3u);
  EXPECT_EQ(saved.Panels[0], (classlib::TDockPanelState{classlib::kDockGroupTree,
                                                         classlib::dsRight, true, 270}));
  const mainwindow::GridLayout saved_grid = mainwindow::ParseGridLayout(
      testing_support::ReadFileBytes(app_dir_ + "PresetViews/Back.preset.grid"));
  ASSERT_FALSE(saved_grid.Columns.empty());
  EXPECT_EQ(saved_grid.Columns[0].Width, 250);
  EXPECT_TRUE(saved_grid.View.GroupByBox);
  main.Hide();
}

TEST_F(ViewLayoutOnXvfb, HeaderClicksSortTheRowsAndTheNextSaveKeepsTheSort) {
  testing_support::QtProgram program("view_layout_view_test", app_dir_, loop_,
                                     /*dialog_views=*/false);
  mainwindow::TMainForm& main = *program.main;
  main.Show();
  PumpUntil([&] { return testing_support::StartUpSettled(main); });
  ASSERT_TRUE(main.GetInitialized());
  main.Show();
  dbc::TLEDRATable& clips = main.Store()->TableClips;
  ASSERT_TRUE(clips.Active());
  for (const char* title : {"pear", "apple", "fig"}) {
    testing_support::AppendClip(clips, {2, title, title, "Editor"});
  }
  ASSERT_TRUE(main.UpdateFilteredView(false));
  QTableView* table = FindLayoutWidget<QTableView>("tvClips");
  ASSERT_NE(table, nullptr);
  PumpUntil([&] { return table->isVisible() && table->model()->rowCount() == 3; });
  ASSERT_EQ(ShownTitles(*table), (QStringList{"pear", "apple", "fig"}));

  QHeaderView& header = *table->horizontalHeader();
  const struct {
    const char* name;
    QStringList shown;
    Qt::SortOrder order;
  } clicks[] = {
      {"first click: up", {"apple", "fig", "pear"}, Qt::AscendingOrder},
      {"second click: down", {"pear", "fig", "apple"}, Qt::DescendingOrder},
  };
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.name);
    ClickHeader(header, 0);
    PumpUntil([&] { return ShownTitles(*table) == click.shown; });
    EXPECT_EQ(ShownTitles(*table), click.shown);
    EXPECT_TRUE(header.isSortIndicatorShown());
    EXPECT_EQ(header.sortIndicatorSection(), 0);
    EXPECT_EQ(header.sortIndicatorOrder(), click.order);
  }
  // With column grouping on (View > "Band Config"), the header's menu groups by the title, and
  // ends the grouping and the sort again.
  EXPECT_FALSE(ChooseHeaderMenuItem(header, 0, QStringLiteral("Group By This Column")));
  main.MainMenuToolbar.Find("ItemBandConfig")->Click();
  const struct {
    const char* item;
    QStringList shown;
  } choices[] = {
      // Each title under its own group header row.
      {"Group By This Column",
       {QStringLiteral("\u25BE Title: apple (1)"), "apple", QStringLiteral("\u25BE Title: fig (1)"),
        "fig", QStringLiteral("\u25BE Title: pear (1)"), "pear"}},
      {"Clear Grouping", {"pear", "fig", "apple"}},
      {"Clear Sorting", {"pear", "apple", "fig"}},
  };
  for (const auto& choice : choices) {
    SCOPED_TRACE(choice.item);
    EXPECT_TRUE(ChooseHeaderMenuItem(header, 0, QString::fromLatin1(choice.item)));
    PumpUntil([&] { return ShownTitles(*table) == choice.shown; });
    EXPECT_EQ(ShownTitles(*table), choice.shown);
  }
  EXPECT_FALSE(header.isSortIndicatorShown());
  ClickHeader(header, 0);
  ClickHeader(header, 0);
  PumpUntil([&] { return ShownTitles(*table) == QStringList{"pear", "fig", "apple"}; });

  // The shown row is the clip the program works on.
  table->selectRow(0);
  PumpUntil([&] { return main.GetCurrentClipIndex() == 1; });
  EXPECT_EQ(main.GetCurrentClipIndex(), 1);

  const QRect frame = table->window()->frameGeometry();
  const std::string shot = std::string(QVN_ARTIFACTS_DIR) + "/quillvane_grid_sorted.png";
  EXPECT_TRUE(x11::SaveScreenPng(server_->display_name(),
                                 desktop::Rect{frame.left(), frame.top(), frame.right() + 1,
                                               frame.bottom() + 1},
                                 shot))
      << shot;
  ASSERT_TRUE(main.SaveViewPreset(app_dir_ + "PresetViews/Sorted.preset", false, true, false));
  const mainwindow::GridLayout saved = mainwindow::ParseGridLayout(
      testing_support::ReadFileBytes(app_dir_ + "PresetViews/Sorted.preset.grid"));
  EXPECT_EQ(saved.View.SortField, "Title");
  EXPECT_TRUE(saved.View.SortDescending);
  main.Hide();
}

}  // namespace
