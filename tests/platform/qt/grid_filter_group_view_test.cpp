// The clip grid's filter buttons and group rows on the real window (View > "Band Config" on): a
// value chosen in a column's filter list narrows the rows, a column header dragged onto the
// group-by box with the mouse groups the rows under header rows, and a click on a header row
// folds its group, as Left does on the keyboard (Right opens it again). Screenshots of the open
// list, the filtered and the grouped grid go to the artifacts folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTableView>

#include <chrono>
#include <string>
#include <vector>

#include "clip_table_maker.h"
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "platform/qt/qt_grid_header.h"
#include "platform/x11/x11_pointer.h"
#include "platform/x11/x11_program_window.h"
#include "qt_on_xvfb.h"
#include "qt_program.h"

namespace {


template <typename Widget>
Widget* FindGridWidget(const char* name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* found = top->findChild<Widget*>(QString::fromLatin1(name))) return found;
  }
  return nullptr;
}

// Column 0 of every row the table shows, top to bottom.
QStringList GridRowTexts(QTableView& table) {
  QStringList texts;
  for (int row = 0; row < table.model()->rowCount(); ++row) {
    texts << table.model()->index(row, 0).data().toString();
  }
  return texts;
}

class GridFilterGroupOnXvfb : public testing_support::QtOnXvfb {
 protected:
  void SaveArea(const QRect& area, const std::string& name) {
    const std::string path = std::string(QVN_ARTIFACTS_DIR) + "/" + name;
    EXPECT_TRUE(x11::SaveScreenPng(server_->display_name(),
                                   desktop::Rect{area.left(), area.top(), area.right() + 1,
                                                 area.bottom() + 1},
                                   path))
        << path;
  }

  // Shows the started window and lists the clips in its grid; false when it could not.
  bool ShowWithClips(mainwindow::TMainForm& main,
                     const std::vector<testing_support::ClipRow>& rows) {
    main.Show();
    PumpUntil([&] { return testing_support::StartUpSettled(main); });
    if (!main.GetInitialized()) return false;
    main.Show();
    dbc::TLEDRATable& clips = main.Store()->TableClips;
    if (!clips.Active()) return false;
    for (const auto& row : rows) testing_support::AppendClip(clips, row);
    return main.UpdateFilteredView(false);
  }

  // Presses the section's filter button and, once the list shows, saves a screenshot of the
  // window with it and triggers its item of that text.
  void ChooseInFilterList(qtview::GridHeader& header,
                          int section, const QString& item, const std::string& shot) {
    bool chosen = false;
    QStringList offered;
    testing_support::WhenTopLevelShows("tvClipsFilterList", [&](QWidget& shown) {
      auto& list = static_cast<QMenu&>(shown);
      if (!shot.empty()) SaveArea(header.window()->frameGeometry().united(list.geometry()), shot);
      for (QAction* action : list.actions()) {
        offered << action->text();
        if (action->text() == item) {
          action->trigger();
          chosen = true;
        }
      }
      list.close();
    });
    const QPointF at = header.FilterButtonRect(section).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, header.viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header.viewport(), &press);
    PumpUntil([&] { return chosen; });
    EXPECT_TRUE(chosen) << item.toStdString() << " not in: " << offered.join('|').toStdString();
  }
};

