// The main window's clip list through Qt on a virtual display of the test's own: 1,000 clips
// listed in the QTableView, typing into the quick search box through XTest narrows the list
// (read back from the grid model), the selected clip's text shows in the text panel with the
// search term marked, and Ctrl+F moves the focus to the highlight box from the memo and to the
// search box from elsewhere. A screenshot of the filtered window goes to the artifacts folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTableView>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "qt_on_xvfb.h"
#include "qt_program.h"
#include "xdotool_clicks.h"
#include "clip_table_maker.h"
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/message_loop.h"
#include "platform/qt/qt_platform.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_program_window.h"
#include "support/temp_dir.h"

// Qt's D-Bus and font set-up keep allocations for the process's life.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libfontconfig.so\n";
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClips = 1000;

template <typename Widget>
Widget* FindWidget(const char* name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* found = top->findChild<Widget*>(QString::fromLatin1(name))) return found;
  }
  return nullptr;
}

// Texts of a few words; about one clip in eight holds "amber".
std::vector<testing_support::ClipRow> GenerateClips() {
  const std::vector<std::string> words = {"river", "stone", "Amber", "cloud", "maple",
                                          "north", "quartz", "ember"};
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> word(0, words.size() - 1);
  std::vector<testing_support::ClipRow> clips;
  for (int i = 1; i <= kClips; ++i) {
    std::string text;
    for (int w = 0; w < 4; ++w) text += (w ? " " : "") + words[word(random)];
    clips.push_back({2, "Clip " + std::to_string(i), text + "\r\nsecond line " + text, "Editor"});
  }
  return clips;
}

bool Contains(const std::string& text, const std::string& lower_term) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find(lower_term) != std::string::npos;
}

using ClipListOnXvfb = testing_support::QtOnXvfb;

