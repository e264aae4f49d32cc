// What the keystroke rule needs from the views, on a virtual display of the test's own: the
// clip memo tells the person's typing from text pasted in, and the question before a copied
// script is typed shows all of the script, however long, in a text that scrolls. Screenshots
// of the question go to the artifacts folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>

#include <memory>
#include <string>

#include "qt_on_xvfb.h"
#include "platform/classlib/clip_panel.h"
#include "platform/qt/qt_detail_question.h"
#include "platform/qt/qt_form_views.h"

namespace {

using KeyScriptViewsOnXvfb = testing_support::QtOnXvfb;

// Runs one memo through four changes in a row: text set by the program, one key, a paste and an
// undo. Each step starts from the text the last one left, so their order matters.
TEST_F(KeyScriptViewsOnXvfb, TheClipMemoTellsTypingFromAPaste) {
  // QApplication keeps references to argc and argv, so both must live as long as app does.
  int argc = 1;
  char name[] = "platform_qt_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QWidget window;
  // Locals are destroyed in reverse order: the panel goes first, then the window its view was
  // built on, then the QApplication, which has to outlive its widgets.
  classlib::TClipPanel panel;
  window.resize(420, 240);
  panel.SetView(qtview::MakeClipPanelView(panel, window));
  panel.MemoRichEdit.SetEnabled(true);
  panel.MemoRichEdit.SetText("{sendkeys}ab");
  window.show();
  ASSERT_TRUE(PumpQtEventsUntil([&] { return testing_support::ShownOnScreen(window); }));
  auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("MemoRichEdit"));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(panel.MemoRichEdit.LastChange(), classlib::TTextChange::tcProgram);

  // The key goes in at the caret, so the caret has to stand at the end for the text to become
  // "...abc".
  memo->moveCursor(QTextCursor::End);
  // The event's text, not its key code, is what the editor inserts. sendEvent delivers it before
  // returning, so the result can be checked without pumping events.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
  QApplication::sendEvent(memo, &press);
  EXPECT_EQ(panel.MemoRichEdit.Text(), "{sendkeys}abc");
  EXPECT_EQ(panel.MemoRichEdit.LastChange(), classlib::TTextChange::tcTyped);

  QGuiApplication::clipboard()->setText(QStringLiteral("{ENTER}"));
  memo->moveCursor(QTextCursor::End);
  memo->paste();
  EXPECT_EQ(panel.MemoRichEdit.Text(), "{sendkeys}abc{ENTER}");
  EXPECT_EQ(panel.MemoRichEdit.LastChange(), classlib::TTextChange::tcPutIn);

  // Undoing the paste is the person's key again.
  memo->undo();
  // The undo takes back the seven characters of {ENTER} in one step and leaves the typed c in
  // place.
  EXPECT_EQ(panel.MemoRichEdit.Text(), "{sendkeys}abc");
  EXPECT_EQ(panel.MemoRichEdit.LastChange(), classlib::TTextChange::tcTyped);
}

// Uses show() and pumped events instead of a modal run, so the test can look into the question
// while it is open.
TEST_F(KeyScriptViewsOnXvfb, TheQuestionShowsAllOfALongScriptAndDefaultsToNo) {
  int argc = 1;
  char name[] = "platform_qt_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  std::string script;
  for (int line = 1; line <= 60; ++line) {
    script += "line " + std::to_string(line) + " of the script{ENTER}\r\n";
  }
  // The 61st line, the only one without a line break. It lies below the visible part, so a person
  // sees it only if the text really scrolls.
  script += "^a{DEL}the harmful end";
  qtview::DetailQuestion question(
      QStringLiteral("Quillvane: Keystrokes From Another Program"),
      QStringLiteral("This clip was copied from another program and holds keystrokes to type "
                     "into the window you paste into (below, in full).\n\nType these "
                     "keystrokes? No pastes the clip as text."),
      QString::fromStdString(script), QMessageBox::Question);
  question.show();
  ASSERT_TRUE(PumpQtEventsUntil([&] { return testing_support::ShownOnScreen(question); }));

  auto* detail = question.findChild<QPlainTextEdit*>(QStringLiteral("DetailText"));
  ASSERT_NE(detail, nullptr);
  // QPlainTextEdit hands its text back with bare LF breaks, so the expected text must lose its CRs
  // before the two are compared.
  std::string lf_script = script;
  for (std::size_t at = lf_script.find("\r\n"); at != std::string::npos;
       at = lf_script.find("\r\n", at)) {
    // Erases just the CR. The position then points at the LF, and the search goes on from there.
    lf_script.erase(at, 1);
  }
  EXPECT_EQ(detail->toPlainText().toStdString(), lf_script);
  EXPECT_TRUE(detail->isReadOnly());
  EXPECT_TRUE(detail->verticalScrollBar()->isVisible()) << "a long script scrolls";
  auto* buttons = question.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  EXPECT_TRUE(buttons->button(QDialogButtonBox::No)->isDefault());
  EXPECT_FALSE(buttons->button(QDialogButtonBox::Yes)->isDefault());
  question.repaint();
  EXPECT_TRUE(ShootFrameWhenStill(question, "key_script_question_top.png"));

  // Scrolled down, the script's end shows.
  detail->verticalScrollBar()->setValue(detail->verticalScrollBar()->maximum());
  QApplication::processEvents();
  question.repaint();
  EXPECT_TRUE(ShootFrameWhenStill(question, "key_script_question_end.png"));

  // Enter takes the default: No.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // The key goes to the dialog itself, not to a button, so it is the dialog that has to pick the
  // default.
  QApplication::sendEvent(&question, &enter);
  EXPECT_TRUE(PumpQtEventsUntil([&] { return !question.isVisible(); }));
  // Yes would hide the question too; only the result tells the two answers apart.
  EXPECT_EQ(question.result(), QDialog::Rejected);
}

}  // namespace