TEST_F(GridFilterGroupOnXvfb, FilterListNarrowsRowsAndHeaderDraggedToTheBoxGroupsThem) {
  testing_support::QtProgram program("grid_filter_group_view_test", app_dir_, loop_,
                                     /*dialog_views=*/false);
  mainwindow::TMainForm& main = *program.main;
  ASSERT_TRUE(ShowWithClips(main, {{2, "pear", "pear", "Mail"},
                                   {2, "apple", "apple", "Shell"},
                                   {2, "fig", "fig", "Mail"},
                                   {2, "plum", "plum", "Editor"}}));
  QTableView* table = FindGridWidget<QTableView>("tvClips");
  QLabel* group_box = FindGridWidget<QLabel>("tvClipsGroupByBox");
  ASSERT_TRUE(table && group_box);
  auto* header = dynamic_cast<qtview::GridHeader*>(table->horizontalHeader());
  ASSERT_NE(header, nullptr);
  PumpUntil([&] { return table->isVisible() && table->model()->rowCount() == 4; });
  ASSERT_EQ(GridRowTexts(*table), (QStringList{"pear", "apple", "fig", "plum"}));
  // "Band Config" shows the group-by box and turns on the filter buttons and column grouping.
  main.MainMenuToolbar.Find("ItemBandConfig")->Click();
  PumpUntil([&] { return group_box->isVisible(); });
  ASSERT_TRUE(main.tvClips.ViewSettings().ColumnFiltering);

  int application = -1;
  for (int section = 0; section < header->count(); ++section) {
    if (table->model()->headerData(section, Qt::Horizontal) == QStringLiteral("Application")) {
      application = section;
    }
  }
  ASSERT_GE(application, 0);
  ChooseInFilterList(*header, application, QStringLiteral("Mail"),
                     "quillvane_grid_filter_list.png");
  PumpUntil([&] { return GridRowTexts(*table) == QStringList{"pear", "fig"}; });
  EXPECT_EQ(GridRowTexts(*table), (QStringList{"pear", "fig"}));
  EXPECT_EQ(main.tvClips.ViewSettings().Filter, "Application = 'Mail'");
  // The list's button did not sort.
  EXPECT_TRUE(main.tvClips.ViewSettings().SortField.empty());
  // The panel's clip (plum) is filtered away: the last listed clip takes its place, and the
  // status bar counts the rows listed.
  QStatusBar* status = table->window()->findChild<QStatusBar*>();
  auto* memo = FindGridWidget<QPlainTextEdit>("MemoRichEdit");
  ASSERT_TRUE(status && memo);
  QLabel* status_text = status->findChildren<QLabel*>().value(0);
  ASSERT_NE(status_text, nullptr);
  const QString fig_status = QStringLiteral("ClipTitle:  fig  |  2 rows  |  1 selected");
  PumpUntil([&] { return status_text->text() == fig_status && memo->toPlainText() == "fig"; });
  EXPECT_EQ(status_text->text(), fig_status);
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("fig"));
  EXPECT_EQ(main.GetCurrentClipIndex(), 3);
  EXPECT_EQ(table->currentIndex().row(), 1);
  SaveArea(table->window()->frameGeometry(), "quillvane_grid_filtered.png");
  ChooseInFilterList(*header, application, QStringLiteral("(All)"), "");
  PumpUntil([&] { return table->model()->rowCount() == 4; });
  EXPECT_EQ(main.tvClips.ViewSettings().Filter, "");
  EXPECT_EQ(status_text->text(), QStringLiteral("ClipTitle:  fig  |  4 rows  |  1 selected"));
  // The header's menu clears a filter too.
  ChooseInFilterList(*header, application, QStringLiteral("(Non blanks)"), "");
  EXPECT_EQ(main.tvClips.ViewSettings().Filter, "Application IS NOT NULL");
  bool cleared = false;
  testing_support::WhenShownAndTaken([] { return QApplication::activePopupWidget(); },
                                     [&](QWidget& popup) {
                                       for (QAction* action : popup.actions()) {
                                         if (action->text() != QStringLiteral("Clear Filter")) continue;
                                         cleared = action->isEnabled();
                                         action->trigger();
                                       }
                                       popup.close();
                                       return true;
                                     });
  emit header->customContextMenuRequested(QPoint(header->sectionViewportPosition(0) + 10, 5));
  EXPECT_TRUE(cleared);
  EXPECT_EQ(main.tvClips.ViewSettings().Filter, "");

  // The Application header dragged onto the group-by box with the mouse.
  x11::X11Pointer pointer(server_->display_name());
  const QPoint from = header->viewport()->mapToGlobal(
      QPoint(header->sectionViewportPosition(application) + header->sectionSize(application) / 3,
             header->height() / 2));
  pointer.MoveTo(from.x(), from.y());
  pointer.Press(x11::X11Pointer::Button::kLeft);
  PumpUntil([] { return (QApplication::mouseButtons() & Qt::LeftButton) != 0; });
  const QPoint past = from + QPoint(QApplication::startDragDistance() + 4, 0);
  pointer.MoveTo(past.x(), past.y());
  PumpUntil([&] { return QWidget::mouseGrabber() == header->viewport(); });
  const QPoint box = group_box->mapToGlobal(group_box->rect().center());
  for (int step = 1; step <= 4; ++step) {
    const QPoint at = past + (box - past) * step / 4;
    pointer.MoveTo(at.x(), at.y());
  }
  PumpUntil([&] { return header->viewport()->cursor().shape() == Qt::DragMoveCursor; });
  pointer.Release(x11::X11Pointer::Button::kLeft);
  PumpUntil([&] { return main.tvClips.ViewSettings().GroupField == "Application"; });
  ASSERT_EQ(main.tvClips.ViewSettings().GroupField, "Application");
  const QStringList grouped{QStringLiteral("\u25BE Application: Editor (1)"), "plum",
                            QStringLiteral("\u25BE Application: Mail (2)"), "pear", "fig",
                            QStringLiteral("\u25BE Application: Shell (1)"), "apple"};
  PumpUntil([&] { return GridRowTexts(*table) == grouped; });
  EXPECT_EQ(GridRowTexts(*table), grouped);
  EXPECT_EQ(table->columnSpan(2, 0), table->model()->columnCount());
  EXPECT_EQ(group_box->text(), QStringLiteral("Grouped by: Application"));

  // A click on the Mail header row folds its two clips away; the rows keep their clips.
  const QRect mail_row = table->visualRect(table->model()->index(2, 0));
  const QPoint mail = table->viewport()->mapToGlobal(mail_row.center());
  pointer.MoveTo(mail.x(), mail.y());
  pointer.Press(x11::X11Pointer::Button::kLeft);
  pointer.Release(x11::X11Pointer::Button::kLeft);
  const QStringList folded{QStringLiteral("\u25BE Application: Editor (1)"), "plum",
                           QStringLiteral("\u25B8 Application: Mail (2)"),
                           QStringLiteral("\u25BE Application: Shell (1)"), "apple"};
  PumpUntil([&] { return GridRowTexts(*table) == folded; });
  EXPECT_EQ(GridRowTexts(*table), folded);
  table->selectRow(4);
  PumpUntil([&] { return main.GetCurrentClipIndex() == 2; });
  EXPECT_EQ(main.GetCurrentClipIndex(), 2);
  SaveArea(table->window()->frameGeometry(), "quillvane_grid_grouped.png");
  main.Hide();
}