TEST_F(ClipListOnXvfb, TypingNarrowsTheListAndTheSelectedClipShowsItsMarks) {
  testing_support::QtProgram program("clip_list_view_test", app_dir_, loop_, /*dialog_views=*/false);
  std::unique_ptr<mainwindow::TMainForm>& main = program.main;
  std::unique_ptr<mainwindow::TOptionsForm>& options = program.options;
  main->Show();
  PumpUntil([&] { return testing_support::StartUpSettled(*main); });
  ASSERT_TRUE(main->GetInitialized());
  main->Show();

  const std::vector<testing_support::ClipRow> clips = GenerateClips();
  // The clip store's table, filled while its controls wait.
  dbc::TLEDRATable& clip_table = main->Store()->TableClips;
  ASSERT_TRUE(clip_table.Active());
  clip_table.DisableControls();
  for (const auto& clip : clips) testing_support::AppendClip(clip_table, clip);
  clip_table.EnableControls();
  ASSERT_TRUE(main->UpdateFilteredView(false));
  ASSERT_EQ(main->tvClips.RowCount(), kClips);

  QLineEdit* box = FindWidget<QLineEdit>("Item_QuickSearchEdit");
  QTableView* table = FindWidget<QTableView>("tvClips");
  QPlainTextEdit* memo = FindWidget<QPlainTextEdit>("MemoRichEdit");
  ASSERT_NE(box, nullptr);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(memo, nullptr);
  box->window()->activateWindow();
  box->setFocus();
  PumpUntil([&] { return box->hasFocus(); });

  x11::X11Desktop desktop(server_->display_name());
  const std::string typed = "AMBER";
  for (std::size_t at = 0; at < typed.size(); ++at) {
    const auto letter = static_cast<desktop::VirtualKey>(typed[at]);
    desktop.keyboard().SendKey(letter, desktop::KeyDirection::kDown);
    desktop.keyboard().SendKey(letter, desktop::KeyDirection::kUp);
    ASSERT_TRUE(PumpUntil([&] { return box->text().size() == static_cast<qsizetype>(at + 1); }))
        << "the box did not take " << typed[at];
  }
  PumpUntil([&] {
    return main->GetQuickFilterText() == "amber" && !main->IsFilterUpdatePending();
  });
  ASSERT_EQ(box->text().toStdString(), "amber");

  std::vector<std::int32_t> expected;
  for (int i = 0; i < kClips; ++i) {
    if (Contains(clips[static_cast<std::size_t>(i)].text, "amber")) expected.push_back(i + 1);
  }
  ASSERT_FALSE(expected.empty());
  ASSERT_LT(expected.size(), static_cast<std::size_t>(kClips));
  std::vector<std::int32_t> listed;
  for (int row = 0; row < main->tvClips.RowCount(); ++row) {
    listed.push_back(std::stoi(main->tvClips.CellText(row, 0)));
  }
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(table->model()->rowCount(), static_cast<int>(expected.size()));

  table->selectRow(1);
  // The panel shows the clip at once; its search marks follow the highlight timer.
  const classlib::TRichMemo& memo_model = main->ClipPanel.MemoRichEdit;
  PumpUntil([&] {
    return main->GetCurrentClipIndex() == expected[1] && !memo_model.Marks().empty() &&
           memo->extraSelections().size() == static_cast<qsizetype>(memo_model.Marks().size());
  });
  const std::string text = clips[static_cast<std::size_t>(expected[1] - 1)].text;
  EXPECT_EQ(main->GetCurrentClipIndex(), expected[1]);
  EXPECT_EQ(memo_model.Text(), text);
  EXPECT_FALSE(memo_model.Marks().empty());
  EXPECT_EQ(memo->extraSelections().size(), static_cast<qsizetype>(memo_model.Marks().size()));
  for (const QTextEdit::ExtraSelection& mark : memo->extraSelections()) {
    EXPECT_EQ(mark.cursor.selectedText().toLower().toStdString(), "amber");
  }

  EXPECT_TRUE(ShootFrameWhenStill(*box->window(), "quillvane_clip_list_filtered.png"));

  // Ctrl+F in the memo goes to the highlight box; anywhere else, to the search box.
  const auto press_ctrl_f = [&] {
    desktop.keyboard().SendKey(desktop::kVkControl, desktop::KeyDirection::kDown);
    desktop.keyboard().SendKey('F', desktop::KeyDirection::kDown);
    desktop.keyboard().SendKey('F', desktop::KeyDirection::kUp);
    desktop.keyboard().SendKey(desktop::kVkControl, desktop::KeyDirection::kUp);
  };
  QLineEdit* highlight = FindWidget<QLineEdit>("TBXEditItemMemoHighlight");
  ASSERT_NE(highlight, nullptr);
  EXPECT_EQ(highlight->text().toStdString(), "amber");
  memo->setFocus();
  PumpUntil([&] { return memo->hasFocus(); });
  press_ctrl_f();
  PumpUntil([&] { return highlight->hasFocus(); });
  EXPECT_TRUE(highlight->hasFocus());
  table->setFocus();
  PumpUntil([&] { return table->hasFocus(); });
  press_ctrl_f();
  PumpUntil([&] { return box->hasFocus(); });
  EXPECT_TRUE(box->hasFocus());

  // Escape in the box empties it and lists every clip again.
  desktop.keyboard().SendKey(0x1B, desktop::KeyDirection::kDown);
  desktop.keyboard().SendKey(0x1B, desktop::KeyDirection::kUp);
  PumpUntil([&] {
    return box->text().isEmpty() && !main->IsFilterUpdatePending() &&
           main->tvClips.RowCount() == kClips;
  });
  EXPECT_TRUE(box->text().isEmpty());
  EXPECT_EQ(main->tvClips.RowCount(), kClips);
  options.reset();
  main.reset();
}

}  // namespace

