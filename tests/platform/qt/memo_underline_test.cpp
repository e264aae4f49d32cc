// Live spelling in the clip panel's memo on a virtual display of the test's own: a misspelled
// word gets a red wavy line under it, on every line it wraps over, and the correct words none;
// switching live spelling off takes it away. The same holds in the program's own main window,
// checking with the built American.adm. A word typed through XTest with an automatic correction
// is corrected as the separator's key is released. Screenshots of the panel go to the artifacts
// folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "../../spell/small_engine.h"
#include "memo_pixels.h"
#include "qt_on_xvfb.h"
#include "qt_program.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/clip_panel.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_form_views.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_program_window.h"
#include "spell/custom_dictionary.h"
#include "spell/orto_spell.h"
#include "support/temp_dir.h"

namespace {

using testing_support::RedPixelsUnder;
using testing_support::WordRect;

class MemoUnderlineOnXvfb : public testing_support::QtOnXvfb {
 protected:
  testing_support::TempDir dictionaries_;
};

TEST_F(MemoUnderlineOnXvfb, AMisspelledWordIsUnderlinedInRed) {
  int argc = 1;
  char name[] = "platform_qt_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);

  // Made in this order so that the speller lets go of the memo while the memo and its widget
  // are still there, also when a check fails early.
  QWidget window;
  classlib::TClipPanel panel;
  spell::TOrtoSpell spell{nullptr, nullptr};
  spell::testing::ConfigureSmallEngine(spell, dictionaries_.str());
  window.resize(420, 240);
  auto view = qtview::MakeClipPanelView(panel, window);
  panel.SetView(std::move(view));
  spell.RegisterControl(panel.MemoRichEdit);
  panel.MemoRichEdit.SetText("The qick brown fox");
  window.show();

  auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("MemoRichEdit"));
  ASSERT_NE(memo, nullptr);
  // Shown and checked once the misspelling is underlined.
  PumpQtEventsUntil([&] {
    const QRect word = WordRect(*memo, window, 4, 4);
    return memo->isVisible() && RedPixelsUnder(window.grab().toImage(), word) > word.width() / 2;
  });
  const QRect misspelled = WordRect(*memo, window, 4, 4);  // "qick"
  const QRect correct = WordRect(*memo, window, 9, 5);     // "brown"
  QImage shown = window.grab().toImage();
  EXPECT_GT(RedPixelsUnder(shown, misspelled), misspelled.width() / 2);
  EXPECT_EQ(RedPixelsUnder(shown, correct), 0);

  const QRect frame = window.frameGeometry();
  const std::string path = std::string(QVN_ARTIFACTS_DIR) + "/quillvane_memo_underline.png";
  EXPECT_TRUE(x11::SaveScreenPng(server_->display_name(),
                                 desktop::Rect{frame.left(), frame.top(), frame.right() + 1,
                                               frame.bottom() + 1},
                                 path))
      << path;

  // Live spelling switched off in the options: the underline goes at once.
  spell.Config().SetOptions(spell.Config().GetOptions() & ~spell::OptionBit(spell::soLiveSpelling));
  PumpQtEventsUntil([&] { return RedPixelsUnder(window.grab().toImage(), misspelled) == 0; });
  shown = window.grab().toImage();
  EXPECT_EQ(RedPixelsUnder(shown, misspelled), 0);
  spell.UnregisterControl(panel.MemoRichEdit);
  panel.SetView(nullptr);
}

// A misspelled word too long for one line of the memo wraps: each of its visual lines gets its
// part of the wave.
TEST_F(MemoUnderlineOnXvfb, AWrappedMisspelledWordIsUnderlinedOnEveryLine) {
  int argc = 1;
  char name[] = "platform_qt_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);

  // Made in this order so that the speller lets go of the memo while the memo and its widget
  // are still there, also when a check fails early.
  QWidget window;
  classlib::TClipPanel panel;
  spell::TOrtoSpell spell{nullptr, nullptr};
  spell::testing::ConfigureSmallEngine(spell, dictionaries_.str());
  window.resize(420, 240);
  panel.SetView(qtview::MakeClipPanelView(panel, window));
  spell.RegisterControl(panel.MemoRichEdit);
  panel.MemoRichEdit.SetWordWrap(true);
  const std::string word(90, 'q');
  panel.MemoRichEdit.SetText("The " + word);
  window.show();

  auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("MemoRichEdit"));
  ASSERT_NE(memo, nullptr);
  const int last = 4 + static_cast<int>(word.size()) - 3;
  PumpQtEventsUntil([&] {
    return memo->isVisible() &&
           RedPixelsUnder(window.grab().toImage(), WordRect(*memo, window, last, 3)) > 0;
  });
  const QRect head = WordRect(*memo, window, 4, 3);
  const QRect tail = WordRect(*memo, window, last, 3);
  ASSERT_GT(tail.top(), head.top()) << "the word does not wrap";
  const QImage shown = window.grab().toImage();
  EXPECT_GT(RedPixelsUnder(shown, head), head.width() / 2);
  EXPECT_GT(RedPixelsUnder(shown, tail), tail.width() / 2);
  spell.UnregisterControl(panel.MemoRichEdit);
  panel.SetView(nullptr);
}

