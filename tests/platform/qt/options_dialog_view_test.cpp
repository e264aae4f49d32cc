// The options dialog and a small dialog through Qt on a virtual display of the test's own:
// the main window stays on top (its window asks to be kept above others), the options dialog opens
// from it, a page is chosen in its tree, the custom fonts are switched on and accepted; the
// change is in Quillvane.ini and the clip list shows the chosen font; the controls show their
// captions. The file-name dialog
// answers with its edits. Screenshots of both dialogs go to the artifacts folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qt_on_xvfb.h"
#include "qt_program.h"
#include "mainwindow/form/get_filename_form.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/message_loop.h"
#include "platform/qt/qt_platform.h"
#include "platform/x11/x11_program_window.h"
#include "support/temp_dir.h"

namespace {

QWidget* FindDialogWidget(const char* dialog_name, const char* child_name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->objectName() != QLatin1String(dialog_name) || !top->isVisible()) continue;
    if (child_name == nullptr) return top;
    if (auto* found = top->findChild<QWidget*>(QString::fromLatin1(child_name))) return found;
  }
  return nullptr;
}

bool SaveWidgetShot(const std::string& display, QWidget& widget, const std::string& file) {
  const QRect frame = widget.frameGeometry();
  return x11::SaveScreenPng(display,
                            desktop::Rect{frame.left(), frame.top(), frame.right() + 1,
                                          frame.bottom() + 1},
                            std::string(QVN_ARTIFACTS_DIR) + "/" + file);
}

class OptionsDialogOnXvfb : public testing_support::QtOnXvfb {
 protected:
  // Runs the step once the named dialog shows (inside its modal run), checking every 50 ms.
  static void WhenDialogShows(const char* dialog_name, std::function<void(QWidget&)> step) {
    testing_support::WhenShown([dialog_name] { return FindDialogWidget(dialog_name, nullptr); },
                               std::move(step));
  }