// Moving a clip to the top reserves its new Index with a row appended and deleted by a statement;
// the list on screen then holds the same clips, with no empty row for the reservation, and the
// status line counts them.
TEST_F(ClipListOnXvfb, AClipMovedToTheTopLeavesNoEmptyRow) {
  testing_support::QtProgram program("clip_list_view_test", app_dir_, loop_, /*dialog_views=*/false);
  std::unique_ptr<mainwindow::TMainForm>& main = program.main;
  main->Show();
  PumpUntil([&] { return testing_support::StartUpSettled(*main); });
  ASSERT_TRUE(main->GetInitialized());
  main->Show();
  dbc::TLEDRATable& clip_table = main->Store()->TableClips;
  clip_table.DisableControls();
  testing_support::AppendClip(clip_table, {2, "older", "the older clip", "Editor"});
  testing_support::AppendClip(clip_table, {2, "newer", "the newer clip", "Editor"});
  clip_table.EnableControls();
  ASSERT_TRUE(main->UpdateFilteredView(false));
  QTableView* table = FindWidget<QTableView>("tvClips");
  ASSERT_NE(table, nullptr);
  const auto titles = [&] {
    QStringList shown;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
      shown << table->model()->index(row, 0).data().toString();
    }
    return shown;
  };
  ASSERT_TRUE(PumpUntil([&] { return titles() == QStringList{"older", "newer"}; }))
      << titles().join('|').toStdString();
  main->UpdateDateOfClipOnPaste(1);
  // The moved clip takes the next Index, so the list shows it last.
  PumpUntil([&] { return titles().mid(0, 2) == QStringList{"newer", "older"}; });
  EXPECT_EQ(titles(), (QStringList{"newer", "older"}));
  EXPECT_EQ(main->tvClips.RowCount(), 2);
  EXPECT_EQ(table->model()->rowCount(), 2);
  // The status line still counts the rows.
  QStatusBar* status = table->window()->findChild<QStatusBar*>();
  ASSERT_NE(status, nullptr);
  const QList<QLabel*> panels = status->findChildren<QLabel*>();
  ASSERT_FALSE(panels.isEmpty());
  PumpUntil([&] { return panels.front()->text().contains("  |  2 rows"); });
  EXPECT_TRUE(panels.front()->text().contains("  |  2 rows")) << panels.front()->text().toStdString();
}

TEST_F(ClipListOnXvfb, ARightClickOnARowOpensTheClipMenuOnThatClip) {
  testing_support::QtProgram program("clip_list_menu_test", app_dir_, loop_, /*dialog_views=*/false);
  std::unique_ptr<mainwindow::TMainForm>& main = program.main;
  main->Show();
  PumpUntil([&] { return testing_support::StartUpSettled(*main); });
  ASSERT_TRUE(main->GetInitialized());
  dbc::TLEDRATable& clip_table = main->Store()->TableClips;
  clip_table.DisableControls();
  testing_support::AppendClip(clip_table, {2, "first", "the first clip", "Editor"});
  testing_support::AppendClip(clip_table, {2, "second", "the second clip", "Shell"});
  clip_table.EnableControls();
  ASSERT_TRUE(main->UpdateFilteredView(false));
  QTableView* table = FindWidget<QTableView>("tvClips");
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return table->model()->rowCount() == 2 && testing_support::ShownOnScreen(*table); }));

  const QRect row = table->visualRect(table->model()->index(1, 0));
  const QPoint at = table->viewport()->mapToGlobal(row.center());
  ASSERT_EQ(testing_support::ClickAt(at, 3), 0) << "xdotool";
  QMenu* menu = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu != nullptr && menu->objectName() == QLatin1String("PopupMenuClipList");
  }));
  QStringList shown;
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator()) shown << action->text();
  }
  EXPECT_EQ(shown.front().toStdString(), "Copy Selected Clip to Clipboard");
  EXPECT_EQ(shown.size(), 10);
  EXPECT_EQ(main->GetCurrentClipIndex(), 2) << "the right-clicked row is the clip acted on";
  for (QAction* action : menu->actions()) {
    if (action->text() == QLatin1String("Delete Selected Clip")) {
      EXPECT_TRUE(action->isEnabled());
    }
  }
  const QRect shot = table->window()->frameGeometry().united(menu->frameGeometry());
  EXPECT_TRUE(ShootAreaWhenStill(shot, "quillvane_clip_list_menu.png"));
  menu->close();
}
