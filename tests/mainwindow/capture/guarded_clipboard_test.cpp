// Guarded clipboard access on the simulated desktop: the retries and pauses of the text and
// format operations on a held clipboard, the missing clipboard object, the selection grabs in
// their four modes and the clipboard information line.
#include <gtest/gtest.h>

#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "paste_fixture.h"

namespace mainwindow {
namespace {

using testing_support::PasteTest;

// Calls the guarded clipboard operations while the simulated clipboard refuses to open, has no
// object, or is filled by another program, and checks results, status text and elapsed simulated
// time. The calls let the clock run while they wait, so differences of Now() measure their pauses
// exactly. For the grabs, GrabTest books the other program's answer before UpdateClipboardInfo is
// called, since the answer has to arrive during that call's wait. Tests that count rows then run
// the clock on, so that a capture, if there is one, has reached the table.
TEST_F(PasteTest, AHeldClipboardGivesSixTriesOver1300MsAndTheTaggedError) {
  const struct {
    const char* name;
    std::function<void(TMainForm&, classlib::TClipboard*&)> run;
    const char* report;
  } cases[] = {
      {"hasformat",
       [](TMainForm& form, classlib::TClipboard*& clipboard) {
         EXPECT_FALSE(form.kv_qvn_safe_hasformat(clipboard, desktop::kCfText, 1));
       },
       "Error CB1: error getting clipboard hasformat"},
      {"gettext",
       [](TMainForm& form, classlib::TClipboard*& clipboard) {
         EXPECT_EQ(form.kv_qvn_safe_gettext(clipboard, 1), "");
       },
       "Error CB2: error getting clipboard text"},
      {"settext",
       [](TMainForm& form, classlib::TClipboard*& clipboard) {
         EXPECT_FALSE(form.kv_qvn_safe_settext(clipboard, "x", 1));
       },
       "Error CB3: error setting clipboard text"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Text is on the clipboard and its capture has had time to finish before the clipboard is
    // refused, so the failures counted below come from the refusal alone.
    CopyText("held");
    RunFor(500);
    // Fetched while the clipboard can still be opened; the refusal is then met inside the call
    // under test.
    classlib::TClipboard* clipboard = main().SafeGetClipboardObject(1);
    ASSERT_NE(clipboard, nullptr);
    desk().clipboard().RefuseOpen(true);
    // Counters and clock run on from one case to the next, so each case compares with its own
    // starting values.
    const std::uint32_t exceptions = main().ClipEventsExceptions();
    const std::uint32_t start = Now();
    row.run(main(), clipboard);
    EXPECT_EQ(Now() - start, 1300u);
    EXPECT_EQ(main().ClipEventsExceptions() - exceptions, 6u);
    EXPECT_EQ(StatusText(), row.report);
    // Must be lifted before the next case, which begins with a copy of its own.
    desk().clipboard().RefuseOpen(false);
  }
}

// A source that returns null is no exception, so the exception counter stands still although the
// error is reported after 300 ms.
TEST_F(PasteTest, NoClipboardObjectGivesCB4AfterTwoTriesAndStopsTheGrab) {
  main().ClipboardObjectSource = [] { return nullptr; };
  const std::uint32_t exceptions = main().ClipEventsExceptions();
  std::uint32_t start = Now();
  EXPECT_EQ(main().SafeGetClipboardObject(1), nullptr);
  EXPECT_EQ(Now() - start, 300u);
  EXPECT_EQ(StatusText(), "Error CB4: error getting clipboard object");
  EXPECT_EQ(main().ClipEventsExceptions(), exceptions);
  // Drops earlier key events, so the empty list at the end shows that the grab gave up before
  // sending its copy keystroke.
  desk().keyboard().ClearEvents();
  EXPECT_FALSE(main().UpdateClipboardInfo(0));
  EXPECT_FALSE(main().SleepTillClipTextChanges("", 0));
  EXPECT_TRUE(desk().keyboard().InjectedEvents().empty());
}

// The text stays "same" throughout, so the wait runs its full length and returns false. Delays
// under a second are raised to 1000 ms, as 0 and 999 show, while 2500 is kept.
TEST_F(PasteTest, TheTextChangeWaitIsAtLeastOneSecond) {
  const struct {
    std::int64_t delay_ms;
    std::uint32_t waited_ms;
  } cases[] = {{0, 1000}, {999, 1000}, {2500, 2500}};
  CopyText("same");
  RunFor(500);
  for (const auto& row : cases) {
    SCOPED_TRACE(row.delay_ms);
    const std::uint32_t start = Now();
    EXPECT_FALSE(main().SleepTillClipTextChanges("same", row.delay_ms));
    EXPECT_EQ(Now() - start, row.waited_ms);
  }
}

class GrabTest : public PasteTest {
 protected:
  // The selection's program answers the copy keystroke 100 ms later with its text.
  void SelectionCopiesAs(const std::string& text) {
    // The text is captured by value because the copy runs later, when the caller's string may be
    // gone.
    After(100, [this, text] { CopyText(text); });
  }
  // Looks at the key-down event only, among the events since the last ClearEvents, so a test that
  // relies on it clears them before the grab.
  bool CopyKeySent() {
    const auto& keys = desk().keyboard().InjectedEvents();
    return std::find(keys.begin(), keys.end(),
                     sim::KeyEvent{0x43, desktop::KeyDirection::kDown}) != keys.end();
  }
};

TEST_F(GrabTest, ModeZeroGrabsTheSelectionAndStoresItAsANewClip) {
  CopyText("old");
  RunFor(500);
  const int rows = RowCount();
  desk().keyboard().ClearEvents();
  SelectionCopiesAs("selected");
  EXPECT_TRUE(main().UpdateClipboardInfo(0));
  EXPECT_TRUE(CopyKeySent());
  EXPECT_EQ(main().GetClipboardText(), "selected");
  // The count is of the grabbed text, eight characters for "selected", and not of "old", which was
  // there before.
  EXPECT_EQ(main().GetClipboardInfoText(), "8 characters \"selected\"");
  RunFor(2000);
  EXPECT_EQ(RowCount(), rows + 1);
  EXPECT_EQ(Newest("ClipText"), "selected");
}

TEST_F(GrabTest, ModeOneCapturesTheSelectionWhileMonitoringIsOff) {
  // With monitoring off an ordinary copy would not be expected to add a row, so the new row is
  // owed to mode one.
  main().SetClipboardMonitoring(false);
  RunFor(500);
  const int rows = RowCount();
  SelectionCopiesAs("copied and saved");
  EXPECT_TRUE(main().UpdateClipboardInfo(1));
  RunFor(2000);
  EXPECT_EQ(RowCount(), rows + 1);
  EXPECT_EQ(Newest("ClipText"), "copied and saved");
}

TEST_F(GrabTest, ModeTwoCopiesWithoutSaving) {
  CopyText("old");
  RunFor(500);
  const int rows = RowCount();
  SelectionCopiesAs("not saved");
  // False here does not mean that the copy failed: the clipboard does hold the new text, but no
  // clip was made of it.
  EXPECT_FALSE(main().UpdateClipboardInfo(2));
  RunFor(2000);
  EXPECT_EQ(RowCount(), rows);
  EXPECT_EQ(ClipboardAnsiText(), "not saved");
}

TEST_F(GrabTest, ModeThreeAppendsTheSelectionToTheNewestClip) {
  CopyText("abc");
  RunFor(500);
  const std::int32_t newest = main().GetLastClipIndex();
  const int rows = RowCount();
  SelectionCopiesAs("def");
  EXPECT_TRUE(main().UpdateClipboardInfo(3));
  RunFor(2000);
  EXPECT_EQ(RowCount(), rows);
  // The two texts are joined by a single line feed, in the stored row and on the clipboard alike,
  // and the row count shows that no clip was added for either "def" or the joined text.
  EXPECT_EQ(Field(newest, "ClipText"), "abc\ndef");
  EXPECT_EQ(ClipboardAnsiText(), "abc\ndef");
}

// The line shows at most 25 characters: 26 letters are cut to 25 plus "..", while 25 are shown
// whole. Control characters each become a dot but still count, so "a\tb\r\nc" gives 6 and
// "a.b..c".
TEST_F(GrabTest, WithoutAutoCopyTheClipboardTextIsCountedWithoutAKeystroke) {
  options().CheckBoxAutoCopy.SetChecked(false);
  const struct {
    const char* name;
    std::string text;
    const char* info;
  } cases[] = {
      {"26 characters", "abcdefghijklmnopqrstuvwxyz", "26 characters \"abcdefghijklmnopqrstuvwxy..\""},
      {"25 characters", "abcdefghijklmnopqrstuvwxy", "25 characters \"abcdefghijklmnopqrstuvwxy\""},
      {"control characters", "a\tb\r\nc", "6 characters \"a.b..c\""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CopyText(row.text);
    RunFor(500);
    desk().keyboard().ClearEvents();
    main().UpdateClipboardInfo(0);
    EXPECT_FALSE(CopyKeySent());
    EXPECT_EQ(main().GetClipboardInfoText(), row.info);
  }
  // Replaces the text with image data alone, which has to give the message instead of a count of
  // zero.
  desk().clipboard().PutFromOtherProgram({{desktop::kCfDib, {1, 2, 3}}});
  RunFor(500);
  main().UpdateClipboardInfo(0);
  EXPECT_EQ(main().GetClipboardInfoText(), "There is no text on the clipboard.");
}

TEST_F(GrabTest, AMemoSelectionIsCopiedUnlessTheClipboardHoldsItAlready) {
  CopyText("the memo's own text");
  RunFor(500);
  classlib::TRichMemo& memo = main().ClipPanel.MemoRichEdit;
  memo.SetText("pick this word");
  // Start 5 and length 4 pick "this" out of "pick this word".
  memo.SetSelStart(5);
  memo.SetSelLength(4);
  const int rows = RowCount();
  main().AutoCopyMemoSelection();
  EXPECT_EQ(ClipboardAnsiText(), "this");
  RunFor(1500);
  EXPECT_EQ(RowCount(), rows + 1);  // an ordinary copy: the monitor keeps it
  // The change count is compared because the text alone could not tell a skipped copy from a
  // second copy of the same word.
  const int changes = desk().clipboard().ChangeCount();
  main().AutoCopyMemoSelection();
  EXPECT_EQ(desk().clipboard().ChangeCount(), changes);
}

}  // namespace
}  // namespace mainwindow