// The arrow keys on the table: Left from a clip's row to its group's header row, Left again
// folds the group, Right opens it.
TEST_F(GridFilterGroupOnXvfb, LeftAndRightFoldAndOpenAGroupFromTheKeyboard) {
  testing_support::QtProgram program("grid_filter_group_view_test", app_dir_, loop_,
                                     /*dialog_views=*/false);
  mainwindow::TMainForm& main = *program.main;
  ASSERT_TRUE(ShowWithClips(main, {{2, "pear", "pear", "Mail"},
                                   {2, "apple", "apple", "Shell"},
                                   {2, "fig", "fig", "Mail"}}));
  QTableView* table = FindGridWidget<QTableView>("tvClips");
  ASSERT_NE(table, nullptr);
  classlib::TGridViewSettings settings = main.tvClips.ViewSettings();
  settings.GroupField = "Application";
  main.tvClips.SetViewSettings(settings);
  const QStringList open{QStringLiteral("\u25BE Application: Mail (2)"), "pear", "fig",
                         QStringLiteral("\u25BE Application: Shell (1)"), "apple"};
  PumpUntil([&] { return table->isVisible() && GridRowTexts(*table) == open; });
  ASSERT_EQ(GridRowTexts(*table), open);
  table->setFocus();
  table->setCurrentIndex(table->model()->index(2, 0));
  PumpUntil([&] { return main.tvClips.CellText(main.tvClips.FocusedRow(), 2) == "fig"; });
  const auto press = [&](Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(table, &event);
  };
  press(Qt::Key_Left);
  PumpUntil([&] { return table->currentIndex().row() == 0; });
  EXPECT_EQ(table->currentIndex().row(), 0) << "the Mail header row";
  EXPECT_EQ(main.tvClips.FocusedGroup(), 0);
  press(Qt::Key_Left);
  const QStringList folded{QStringLiteral("\u25B8 Application: Mail (2)"),
                           QStringLiteral("\u25BE Application: Shell (1)"), "apple"};
  PumpUntil([&] { return GridRowTexts(*table) == folded; });
  EXPECT_EQ(GridRowTexts(*table), folded);
  EXPECT_EQ(table->currentIndex().row(), 0) << "the cursor stays on the header row";
  SaveArea(table->window()->frameGeometry(), "quillvane_grid_folded_by_key.png");
  press(Qt::Key_Right);
  PumpUntil([&] { return GridRowTexts(*table) == open; });
  EXPECT_EQ(GridRowTexts(*table), open);
  main.Hide();
}

}  // namespace
