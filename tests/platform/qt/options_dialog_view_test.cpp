// The options dialog and a small dialog through Qt on a virtual display of the test's own:
// the main window stays on top (its window asks to be kept above others), the options dialog opens
// from it, a page is chosen in its tree, the custom fonts are switched on and accepted; the
// change is in Quillvane.ini and the clip list shows the chosen font; the controls show their
// captions. The file-name dialog
// answers with its edits. The wide pages fit the dialog's default size and the tree shows its
// entries whole. Screenshots of the dialogs go to the artifacts folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "options_on_xvfb.h"
#include "mainwindow/paste/get_filename_form.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/message_loop.h"
#include "platform/qt/qt_platform.h"
#include "support/temp_dir.h"

namespace {

using testing_support::VisibleTopLevel;

class OptionsDialogOnXvfb : public testing_support::OptionsOnXvfb {
 protected:
  // Runs the step once the named dialog shows (inside its modal run), checking every 50 ms.
  static void WhenDialogShows(const char* dialog_name, std::function<void(QWidget&)> step) {
    testing_support::WhenTopLevelShows(dialog_name, std::move(step));
  }

  std::string SettingsText() const {
    std::ifstream in(app_dir_ + "Quillvane.ini", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(OptionsDialogOnXvfb, AnAcceptedFontIsSavedAndShownAndStayOnTopHolds) {
  testing_support::QtProgram& program = StartProgram("options_dialog_view_test");
  qtview::QtPlatform& platform = program.platform;
  std::unique_ptr<mainwindow::TMainForm>& main = program.main;
  std::unique_ptr<mainwindow::TOptionsForm>& options = program.options;
  ASSERT_TRUE(main->GetInitialized());
  main->RestoreFromTray();
  main->MainMenuToolbar.Find("Item_OnTopToggle")->Click();
  // The window asks to be kept above others (Xvfb has no window manager to record it).
  const auto on_top_window = [] {
    auto* shown = dynamic_cast<QMainWindow*>(VisibleTopLevel("MainForm"));
    return shown != nullptr && shown->windowFlags().testFlag(Qt::WindowStaysOnTopHint) ? shown : nullptr;
  };
  EXPECT_TRUE(PumpUntil([&] { return on_top_window() != nullptr; })) << "not shown on top";
  auto* window = dynamic_cast<QMainWindow*>(VisibleTopLevel("MainForm"));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  bool screenshot_saved = false;
  bool page_switched = false;
  bool limits_saved = false;
  bool hotkeys_saved = false;
  bool win_key_beside = false;
  QString image_limits_title;
  WhenDialogShows("OptionsForm", [&](QWidget& dialog) {
    auto* stack = dialog.findChild<QStackedWidget*>();
    if (stack != nullptr && ShowOptionsPage(dialog, "Custom Appearance")) {
      page_switched = stack->currentWidget()->findChild<QWidget*>("TabSheetAppearance") != nullptr;
    }
    // The font dialog's choice, then the group box a user ticks.
    options->Button_GridFont.SetFont(TFont{"DejaVu Serif", 13, fpDefault, 0, clWindowText});
    if (auto* fonts = dialog.findChild<QGroupBox*>("acCheckGroupBoxCustomizeFonts")) {
      fonts->setChecked(true);
    }
    const auto shown_child = [dialog_widget = &dialog](const char* name) {
      auto* child = dialog_widget->findChild<QWidget*>(name);
      return child != nullptr && testing_support::ShownOnScreen(*child);
    };
    testing_support::WhenHolds([shown_child] { return shown_child("TabSheetAppearance"); },
                               [&, dialog_widget = &dialog, shown_child] {
      screenshot_saved = ShootFrame(*dialog_widget, "quillvane_options_dialog.png");
      // Two pages whose controls show their captions, one shot each.
      ShowOptionsPage(*dialog_widget, "Capture Rules / Limits");
      if (auto* images = dialog_widget->findChild<QGroupBox*>("acCheckGroupBoxImageLimits")) {
        image_limits_title = images->title();
      }
      testing_support::WhenHolds([shown_child] { return shown_child("acCheckGroupBoxImageLimits"); },
                                 [&, dialog_widget, shown_child] {
        limits_saved = ShootFrame(*dialog_widget, "quillvane_options_dialog_limits.png");
        ShowOptionsPage(*dialog_widget, "Hotkeys");
        testing_support::WhenHolds([shown_child] { return shown_child("HotKeyShowQvn"); },
                                   [&, dialog_widget] {
          hotkeys_saved = ShootFrame(*dialog_widget, "quillvane_options_dialog_hotkeys.png");
          // The Win-key box sits on its hotkey's line.
          auto* hot_key = dialog_widget->findChild<QWidget*>("HotKeyShowQvn");
          auto* win_key = dialog_widget->findChild<QWidget*>("CheckBox_Winkey_ShowQvn");
          win_key_beside = hot_key != nullptr && win_key != nullptr &&
                           win_key->parentWidget()->parentWidget() == hot_key->parentWidget();
          dialog_widget->findChild<QPushButton*>("ButtonOk")->click();
        }, "the Hotkeys page did not show");
      }, "the capture limits page did not show");
    }, "the appearance page did not show");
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
  auto* table = window->findChild<QTableView*>("tvClips");
  ASSERT_NE(table, nullptr);
  PumpUntil([&] { return table->font().family() == QStringLiteral("DejaVu Serif"); });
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
    testing_support::WhenHolds([dialog_widget = &dialog] { return testing_support::ShownOnScreen(*dialog_widget); },
                               [&, dialog_widget = &dialog] {
      small_shot_saved = ShootFrame(*dialog_widget, "quillvane_filename_dialog.png");
      dialog_widget->findChild<QPushButton*>("ButtonOk")->click();
    }, "the file name dialog did not show on the screen");
  });
  EXPECT_TRUE(file_name_form.AskForFilename("TextClip 1.txt", "", false, 500, 400,
                                            desktop::Rect{0, 0, 1280, 1024}));
  EXPECT_TRUE(small_shot_saved);
  EXPECT_EQ(file_name_form.ChosenFileName(), "Meeting notes.txt");
  options.reset();
  main.reset();
}

// At the dialog's default size the named pages fit its width (no sideways scroll bar hiding
// controls), every tree entry shows its whole text, and the image folder shows '/' paths.
TEST_F(OptionsDialogOnXvfb, PagesFitTheDefaultSizeAndTreeEntriesShowWhole) {
  testing_support::QtProgram& program = StartProgram("options_dialog_view_test");
  ASSERT_TRUE(program.main->GetInitialized());
  struct Page {
    const char* node;
    const char* sheet;
    const char* shot;
    int fit_width = -1;
    int view_width = -1;
    bool sideways_bar = true;
    bool shot_saved = false;
  };
  std::vector<Page> pages = {
      {"Capture - Images", "TabSheetImageCaptureOptions", "quillvane_options_capture_images.png"},
      {"Backup/Maintanence", "TabSheetBackups", "quillvane_options_backup.png"}};
  QStringList cut_entries;
  QString image_folder;
  const auto shown_scroll = [](QWidget& dialog) {
    auto* stack = dialog.findChild<QStackedWidget*>();
    return stack != nullptr ? qobject_cast<QScrollArea*>(stack->currentWidget()) : nullptr;
  };
  std::function<void(QWidget&, std::size_t)> visit = [&](QWidget& dialog, std::size_t at) {
    if (at == pages.size()) {
      dialog.findChild<QPushButton*>("ButtonCancel")->click();
      return;
    }
    ShowOptionsPage(dialog, pages[at].node);
    testing_support::WhenHolds(
        [&, at, dialog_widget = &dialog] {
          QScrollArea* scroll = shown_scroll(*dialog_widget);
          return scroll != nullptr && testing_support::ShownOnScreen(*scroll) &&
                 scroll->widget()->objectName() == QLatin1String(pages[at].sheet);
        },
        [&, at, dialog_widget = &dialog] {
          QScrollArea* scroll = shown_scroll(*dialog_widget);
          pages[at].fit_width = scroll->widget()->minimumSizeHint().width();
          pages[at].view_width = scroll->viewport()->width();
          pages[at].sideways_bar = scroll->horizontalScrollBar()->isVisible();
          pages[at].shot_saved = ShootFrameWhenStill(*dialog_widget, pages[at].shot);
          visit(*dialog_widget, at + 1);
        },
        "an options page did not show");
  };
  WhenDialogShows("OptionsForm", [&](QWidget& dialog) {
    auto* tree = dialog.findChild<QTreeWidget*>("OptionTreeTreeView");
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      const QRect shown = tree->visualItemRect(*it);
      const int needed = tree->fontMetrics().horizontalAdvance((*it)->text(0));
      if (shown.left() + needed + 8 > tree->viewport()->width()) cut_entries << (*it)->text(0);
    }
    if (auto* folder = dialog.findChild<QLineEdit*>("acEditExternalFilePath")) {
      image_folder = folder->text();
    }
    visit(dialog, 0);
  });
  program.main->OptionsItemClick();
  for (const Page& page : pages) {
    SCOPED_TRACE(page.node);
    EXPECT_TRUE(page.shot_saved);
    EXPECT_FALSE(page.sideways_bar);
    EXPECT_LE(page.fit_width, page.view_width);
  }
  EXPECT_TRUE(cut_entries.isEmpty()) << cut_entries.join(QStringLiteral(", ")).toStdString();
  EXPECT_EQ(image_folder.toStdString(), "%CONFIGDIR%/Database/Files/%Y/%m");
  program_.reset();
}

}  // namespace
