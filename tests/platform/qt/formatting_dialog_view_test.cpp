// The formatting dialog through Qt on a virtual display of the test's own, opened from the main
// window on a text: a page is chosen in its tree, "Change Case" and UPPERCASE are ticked, the
// preview shows the result at once, the status bar and the preset menu are there, and Accept
// hands the result back. The preview wraps and takes the fixed font as its boxes say. Its
// "&User Tools" menu lists the tools file read at start above "&Configure User Tools..", which
// opens "Tool Options" on them. Screenshots go to the artifacts folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QMenu>
#include <QTreeWidget>
#include <QGroupBox>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "qt_on_xvfb.h"
#include "qt_program.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/qt/qt_platform.h"
#include "platform/x11/x11_program_window.h"

namespace {

// Drives the formatting dialog while the call that opened it is still running.
// ExecuteFormattingOnText returns only after the dialog closes, so each test first registers a
// step that waits for the dialog and then makes the call. The step works the widgets by object
// name, waits for the outcome, copies what it sees into the test's local variables and clicks
// AcceptButton. That click ends the call, and the expectations on those variables follow it. The
// lookup asks for a visible window because a hidden one of the same name may not be in use yet.
QWidget* FindFormattingDialog() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->objectName() == QLatin1String("FormattingForm") && top->isVisible()) return top;
  }
  return nullptr;
}

// Runs the step once the dialog shows (inside its modal run), checking every 50 ms.
void WhenFormattingDialogShows(std::function<void(QWidget&)> step) {
  testing_support::WhenShown(FindFormattingDialog, std::move(step));
}

// Runs the step once the top-level window of that name shows, checking every 50 ms.
void WhenUserToolsWindowShows(const char* name, std::function<void(QWidget&)> step) {
  testing_support::WhenTopLevelShows(name, std::move(step));
}

// QRect's right() and bottom() name the last pixel inside the area, so one is added to get the
// edge just past it: an area at left 10 and 100 wide has right() 109 and is passed on as 110.
bool SaveUserToolsShot(const std::string& display, const QRect& area, const std::string& file) {
  return x11::SaveScreenPng(
      display, desktop::Rect{area.left(), area.top(), area.right() + 1, area.bottom() + 1},
      std::string(QVN_ARTIFACTS_DIR) + "/" + file);
}

// Adds nothing to its base, which supplies app_dir_, loop_, server_ and PumpUntil; it gives these
// tests their suite name.
class FormattingDialogOnXvfb : public testing_support::QtOnXvfb {};

TEST_F(FormattingDialogOnXvfb, OpensFromTheMainWindowPreviewsLiveAndAccepts) {
  testing_support::QtProgram program("formatting_dialog_view_test", app_dir_, loop_);
  std::unique_ptr<mainwindow::TMainForm>& main = program.main;
  std::unique_ptr<mainwindow::TOptionsForm>& options = program.options;
  main->Show();
  PumpUntil([&] { return testing_support::StartUpSettled(*main); });
  // The result of PumpUntil is not read, so this check is what stops the test when start-up did
  // not finish.
  ASSERT_TRUE(main->GetInitialized());

  // These outlive the step that fills them by reference, and they start at values the expectations
  // reject, so a step that never ran fails the test.
  QString preview_text;
  QString menus;
  bool has_status_bar = false;
  bool shot_saved = false;
  WhenFormattingDialogShows([&](QWidget& dialog) {
    auto* tree = dialog.findChild<QTreeWidget*>("OptionTreeTreeView");
    // The page may sit below the top level of the tree, hence the recursive search. If it is not
    // found, the current page stays selected.
    const QList<QTreeWidgetItem*> found = tree->findItems("Transform and Sort", Qt::MatchRecursive);
    if (!found.isEmpty()) tree->setCurrentItem(found.front());
    dialog.findChild<QGroupBox*>("ChangeCaseCheckGroupBox")->setChecked(true);
    dialog.findChild<QCheckBox*>("RadioButtonUppercase")->setChecked(true);
    auto* preview = dialog.findChild<QPlainTextEdit*>("PreviewRichEdit");
    testing_support::WhenHolds([preview] { return preview->toPlainText() == QStringLiteral("HELLO. I THINK\nSO"); },
                               [&, dialog_widget = &dialog, preview] {
      preview_text = preview->toPlainText();
      has_status_bar = dialog_widget->findChild<QStatusBar*>("StatusBar") != nullptr;
      if (auto* bar = dialog_widget->findChild<QMenuBar*>()) {
        // A bar after each title lets one string comparison check the titles, their shortcut marks
        // and their order.
        for (QAction* action : bar->actions()) menus += action->text() + QLatin1Char('|');
      }
      const QRect frame = dialog_widget->frameGeometry();
      shot_saved = x11::SaveScreenPng(
          server_->display_name(),
          desktop::Rect{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1},
          std::string(QVN_ARTIFACTS_DIR) + "/quillvane_formatting_dialog.png");
      dialog_widget->findChild<QPushButton*>("AcceptButton")->click();
    }, "the preview did not turn upper case");
  });
  std::string text = "  hello. i think\nso  ";
  EXPECT_TRUE(main->ExecuteFormattingOnText(text));
  // The outer blanks are gone and the bare \n of the input comes back as \r\n, while the preview's
  // toPlainText gives the same break as \n.
  EXPECT_EQ(text, "HELLO. I THINK\r\nSO");
  EXPECT_EQ(preview_text.toStdString(), "HELLO. I THINK\nSO");
  EXPECT_EQ(menus, QStringLiteral("&Presets|&User Tools|&Help|"));
  EXPECT_TRUE(has_status_bar);
  EXPECT_TRUE(shot_saved);
  // Both names refer to the program's own pointers, so the forms are destroyed here, options
  // first, before program itself goes out of scope.
  options.reset();
  main.reset();
}