  std::string SettingsText() const {
    std::ifstream in(app_dir_ + "Quillvane.ini", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(OptionsDialogOnXvfb, AnAcceptedFontIsSavedAndShownAndStayOnTopHolds) {
  testing_support::QtProgram program("options_dialog_view_test", app_dir_, loop_);
  qtview::QtPlatform& platform = program.platform;
  std::unique_ptr<mainwindow::TMainForm>& main = program.main;
  std::unique_ptr<mainwindow::TOptionsForm>& options = program.options;
  main->Show();
  Pump(std::chrono::seconds(10), [&] { return main->GetInitialized(); });
  ASSERT_TRUE(main->GetInitialized());
  main->RestoreFromTray();
  main->MainMenuToolbar.Find("Item_OnTopToggle")->Click();
  Pump(std::chrono::milliseconds(500));
  auto* window = dynamic_cast<QMainWindow*>(FindDialogWidget("MainForm", nullptr));
  ASSERT_NE(window, nullptr);
  // The window asks to be kept above others (Xvfb has no window manager to record it).
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  bool screenshot_saved = false;
  bool page_switched = false;
  bool limits_saved = false;
  bool hotkeys_saved = false;
  bool win_key_beside = false;
  QString image_limits_title;
  WhenDialogShows("OptionsForm", [&](QWidget& dialog) {
    auto* tree = dialog.findChild<QTreeWidget*>("OptionTreeTreeView");
    auto* stack = dialog.findChild<QStackedWidget*>();
    if (tree != nullptr && stack != nullptr) {
      const QList<QTreeWidgetItem*> found =
          tree->findItems("Custom Appearance", Qt::MatchRecursive);
      if (!found.isEmpty()) tree->setCurrentItem(found.front());
      page_switched = stack->currentWidget()->findChild<QWidget*>("TabSheetAppearance") != nullptr;
    }
    // The font dialog's choice, then the group box a user ticks.
    options->Button_GridFont.SetFont(TFont{"DejaVu Serif", 13, fpDefault, 0, clWindowText});
    if (auto* fonts = dialog.findChild<QGroupBox*>("acCheckGroupBoxCustomizeFonts")) {
      fonts->setChecked(true);
    }
    QTimer::singleShot(300, [&, dialog_widget = &dialog] {
      screenshot_saved = SaveWidgetShot(server_->display_name(), *dialog_widget,
                                        "quillvane_options_dialog.png");
      // Two pages whose controls show their captions, one shot each.
      auto* tree = dialog_widget->findChild<QTreeWidget*>("OptionTreeTreeView");
      const QList<QTreeWidgetItem*> limits = tree->findItems("Capture Rules / Limits", Qt::MatchRecursive);
      if (!limits.isEmpty()) tree->setCurrentItem(limits.front());
      if (auto* images = dialog_widget->findChild<QGroupBox*>("acCheckGroupBoxImageLimits")) {
        image_limits_title = images->title();
      }
      QTimer::singleShot(300, [&, dialog_widget] {
        limits_saved = SaveWidgetShot(server_->display_name(), *dialog_widget,
                                      "quillvane_options_dialog_limits.png");
        auto* tree = dialog_widget->findChild<QTreeWidget*>("OptionTreeTreeView");
        const QList<QTreeWidgetItem*> hotkeys = tree->findItems("Hotkeys", Qt::MatchRecursive);
        if (!hotkeys.isEmpty()) tree->setCurrentItem(hotkeys.front());
        QTimer::singleShot(300, [&, dialog_widget] {
          hotkeys_saved = SaveWidgetShot(server_->display_name(), *dialog_widget,
                                         "quillvane_options_dialog_hotkeys.png");
          // The Win-key box sits on its hotkey's line.
          auto* hot_key = dialog_widget->findChild<QWidget*>("HotKeyShowQvn");
          auto* win_key = dialog_widget->findChild<QWidget*>("CheckBox_Winkey_ShowQvn");
          win_key_beside = hot_key != nullptr && win_key != nullptr &&
                           win_key->parentWidget()->parentWidget() == hot_key->parentWidget();
          dialog_widget->findChild<QPushButton*>("ButtonOk")->click();
        });
      });
    });
  });
  main->OptionsItemClick();
  EXPECT_TRUE(page_switched);
  EXPECT_TRUE(screenshot_saved);
  EXPECT_TRUE(limits_saved);
  EXPECT_TRUE(hotkeys_saved);
  EXPECT_TRUE(win_key_beside);
  EXPECT_EQ(image_limits_title, QStringLiteral(" Image Capture Limits "));
  EXPECT_TRUE(options->acCheckGroupBoxCustomizeFonts.Checked());
  const std::string ini = SettingsText();
  EXPECT_NE(ini.find("acCheckGroupBoxCustomizeFonts.Checked=\"True\""), std::string::npos);
  EXPECT_NE(ini.find("Button_GridFont.Font.Name=\"DejaVu Serif\""), std::string::npos);
  Pump(std::chrono::milliseconds(300));
  auto* table = window->findChild<QTableView*>("tvClips");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->font().family().toStdString(), "DejaVu Serif");
  EXPECT_TRUE(main->StayOnTop());
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  // A small dialog: the file name asked for a clip pasted as a file.
  mainwindow::TGetFilenameForm file_name_form(platform.Views(), loop_);
  bool small_shot_saved = false;
  WhenDialogShows("GetFilenameForm", [&](QWidget& dialog) {
    if (auto* base = dialog.findChild<QLineEdit*>("Edit_Filename_base")) {
      base->setText("Meeting notes");
      emit base->textEdited(base->text());
    }
    QTimer::singleShot(300, [&, dialog_widget = &dialog] {
      small_shot_saved = SaveWidgetShot(server_->display_name(), *dialog_widget,
                                        "quillvane_filename_dialog.png");
      dialog_widget->findChild<QPushButton*>("ButtonOk")->click();
    });
  });
  EXPECT_TRUE(file_name_form.AskForFilename("TextClip 1.txt", "", false, 500, 400,
                                            desktop::Rect{0, 0, 1280, 1024}));
  EXPECT_TRUE(small_shot_saved);
  EXPECT_EQ(file_name_form.ChosenFileName(), "Meeting notes.txt");
  options.reset();
  main.reset();
}

}  // namespace