// The program's window: its spell component finds American.adm in the program folder's
// "Dictionaries" and underlines the one misspelled word of the clip memo, no correct word.
TEST_F(MemoUnderlineOnXvfb, TheMainWindowsClipMemoUnderlinesOnlyTheMisspelledWord) {
#ifndef QVN_AMERICAN_ADM
  GTEST_SKIP() << "American.adm is not built";
#else
  std::filesystem::create_directories(app_dir_ + "Dictionaries");
  std::filesystem::copy_file(QVN_AMERICAN_ADM, app_dir_ + "Dictionaries/American.adm");
  testing_support::QtProgram program("platform_qt_tests", app_dir_, loop_);
  std::unique_ptr<mainwindow::TMainForm>& main = program.main;
  std::unique_ptr<mainwindow::TOptionsForm>& options = program.options;
  main->Show();
  PumpUntil([&] { return testing_support::StartUpSettled(*main); });
  ASSERT_TRUE(main->GetInitialized());
  main->RestoreFromTray();
  classlib::TRichMemo& memo = main->ClipPanel.MemoRichEdit;
  main->ClipPanel.MemoRichEdit.SetEnabled(true);
  memo.SetText("The qick brown fox jumps over the lazy dog.");

  QWidget* window = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (window = testing_support::VisibleTopLevel("MainForm")) != nullptr; }));
  auto* edit = window->findChild<QPlainTextEdit*>(QStringLiteral("MemoRichEdit"));
  ASSERT_NE(edit, nullptr);
  // The live check underlines the misspelling once the text is shown and checked.
  PumpUntil([&] {
    return edit->toPlainText() == QStringLiteral("The qick brown fox jumps over the lazy dog.") &&
           RedPixelsUnder(window->grab().toImage(), WordRect(*edit, *window, 4, 4)) > 0;
  });
  ASSERT_EQ(edit->toPlainText(), QStringLiteral("The qick brown fox jumps over the lazy dog."));
  const QImage shown = window->grab().toImage();
  const QRect misspelled = WordRect(*edit, *window, 4, 4);
  EXPECT_GT(RedPixelsUnder(shown, misspelled), misspelled.width() / 2);
  struct Word {
    int start;
    int length;
    const char* text;
  } correct[] = {{0, 3, "The"}, {9, 5, "brown"}, {15, 3, "fox"}, {19, 5, "jumps"}, {39, 3, "dog"}};
  for (const Word& word : correct) {
    SCOPED_TRACE(word.text);
    EXPECT_EQ(RedPixelsUnder(shown, WordRect(*edit, *window, word.start, word.length)), 0);
  }
  const QRect frame = window->frameGeometry();
  const std::string path = std::string(QVN_ARTIFACTS_DIR) + "/quillvane_main_memo_underline.png";
  EXPECT_TRUE(x11::SaveScreenPng(server_->display_name(),
                                 desktop::Rect{frame.left(), frame.top(), frame.right() + 1,
                                               frame.bottom() + 1},
                                 path))
      << path;
  options.reset();
  main.reset();
#endif
}

// Typed through XTest into the clip panel's memo: "teh" stays as typed until the space after it
// is released, which puts "the" in its place with the caret after the space.
TEST_F(MemoUnderlineOnXvfb, TheClipMemoCorrectsAWordWhenTheSeparatorsKeyIsReleased) {
  int argc = 1;
  char name[] = "platform_qt_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);

  // Made in this order so that the speller lets go of the memo while the memo and its widget
  // are still there, also when a check fails early.
  QWidget window;
  classlib::TClipPanel panel;
  spell::TOrtoSpell spell{nullptr, nullptr};
  spell::testing::ConfigureSmallEngine(spell, dictionaries_.str());
  ASSERT_TRUE(spell.InternalDictionary().AddAutoCorrect("teh", "the"));
  window.resize(420, 240);
  panel.SetView(qtview::MakeClipPanelView(panel, window));
  spell.RegisterControl(panel.MemoRichEdit);
  classlib::TRichMemo& memo = panel.MemoRichEdit;
  memo.SetEnabled(true);  // as a loaded clip leaves it
  memo.SetText("I saw");
  window.show();
  auto* edit = window.findChild<QPlainTextEdit*>(QStringLiteral("MemoRichEdit"));
  ASSERT_NE(edit, nullptr);
  window.activateWindow();
  edit->setFocus();
  QTextCursor end = edit->textCursor();
  end.movePosition(QTextCursor::End);
  edit->setTextCursor(end);
  PumpQtEventsUntil([&] { return edit->hasFocus() && memo.SelStart() == 5; });
  ASSERT_TRUE(edit->hasFocus());
  ASSERT_EQ(memo.SelStart(), 5);

  x11::X11Desktop desktop(server_->display_name());
  const auto type = [&](char key) {
    desktop.keyboard().SendKey(static_cast<desktop::VirtualKey>(key), desktop::KeyDirection::kDown);
    desktop.keyboard().SendKey(static_cast<desktop::VirtualKey>(key), desktop::KeyDirection::kUp);
  };
  for (const char key : std::string(" TEH")) type(key);
  PumpQtEventsUntil([&] { return memo.Text() == "I saw teh"; });
  ASSERT_EQ(memo.Text(), "I saw teh");
  type(' ');
  PumpQtEventsUntil([&] { return memo.Text() == "I saw the "; });
  EXPECT_EQ(memo.Text(), "I saw the ");
  EXPECT_EQ(edit->toPlainText(), QStringLiteral("I saw the "));
  EXPECT_EQ(edit->textCursor().position(), 10);
  EXPECT_EQ(memo.SelStart(), 10);
  spell.UnregisterControl(memo);
  panel.SetView(nullptr);
}

}  // namespace
