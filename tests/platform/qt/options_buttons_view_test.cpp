// The options dialog's command buttons, its colour picker's drop-down palette and its statistics
// page through Qt on a virtual display of the test's own, and a file dropped on the import
// dialog's text. Each step waits for what it needs to see; screenshots go to the artifacts
// folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QGroupBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <chrono>
#include <cstddef>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mainwindow/clip_list/import_form.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/main_form_settings_fields.h"
#include "mainwindow/settings/options_form.h"
#include "options_on_xvfb.h"

namespace {

// Steps run one after another inside a modal run: each waits (checked every 50 ms) until its
// condition holds, then acts. A script that waits longer than its limit rejects the dialog so
// the test ends, and says so.
class ModalScript {
 public:
  // The ready function may be called many times and may also store what it finds for later steps.
  // The act is called once.
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
  };

  // Add steps before the script starts: an act that added one could make the vector move the very
  // function that is running.
  void Add(std::function<bool()> ready, std::function<void()> act) {
    steps_.push_back({std::move(ready), std::move(act)});
  }
  // Once ready, the widget is painted; the act (a screenshot) follows at the next check, when
  // the display has drawn it.
  void AddShot(std::function<bool()> ready, std::function<QWidget*()> widget, std::function<void()> act) {
    // The widget is looked up when the step runs, because it usually does not exist yet when the
    // script is put together. One AddShot makes two steps, and StepsDone() counts both.
    Add(std::move(ready), [widget] {
      if (QWidget* shown = widget()) shown->repaint();
    });
    Add([] { return true; }, std::move(act));
  }
  // Call this before the modal call. The timer fires only once an event loop runs, which is the
  // dialog's own. Just the pointer to the name is kept, so pass a string literal.
  void Start(const char* dialog_name) {
    dialog_name_ = dialog_name;
    timer_.setInterval(50);
    // The timer is a member and the connection's context, so no tick can reach a destroyed script.
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
  }
  bool Finished() const { return next_ == steps_.size(); }
  std::size_t StepsDone() const { return next_; }

 private:
  void Tick() {
    if (Finished()) {
      timer_.stop();
      return;
    }
    // Ticks are counted over the whole script and not reset for each step: 600 checks at 50 ms
    // give all steps together 30 s.
    if (++ticks_ > kLimitTicks) {
      timer_.stop();
      // Closing the dialog ends the modal call that the test is blocked in; without it the test
      // would hang.
      if (QWidget* dialog = testing_support::VisibleTopLevel(dialog_name_)) dialog->close();
      return;
    }
    Step& step = steps_[next_];
    if (!step.ready()) return;
    // Moved on before the act, so a step counts as done once its act begins, and the last act
    // already runs with Finished() true.
    ++next_;
    step.act();
  }

  static constexpr int kLimitTicks = 600;  // 30 s
  const char* dialog_name_ = "";
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  int ticks_ = 0;
  QTimer timer_;
};

// Gives null when the dialog is missing, has no such child, or the child is not visible. Widgets
// on a page that is not showing are not visible, so a non-null result also tells that the page has
// been switched.
template <typename Widget>
Widget* Shown(QWidget* dialog, const char* name) {
  if (dialog == nullptr) return nullptr;
  auto* widget = dialog->findChild<Widget*>(QString::fromLatin1(name));
  return widget != nullptr && widget->isVisible() ? widget : nullptr;
}

class OptionsButtonsOnXvfb : public testing_support::OptionsOnXvfb {};