TEST_F(FormattingDialogOnXvfb, ThePreviewWrapsAndTakesTheFixedFontAsItsBoxesSay) {
  testing_support::QtProgram program("formatting_dialog_view_test", app_dir_, loop_);
  program.main->Show();
  PumpUntil([&] { return testing_support::StartUpSettled(*program.main); });
  ASSERT_TRUE(program.main->GetInitialized());
  // Each starts as the opposite of what is expected below, so a reading that was never taken
  // cannot pass.
  QPlainTextEdit::LineWrapMode wrap_before = QPlainTextEdit::WidgetWidth;
  QPlainTextEdit::LineWrapMode wrap_after = QPlainTextEdit::NoWrap;
  QString family_before, family_after;
  bool shot_saved = false;
  WhenFormattingDialogShows([&](QWidget& dialog) {
    auto* preview = dialog.findChild<QPlainTextEdit*>("PreviewRichEdit");
    ASSERT_NE(preview, nullptr);
    wrap_before = preview->lineWrapMode();
    family_before = preview->font().family();
    dialog.findChild<QCheckBox*>("CheckBoxWordWrap")->setChecked(true);
    dialog.findChild<QCheckBox*>("CheckBoxFixedFont")->setChecked(true);
    // Both changes must hold together before anything is read, so the values are not taken between
    // the two ticks.
    testing_support::WhenHolds([preview] {
      return preview->lineWrapMode() == QPlainTextEdit::WidgetWidth &&
             preview->font().family() == QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }, [&, dialog_widget = &dialog, preview] {
      wrap_after = preview->lineWrapMode();
      family_after = preview->font().family();
      const QRect frame = dialog_widget->frameGeometry();
      shot_saved = x11::SaveScreenPng(
          server_->display_name(),
          desktop::Rect{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1},
          std::string(QVN_ARTIFACTS_DIR) + "/quillvane_formatting_preview_wrapped.png");
      dialog_widget->findChild<QPushButton*>("AcceptButton")->click();
    }, "the preview did not wrap in the fixed font");
  });
  std::string text;
  // Forty times 15 characters make one line of 600 with no break in it, long enough to show
  // wrapping.
  for (int word = 0; word < 40; ++word) text += "wrapping words ";
  EXPECT_TRUE(program.main->ExecuteFormattingOnText(text));
  EXPECT_EQ(wrap_before, QPlainTextEdit::NoWrap) << "the box starts unticked";
  EXPECT_EQ(wrap_after, QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(family_after, QFontDatabase::systemFont(QFontDatabase::FixedFont).family())
      << "Fixedsys is the desktop's fixed-width face here";
  EXPECT_FALSE(family_before.isEmpty());
  // Asked after the dialog has closed: the form still reports the ticked box.
  EXPECT_TRUE(program.main->FormattingForm().PreviewWraps());
  EXPECT_TRUE(shot_saved);
  program.options.reset();
  program.main.reset();
}

TEST_F(FormattingDialogOnXvfb, UserToolsMenuListsTheToolsFileAndOpensToolOptions) {
  // Written before the program is made, because the tools are read at start. The temporary stream
  // closes at the end of this statement, which puts the text on disk, and binary mode keeps each
  // \r\n as written. Entry 1 has the title "-" and no program: it becomes a separator in the menu
  // but still counts as one of the three tools.
  std::ofstream(app_dir_ + "Quillvane_UserTools.ini", std::ios::binary)
      << "[UserTools]\r\nTool_Count=3\r\nTitle0=Sort lines\r\nProgramFile0=/usr/bin/sort\r\n"
         "Title1=-\r\nTitle2=Word count\r\nProgramFile2=/usr/bin/wc\r\n"
         "Parameters2=-w &Quote;%infile%&Quote;\r\n";
  testing_support::QtProgram program("formatting_user_tools_view_test", app_dir_, loop_);
  std::unique_ptr<mainwindow::TMainForm>& main = program.main;
  main->Show();
  PumpUntil([&] { return testing_support::StartUpSettled(*main); });
  ASSERT_TRUE(main->GetInitialized());

  QStringList items;
  int listed = -1;
  bool help_enabled = true;
  bool menu_shot = false;
  bool options_shot = false;
  WhenFormattingDialogShows([&](QWidget& dialog) {
    auto* bar = dialog.findChild<QMenuBar*>();
    QAction* tools = nullptr;
    for (QAction* action : bar->actions()) {
      if (action->text() == QStringLiteral("&User Tools")) tools = action;
    }
    // The dialog is accepted even on this failure, as ExecuteFormattingOnText would otherwise go
    // on waiting.
    if (tools == nullptr) {
      ADD_FAILURE() << "no User Tools menu";
      dialog.findChild<QPushButton*>("AcceptButton")->click();
      return;
    }
    bar->setActiveAction(tools);
    // Waits for entries as well as visibility, since last() below needs a list that is not empty.
    testing_support::WhenHolds([tools] { return tools->menu()->isVisible() && !tools->menu()->actions().isEmpty(); },
                               [&, dialog_widget = &dialog, tools] {
      QMenu* menu = tools->menu();
      for (QAction* action : menu->actions()) items << (action->isSeparator() ? "-" : action->text());
      // The menu is a window of its own and can reach past the dialog's frame, so the picture
      // covers both rectangles.
      menu_shot = SaveUserToolsShot(server_->display_name(),
                                    dialog_widget->frameGeometry().united(menu->geometry()),
                                    "quillvane_user_tools_menu.png");
      QAction* configure = menu->actions().last();
      menu->hide();
      // Registered before trigger(), so the step is already waiting when the options window opens.
      WhenUserToolsWindowShows("ToolsManagerEditor_Form", [&](QWidget& options) {
        if (auto* list = options.findChild<QTreeWidget*>("ListView1")) listed = list->topLevelItemCount();
        help_enabled = options.findChild<QPushButton*>("ButtonHelp")->isEnabled();
        // A window Qt calls visible may not be drawn on the display yet, and the screenshot is
        // taken from the display.
        testing_support::WhenHolds([shown = &options] { return testing_support::ShownOnScreen(*shown); },
                                   [&, shown = &options] {
          options_shot = SaveUserToolsShot(server_->display_name(), shown->frameGeometry(),
                                           "quillvane_user_tools_options.png");
          shown->findChild<QPushButton*>("ButtonCancel")->click();
        }, "the user tools' options did not show on the screen");
      });
      configure->trigger();
      // The formatting dialog is accepted only once the options window is gone, so the two close
      // in the reverse order of opening.
      testing_support::WhenHolds(
          [] { return testing_support::VisibleTopLevel("ToolsManagerEditor_Form") == nullptr; },
          [dialog_widget] { dialog_widget->findChild<QPushButton*>("AcceptButton")->click(); },
          "the user tools' options did not close");
    }, "the User Tools menu did not open");
  });
  std::string text = "text";
  EXPECT_TRUE(main->ExecuteFormattingOnText(text));
  EXPECT_EQ(items.join(QLatin1Char('|')).toStdString(),
            "Sort lines|-|Word count|&Configure User Tools..");
  // The separator is a row here too, which makes three rows from two programs.
  EXPECT_EQ(listed, 3);
  EXPECT_FALSE(help_enabled) << "the dialog's help has nothing to show";
  EXPECT_TRUE(menu_shot);
  EXPECT_TRUE(options_shot);
  EXPECT_EQ(main->FormattingForm().ToolsManager.GetCount(), 3) << "Cancel kept the list";
  program.options.reset();
  main.reset();
}

}  // namespace
