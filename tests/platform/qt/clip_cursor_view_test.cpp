// The clip under the grid's cursor through Qt on a virtual display of the test's own: a click
// on a row and then the arrow, Page or End key (pressed through XTest) make the clip under the
// cursor the current one, shown in the clip panel, and a double-click on that highlighted row
// puts that clip, not the one clicked first, on the clipboard (read back with xclip).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTableView>

#include <chrono>
#include <string>
#include <vector>

#include "../x11/xclip_runner.h"
#include "clip_table_maker.h"
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "platform/x11/x11_pointer.h"
#include "qt_on_xvfb.h"
#include "qt_program.h"

namespace {

constexpr desktop::VirtualKey kVkNext = 0x22;  // Page Down
constexpr desktop::VirtualKey kVkEnd = 0x23;
constexpr desktop::VirtualKey kVkUp = 0x26;
constexpr desktop::VirtualKey kVkDown = 0x28;

using ClipCursorOnXvfb = testing_support::QtOnXvfb;

TEST_F(ClipCursorOnXvfb, TheClipUnderTheCursorIsCurrentAndTheOneADoubleClickCopies) {
  if (!testing_support::FindXclip()) GTEST_SKIP() << "xclip is not installed";
  testing_support::QtProgram program("clip_cursor_view_test", app_dir_, loop_,
                                     /*dialog_views=*/false);
  mainwindow::TMainForm& main = *program.main;
  main.Show();
  PumpUntil([&] { return testing_support::StartUpSettled(main); });
  ASSERT_TRUE(main.GetInitialized());
  main.Show();
  dbc::TLEDRATable& clip_table = main.Store()->TableClips;
  const std::vector<std::string> texts = {"the first clip 4q1", "the second clip 4q2",
                                          "the third clip 4q3"};
  clip_table.DisableControls();
  for (const std::string& text : texts) testing_support::AppendClip(clip_table, {2, text, text, "Editor"});
  clip_table.EnableControls();
  ASSERT_TRUE(main.UpdateFilteredView(false));
  ASSERT_EQ(main.tvClips.RowCount(), 3);

  auto* table = testing_support::VisibleTopLevel("MainForm")->findChild<QTableView*>("tvClips");
  auto* memo = table->window()->findChild<QPlainTextEdit*>("MemoRichEdit");
  ASSERT_NE(table, nullptr);
  ASSERT_NE(memo, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return table->model()->rowCount() == 3 && table->isVisible(); }));
  table->window()->activateWindow();
  x11::X11Pointer pointer(server_->display_name());
  const auto row_centre = [&](int row) {
    return table->viewport()->mapToGlobal(table->visualRect(table->model()->index(row, 1)).center());
  };
  const auto click_row = [&](int row, int clicks) {
    const QPoint at = row_centre(row);
    pointer.MoveTo(at.x(), at.y());
    for (int click = 0; click < clicks; ++click) {
      pointer.Press(x11::X11Pointer::Button::kLeft);
      pointer.Release(x11::X11Pointer::Button::kLeft);
    }
  };
  const auto clipboard_text = [&] {
    return testing_support::RunXclip(server_->display_name(), {"-selection", "clipboard", "-o"},
                                     "", [&] { loop_.ProcessMessages(); })
        .output;
  };

  struct Case {
    const char* name;
    desktop::VirtualKey key;
    int row;  // where the cursor goes from the first row
  } const cases[] = {
      {"Down", kVkDown, 1},
      {"Page Down", kVkNext, 2},
      {"End", kVkEnd, 2},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    click_row(0, 1);
    ASSERT_TRUE(PumpUntil([&] { return memo->toPlainText().toStdString() == texts[0]; }))
        << "the clicked clip did not show";
    ASSERT_TRUE(PumpUntil([&] { return table->hasFocus(); }));
    TypeKey(row.key);
    const std::string& expected = texts[static_cast<std::size_t>(row.row)];
    EXPECT_TRUE(PumpUntil([&] { return table->currentIndex().row() == row.row; }));
    // The panel follows the cursor, and stays with it.
    EXPECT_TRUE(PumpUntil([&] { return memo->toPlainText().toStdString() == expected; }))
        << "the panel shows " << memo->toPlainText().toStdString();
    Pump(std::chrono::milliseconds(300));
    EXPECT_EQ(memo->toPlainText().toStdString(), expected);
    EXPECT_EQ(main.ClipPanel.MemoRichEdit.Text(), expected);
    click_row(row.row, 2);
    std::string copied;
    EXPECT_TRUE(PumpUntil([&] { return (copied = clipboard_text()) == expected; }))
        << "the double-click copied " << copied;
  }
  // Up from the last row: the panel follows back.
  TypeKey(kVkUp);
  EXPECT_TRUE(PumpUntil([&] { return memo->toPlainText().toStdString() == texts[1]; }));
  EXPECT_TRUE(ShootFrameWhenStill(*table->window(), "quillvane_clip_cursor.png"));
}

}  // namespace
