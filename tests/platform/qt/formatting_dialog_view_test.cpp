// The formatting dialog through Qt on a virtual display of the test's own, opened from the main
// window on a text: a page is chosen in its tree, "Change Case" and UPPERCASE are ticked, the
// preview shows the result at once, the status bar and the preset menu are there, and Accept
// hands the result back. A screenshot goes to the artifacts folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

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

QWidget* FindFormattingDialog() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->objectName() == QLatin1String("FormattingForm") && top->isVisible()) return top;
  }
  return nullptr;
}

// Runs the step once the dialog shows (inside its modal run), checking every 50 ms.
void WhenFormattingDialogShows(std::function<void(QWidget&)> step) {
  QTimer::singleShot(50, [step] {
    if (QWidget* dialog = FindFormattingDialog()) {
      step(*dialog);
    } else {
      WhenFormattingDialogShows(step);
    }
  });
}

class FormattingDialogOnXvfb : public testing_support::QtOnXvfb {};

TEST_F(FormattingDialogOnXvfb, OpensFromTheMainWindowPreviewsLiveAndAccepts) {
  testing_support::QtProgram program("formatting_dialog_view_test", app_dir_, loop_);
  std::unique_ptr<mainwindow::TMainForm>& main = program.main;
  std::unique_ptr<mainwindow::TOptionsForm>& options = program.options;
  main->Show();
  Pump(std::chrono::seconds(10), [&] { return main->GetInitialized(); });
  ASSERT_TRUE(main->GetInitialized());

  QString preview_text;
  QString menus;
  bool has_status_bar = false;
  bool shot_saved = false;
  WhenFormattingDialogShows([&](QWidget& dialog) {
    auto* tree = dialog.findChild<QTreeWidget*>("OptionTreeTreeView");
    const QList<QTreeWidgetItem*> found = tree->findItems("Transform and Sort", Qt::MatchRecursive);
    if (!found.isEmpty()) tree->setCurrentItem(found.front());
    dialog.findChild<QGroupBox*>("ChangeCaseCheckGroupBox")->setChecked(true);
    dialog.findChild<QCheckBox*>("RadioButtonUppercase")->setChecked(true);
    QTimer::singleShot(300, [&, dialog_widget = &dialog] {
      preview_text = dialog_widget->findChild<QPlainTextEdit*>("PreviewRichEdit")->toPlainText();
      has_status_bar = dialog_widget->findChild<QStatusBar*>("StatusBar") != nullptr;
      if (auto* bar = dialog_widget->findChild<QMenuBar*>()) {
        for (QAction* action : bar->actions()) menus += action->text() + QLatin1Char('|');
      }
      const QRect frame = dialog_widget->frameGeometry();
      shot_saved = x11::SaveScreenPng(
          server_->display_name(),
          desktop::Rect{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1},
          std::string(QVN_ARTIFACTS_DIR) + "/quillvane_formatting_dialog.png");
      dialog_widget->findChild<QPushButton*>("AcceptButton")->click();
    });
  });
  std::string text = "  hello. i think\nso  ";
  EXPECT_TRUE(main->ExecuteFormattingOnText(text));
  EXPECT_EQ(text, "HELLO. I THINK\r\nSO");
  EXPECT_EQ(preview_text.toStdString(), "HELLO. I THINK\nSO");
  EXPECT_EQ(menus, QStringLiteral("&Presets|&User Tools|&Help|"));
  EXPECT_TRUE(has_status_bar);
  EXPECT_TRUE(shot_saved);
  options.reset();
  main.reset();
}

}  // namespace