// The script does its work while OptionsItemClick() blocks, and notes what it saw in the locals
// below. The checks follow after the dialog has closed. The flags start false, so a step that
// never ran fails its own check.
TEST_F(OptionsButtonsOnXvfb, ButtonsPaletteAndStatisticsShow) {
  testing_support::QtProgram& program = StartProgram("options_buttons_view_test");
  mainwindow::TMainForm& main = *program.main;
  mainwindow::TOptionsForm& options = *program.options;
  ASSERT_TRUE(main.GetInitialized());

  QWidget* dialog = nullptr;
  QStringList backup_captions;
  bool backups_shot = false, sounds_shot = false, palette_shot = false, stats_shot = false;
  bool palette_closed = false;
  QString stats_text;
  ModalScript script;
  // Stores the dialog that all later steps use, so this step must stay first.
  script.Add([&] { return (dialog = testing_support::VisibleTopLevel("OptionsForm")) != nullptr; },
             [&] { ShowOptionsPage(*dialog, "Backup/Maintanence"); });
  script.AddShot([&] { return Shown<QPushButton>(dialog, "ButtonRestoreBackup") != nullptr; },
                 [&] { return dialog; }, [&] {
    for (const char* name : {"ButtonRestoreBackup", "ButtonRepair", "ButtonExportDatabase",
                             "OpenBackupFolderButton", "DoNowBackupButton"}) {
      // A button that is not showing is left out, which makes the list differ from the expected
      // one. The names stand in the order of the expected captions.
      if (auto* button = Shown<QPushButton>(dialog, name)) backup_captions << button->text();
    }
    backups_shot = ShootFrame(*dialog, "quillvane_options_backups.png");
    ShowOptionsPage(*dialog, "Interface Options 1");
  });
  script.AddShot([&] { return Shown<QPushButton>(dialog, "ButtonBrowseSoundFile") != nullptr; },
                 [&] { return dialog; }, [&] {
    sounds_shot = ShootFrame(*dialog, "quillvane_options_sounds.png");
    ShowOptionsPage(*dialog, "Custom Appearance");
  });
  script.Add([&] { return Shown<QGroupBox>(dialog, "acCheckGroupBoxCustomizeBackgrounds") != nullptr; },
             [&] { Shown<QGroupBox>(dialog, "acCheckGroupBoxCustomizeBackgrounds")->setChecked(true); });
  script.Add(
      [&] {
        // The swatch has to be enabled before it is clicked, since click() does nothing on a
        // disabled button.
        auto* swatch = Shown<QPushButton>(dialog, "ColorPickCombo_GridBackground");
        return swatch != nullptr && swatch->isEnabled();
      },
      [&] { Shown<QPushButton>(dialog, "ColorPickCombo_GridBackground")->click(); });
  script.AddShot(
      [&] {
        QWidget* palette = testing_support::VisibleTopLevel("ColorPickerForm");
        // A visible window may not be on the display yet; isExposed() tells when it is. The window
        // handle is null until the native window has been made.
        return palette != nullptr && palette->windowHandle() != nullptr && palette->windowHandle()->isExposed();
      },
      [&] { return testing_support::VisibleTopLevel("ColorPickerForm"); }, [&] {
    QWidget* palette = testing_support::VisibleTopLevel("ColorPickerForm");
    palette_shot = ShootFrame(*palette, "quillvane_color_picker.png");
    // The standard red (0x0000FF) is the 27th colour button.
    palette->findChild<QWidget*>("ColorButton27")->setFocus();
    static_cast<QAbstractButton*>(palette->findChild<QWidget*>("ColorButton27"))->click();
  });
  script.Add([&] { return testing_support::VisibleTopLevel("ColorPickerForm") == nullptr; }, [&] {
    palette_closed = true;
    // A counter changes while the statistics page shows: the page follows a second later.
    ShowOptionsPage(*dialog, "Statistics");
    static_cast<mainwindow::MainFormSettingsFields&>(main).PasteCountTotalField() = 4242;
    main.TriggerStatsUpdate();
  });
  script.AddShot(
      [&] {
        // The page may still show the old count at first, so the wait is for the new number and
        // not just for the memo.
        auto* memo = Shown<QPlainTextEdit>(dialog, "MemoStats");
        return memo != nullptr && memo->toPlainText().contains(QStringLiteral("Items pasted: 4242"));
      },
      [&] { return dialog; },
      [&] {
        // Copied before OK is clicked, while the memo is still showing.
        stats_text = Shown<QPlainTextEdit>(dialog, "MemoStats")->toPlainText();
        stats_shot = ShootFrame(*dialog, "quillvane_options_statistics.png");
        dialog->findChild<QPushButton*>("ButtonOk")->click();
      });
  // Started first because the next call returns only when the dialog closes.
  script.Start("OptionsForm");
  main.OptionsItemClick();

  // The script holds 12 steps, as each of the four AddShot calls adds two. A stop after step 3,
  // for example, means the backup page was shot and the sound page never showed.
  EXPECT_TRUE(script.Finished()) << "stopped after step " << script.StepsDone();
  EXPECT_EQ(backup_captions,
            (QStringList{"Restore Database Backup..", "Verify, Repair, Optimize Database..",
                         "Export Clip Database..", "Browse", "Now"}));
  EXPECT_TRUE(backups_shot);
  EXPECT_TRUE(sounds_shot);
  EXPECT_TRUE(palette_shot);
  EXPECT_TRUE(palette_closed);
  // Red is the low byte here, so 0x0000FF is the red that was clicked and not blue.
  EXPECT_EQ(options.ColorPickCombo_GridBackground.ActiveColor(), 0x0000FF);
  EXPECT_TRUE(options.acCheckGroupBoxCustomizeBackgrounds.Checked());
  EXPECT_TRUE(stats_shot);
  EXPECT_TRUE(stats_text.contains(QStringLiteral("Items pasted: 4242")));
}

// Sends the drag and drop events straight to the text widget, so no real mouse drag is needed.
TEST_F(OptionsButtonsOnXvfb, FilesDroppedOnTheImportTextAreRead) {
  mainwindow::TMainForm& main = *StartProgram("options_buttons_view_test").main;
  ASSERT_TRUE(main.GetInitialized());
  const std::string dropped = app_dir_ + "dropped lines.txt";
  // The temporary stream is closed at the end of this statement, so the file is complete before it
  // is dropped.
  std::ofstream(dropped) << "first line\r\nsecond line\r\n";

  mainwindow::TImportForm& import = main.ImportForm();
  QWidget* dialog = nullptr;
  bool accepted = false, shot = false;
  ModalScript script;
  script.Add([&] { return (dialog = testing_support::VisibleTopLevel("ImportForm")) != nullptr; }, [&] {
    QWidget* site = dialog->findChild<QWidget*>("RichEditImportText");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
    const QPointF at(5, 5);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(site, &enter);
    // Noted from the drag's entry, since a real drag is dropped only on a widget that accepted it.
    accepted = enter.isAccepted();
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(site, &drop);
  });
  // Waits for the exact text, with both CRLF breaks kept as they are in the file.
  script.AddShot([&] { return import.RichEditImportText.Text() == "first line\r\nsecond line\r\n"; },
                 [&] { return dialog; }, [&] {
    shot = ShootFrame(*dialog, "quillvane_import_drop.png");
    dialog->findChild<QPushButton*>("ButtonCancel")->click();
  });
  script.Start("ImportForm");
  import.Execute("");

  EXPECT_TRUE(script.Finished()) << "stopped after step " << script.StepsDone();
  EXPECT_TRUE(accepted) << "a drag of local files is taken";
  EXPECT_TRUE(shot);
  // Cancel ended the run, and the form still holds the text that was read.
  EXPECT_EQ(import.RichEditImportText.Text(), "first line\r\nsecond line\r\n");
}

}  // namespace
