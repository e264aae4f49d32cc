// A clip whose text holds characters Windows-1252 lacks, through Qt on a virtual display of the
// test's own: the list and the text panel show the real characters (never '?'), a selection in
// the panel lands on the characters the model names, and what is typed into the panel is kept
// in the carried form and shown as typed. A screenshot goes to the artifacts folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextCursor>

#include <chrono>
#include <string>

#include "qt_on_xvfb.h"
#include "qt_program.h"
#include "clip_table_maker.h"
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "platform/os/code_page.h"

namespace {

template <typename Widget>
Widget* WidgetNamed(const char* name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* found = top->findChild<Widget*>(QString::fromLatin1(name))) return found;
  }
  return nullptr;
}

// What a person copied, and the 8-bit form the capture keeps of it.
const QString kShown = QString::fromUtf8("\xCE\xA9mega \xE2\x9C\x93 caf\xC3\xA9 \xD0\x94\xD0\xB0 "
                                         "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80");
const std::string kCarried = os::Utf8ToCp1252Lossless(kShown.toStdString());

using UnicodeClipOnXvfb = testing_support::QtOnXvfb;

TEST_F(UnicodeClipOnXvfb, TheListAndTheTextPanelShowAndKeepTheRealCharacters) {
  testing_support::QtProgram program("unicode_clip_view_test", app_dir_, loop_,
                                     /*dialog_views=*/false);
  std::unique_ptr<mainwindow::TMainForm>& main = program.main;
  main->Show();
  PumpUntil([&] { return testing_support::StartUpSettled(*main); });
  ASSERT_TRUE(main->GetInitialized());
  main->Show();
  dbc::TLEDRATable& clips = main->Store()->TableClips;
  ASSERT_TRUE(clips.Active());
  testing_support::AppendClip(clips, {2, kCarried, kCarried, "Editor"});
  ASSERT_TRUE(main->UpdateFilteredView(false));

  QTableView* table = WidgetNamed<QTableView>("tvClips");
  QPlainTextEdit* memo = WidgetNamed<QPlainTextEdit>("MemoRichEdit");
  ASSERT_NE(table, nullptr);
  ASSERT_NE(memo, nullptr);
  const auto cell = [&](int column) { return table->model()->index(0, column).data().toString(); };
  ASSERT_TRUE(PumpUntil([&] { return table->model()->rowCount() == 1; }));
  EXPECT_EQ(cell(0), kShown) << "the title";
  EXPECT_EQ(cell(1), kShown) << "the clip text";

  table->selectRow(0);
  ASSERT_TRUE(PumpUntil([&] { return memo->toPlainText() == kShown; }))
      << memo->toPlainText().toStdString();
  EXPECT_FALSE(memo->toPlainText().contains(QLatin1Char('?')));

  // The model's selection of "café" (bytes 16 to 20: two escapes come before it) is the same
  // word on screen, and back.
  classlib::TRichMemo& memo_model = main->ClipPanel.MemoRichEdit;
  const auto cafe = static_cast<int>(kCarried.find("caf\xE9"));
  ASSERT_EQ(cafe, 16);
  memo_model.SetSelStart(cafe);
  memo_model.SetSelLength(4);
  ASSERT_TRUE(PumpUntil([&] { return memo->textCursor().selectedText() == QString::fromUtf8("caf\xC3\xA9"); }))
      << memo->textCursor().selectedText().toStdString();
  QTextCursor cursor = memo->textCursor();
  cursor.setPosition(static_cast<int>(kShown.indexOf(QString::fromUtf8("\xD0\x94"))));
  cursor.setPosition(static_cast<int>(kShown.indexOf(QString::fromUtf8("\xE4\xB8\xAD"))),
                     QTextCursor::KeepAnchor);
  memo->setTextCursor(cursor);
  const auto model_selection = [&] {
    return kCarried.substr(static_cast<std::size_t>(memo_model.SelStart()),
                           static_cast<std::size_t>(memo_model.SelLength()));
  };
  const std::string selected_words = os::Utf8ToCp1252Lossless("\xD0\x94\xD0\xB0 ");
  PumpUntil([&] { return model_selection() == selected_words; });
  EXPECT_EQ(model_selection(), selected_words);

  EXPECT_TRUE(ShootFrameWhenStill(*table->window(), "quillvane_unicode_clip.png"));

  // Typed at the end of the text, as an input method commits it.
  memo->setFocus();
  memo->moveCursor(QTextCursor::End);
  memo->insertPlainText(QString::fromUtf8(" \xE4\xB8\xAD\xE6\x96\x87"));
  const std::string edited = kCarried + " \x81" "0FFX\x81" "0K1Z";
  ASSERT_TRUE(PumpUntil([&] { return memo_model.Text() == edited; }));
  main->PostTableClips();
  ASSERT_TRUE(clips.Locate("Index", classlib::TVariant(1), 0));
  EXPECT_EQ(clips.FieldByName("ClipText").AsString(), edited);
  EXPECT_TRUE(PumpUntil([&] { return cell(1) == kShown + QString::fromUtf8(" \xE4\xB8\xAD\xE6\x96\x87"); }))
      << cell(1).toStdString();
  program.options.reset();
  main.reset();
}

}  // namespace
