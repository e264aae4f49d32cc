// The Office-style spelling dialog through Qt on a virtual display of the test's own: a
// synchronous check of an edit control shows it at the first problem word with the line and
// the suggestions, its buttons (clicked as a user does) drive the check while the check's
// wait keeps Qt running, and the check returns once the dialog's last command ended it. A
// screenshot of the dialog goes to the artifacts folder. The spelling options dialog shows its
// option check boxes, and its accept button writes what the user ticked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "../../spell/small_engine.h"
#include "platform/classlib/edit_control.h"
#include "platform/desktop/message_box.h"
#include "platform/qt/qt_platform.h"
#include "platform/x11/x11_program_window.h"
#include "qt_on_xvfb.h"
#include "spell/orto_spell.h"
#include "support/temp_dir.h"

namespace {

using testing_support::VisibleTopLevel;

class NoBoxes final : public desktop::MessageBoxPresenter {
 public:
  void Show(const std::string& text, const std::string& caption,
            desktop::MessageBoxButtons) override {
    shown.push_back(caption + "|" + text);
  }
  std::vector<std::string> shown;
};

class SpellDialogOnXvfb : public testing_support::QtOnXvfb {
 protected:
  // Runs the step once the dialog shows, checking every 50 ms (from inside the check's wait).
  static void WhenDialogShows(std::function<void(QWidget&)> step) {
    QTimer::singleShot(50, [step] {
      if (QWidget* dialog = VisibleTopLevel("TSpellDialogV4")) {
        step(*dialog);
      } else {
        WhenDialogShows(step);
      }
    });
  }
  testing_support::TempDir dictionaries_;
};

TEST_F(SpellDialogOnXvfb, TheDialogsButtonsDriveACheckThatWaitsForThem) {
  int argc = 1;
  char name[] = "spell_dialog_view_test";
  char* argv[] = {name, nullptr};
  qtview::QtPlatform platform(argc, argv, loop_);
  NoBoxes boxes;
  desktop::ScopedMessageBoxPresenter scoped_boxes(boxes);
  spell::TOrtoSpell spell(platform.Views(), &platform.ScreenInfo(), loop_);
  spell::testing::ConfigureSmallEngine(spell, dictionaries_.str());
  classlib::TEditControl edit;
  edit.SetClientOriginOnScreen({40, 40});
  edit.SetText("The qick fox\r\njumps ovr the dog");

  QString first_line;
  QStringList first_suggestions;
  QString change_caption;
  bool screenshot_saved = false;
  WhenDialogShows([&](QWidget& dialog) {
    if (auto* line = dialog.findChild<QPlainTextEdit*>("NotFoundRichEdit")) {
      first_line = line->toPlainText();
    }
    if (auto* list = dialog.findChild<QListWidget*>("SuggestionsListbox")) {
      for (int row = 0; row < list->count(); ++row) first_suggestions << list->item(row)->text();
    }
    QTimer::singleShot(300, [&, widget = &dialog] {
      const QRect frame = widget->frameGeometry();
      screenshot_saved = x11::SaveScreenPng(
          server_->display_name(),
          desktop::Rect{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1},
          std::string(QVN_ARTIFACTS_DIR) + "/quillvane_spelling_dialog.png");
      auto* change = widget->findChild<QPushButton*>("ChangeButton");
      ASSERT_NE(change, nullptr);
      change_caption = change->text();
      change->click();  // "qick" -> "quick"
      // The next word shows in the same window; its Change ends the check.
      QTimer::singleShot(200, [widget] {
        if (auto* next = widget->findChild<QPushButton*>("ChangeButton")) next->click();
      });
    });
  });
  // Returns once the check has ended; the clicks above run inside its wait.
  spell.CheckWindowControl(edit, spell::scmWholeText);

  EXPECT_FALSE(spell.CheckRunning());
  EXPECT_EQ(first_line, QStringLiteral("The qick fox"));
  ASSERT_FALSE(first_suggestions.isEmpty());
  EXPECT_EQ(first_suggestions.front(), QStringLiteral("quick"));
  EXPECT_EQ(change_caption, QStringLiteral("C&hange"));
  EXPECT_TRUE(screenshot_saved);
  EXPECT_EQ(edit.Text(), "The quick fox\r\njumps over the dog");
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Spelling|The spelling check is complete."});
  Pump(std::chrono::milliseconds(200));
  EXPECT_EQ(VisibleTopLevel("TSpellDialogV4"), nullptr);
}

TEST_F(SpellDialogOnXvfb, TheOptionsDialogShowsItsOptionsAndAcceptWritesThem) {
  int argc = 1;
  char name[] = "spell_dialog_view_test";
  char* argv[] = {name, nullptr};
  qtview::QtPlatform platform(argc, argv, loop_);
  spell::TOrtoSpell spell(platform.Views(), &platform.ScreenInfo(), loop_);
  spell::testing::ConfigureSmallEngine(spell, dictionaries_.str());
  const bool repeated = spell::HasOption(spell.Config().GetOptions(), spell::soRepeated);

  bool screenshot_saved = false;
  QString live_caption;
  std::function<void()> when_shown = [&] {
    QWidget* dialog = VisibleTopLevel("TSpellCheckConfigDialogV4");
    if (dialog == nullptr) {
      QTimer::singleShot(50, when_shown);
      return;
    }
    if (auto* live = dialog->findChild<QCheckBox*>("LiveSpellCheckbox")) {
      live_caption = live->text();
    }
    if (auto* box = dialog->findChild<QCheckBox*>("RepeatedWordsCheckbox")) box->click();
    QTimer::singleShot(300, [&, dialog] {
      const QRect frame = dialog->frameGeometry();
      screenshot_saved = x11::SaveScreenPng(
          server_->display_name(),
          desktop::Rect{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1},
          std::string(QVN_ARTIFACTS_DIR) + "/quillvane_spelling_options.png");
      if (auto* accept = dialog->findChild<QPushButton*>("ButtonOk")) accept->click();
    });
  };
  QTimer::singleShot(50, when_shown);
  spell.DoShowConfigDialog();

  EXPECT_TRUE(screenshot_saved);
  EXPECT_EQ(live_caption, QStringLiteral("&Show spelling errors as you type"));
  EXPECT_NE(spell::HasOption(spell.Config().GetOptions(), spell::soRepeated), repeated);
}

}  // namespace
