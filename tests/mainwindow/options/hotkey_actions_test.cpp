// The hotkey actions and the paste stack's commands: the stack pasted as blocks of at most
// 20,000 characters, or clip by clip with typed separators, each read by the window in front
// before the next replaces the clipboard; the character count; capture switched off and on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "clipboard_watcher_program.h"
#include "foreign_text_box.h"
#include "quick_paste_fixture.h"

namespace mainwindow {
namespace {

using testing_support::ClipboardWatcherProgram;
using testing_support::ForeignTextBox;
using testing_support::QuickPasteTest;

class HotkeyActionsTest : public QuickPasteTest {
 protected:
  // The virtual times (ms from the mark) of the Ctrl+V presses since the trace line.
  std::vector<std::uint32_t> PasteTimes(std::size_t from_line, std::uint32_t from_ms) {
    std::vector<std::uint32_t> times;
    for (const std::string& key : KeyTrace(from_line, from_ms)) {
      if (key.ends_with(" down 56")) times.push_back(static_cast<std::uint32_t>(std::stoul(key)));
    }
    return times;
  }

  // Clips of the sizes, each of one letter from 'a' on, with the stack marker on the first and
  // the target in front; the text the target gets when they are pasted with the separator.
  std::string MarkStackOf(const std::vector<std::size_t>& sizes, const std::string& separator) {
    std::int32_t first = -1;
    char letter = 'a';
    std::string expected;
    for (const std::size_t size : sizes) {
      const std::string text(size, letter++);
      expected += (expected.empty() ? "" : separator) + text;
      const std::int32_t index = AddClip({.text = text, .excerpt = "x"});
      if (first == -1) first = index;
    }
    main().SetStackMarker(first, false);
    desk().windows().SetForegroundWindow(target_);
    main().TrackActiveWindow(false);
    return expected;
  }
};

// The window in front reads each paste when its loop gets to the keystroke: every part
// reaches it once, in order, however late it reads.
TEST_F(HotkeyActionsTest, StackAsOneBlockIsPastedInPartsOfAtMost20000Characters) {
  struct Case {
    const char* name;
    std::vector<std::size_t> sizes;
    std::string last_block_start;  // the text the last paste begins with
    int pastes;
  } const cases[] = {
      {"three of 8000", {8000, 8000, 8000}, "\r\nc", 2},
      {"a long clip first", {25000, 10}, "\r\nb", 2},
      {"all in one", {100, 100}, "a", 1},
      {"two short and three of 9000", {6, 6, 9000, 9000, 9000}, "\r\ne", 2},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string expected = MarkStackOf(row.sizes, "\r\n");
    ForeignTextBox box(*program_, target_);
    const std::size_t mark = TraceSize();
    EXPECT_EQ(main().PasteClipsFromStackMarker(main().GetStackFilter(), "\r\n", 999, true),
              static_cast<int>(row.sizes.size()));
    EXPECT_EQ(PasteTimes(mark, 0).size(), static_cast<std::size_t>(row.pastes));
    EXPECT_EQ(box.pastes, row.pastes);
    EXPECT_TRUE(box.text == expected) << box.text.size() << " characters pasted";
    EXPECT_TRUE(ClipboardAnsiText().starts_with(row.last_block_start));
    main().ClearStackMarker();
    main().Store()->DeleteUnprotectedClipsOfGroup(4);
  }
}

// A window that reads each paste twice (the list of formats, the text, the text again a little
// later) is served that paste's own text every time: the next clip goes on the clipboard only
// once the window has asked nothing more for a while.
TEST_F(HotkeyActionsTest, AWindowThatReadsEachPasteTwiceGetsEachClipOnceInOrder) {
  struct Case {
    const char* name;
    bool as_block;
    const char* separator;
    std::vector<std::size_t> sizes;
    int pastes;
  } const cases[] = {
      {"clip by clip", false, "\t", {8, 8, 8}, 3},
      {"as blocks", true, "\r\n", {15000, 15000, 15000}, 3},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string expected = MarkStackOf(row.sizes, row.separator);
    ForeignTextBox box(*program_, target_);
    box.reads_per_paste = 2;
    EXPECT_EQ(main().PasteClipsFromStackMarker(main().GetStackFilter(), row.separator, 99,
                                               row.as_block),
              static_cast<int>(row.sizes.size()));
    RunFor(500);
    EXPECT_EQ(box.pastes, row.pastes);
    EXPECT_EQ(box.differing_reads, 0);
    EXPECT_TRUE(box.text == expected) << box.text.size() << " characters pasted, "
                                      << box.text.substr(0, 40);
    main().ClearStackMarker();
    main().Store()->DeleteUnprotectedClipsOfGroup(4);
  }
}

// A window that reads late while a clipboard watcher beside it reads every change at once still
// gets every clip, in order: only the target's own reads end the wait for it.
TEST_F(HotkeyActionsTest, AWindowThatReadsLateBesideAWatcherGetsEachClipInOrder) {
  struct Case {
    const char* name;
    bool as_block;
    const char* separator;
    std::vector<std::size_t> sizes;
    int pastes;
  } const cases[] = {
      {"clip by clip", false, "\t", {3, 3, 3}, 3},
      {"as blocks", true, "\r\n", {15000, 15000, 15000}, 3},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string expected = MarkStackOf(row.sizes, row.separator);
    ForeignTextBox box(*program_, target_);
    box.first_read_delay_ms = 700;
    ClipboardWatcherProgram watcher(*program_);
    EXPECT_EQ(main().PasteClipsFromStackMarker(main().GetStackFilter(), row.separator, 99,
                                               row.as_block),
              static_cast<int>(row.sizes.size()));
    RunFor(1500);
    EXPECT_EQ(box.pastes, row.pastes);
    EXPECT_TRUE(box.text == expected) << box.text.size() << " characters pasted, "
                                      << box.text.substr(0, 40);
    EXPECT_GE(watcher.read.size(), static_cast<std::size_t>(row.pastes));
    main().ClearStackMarker();
    main().Store()->DeleteUnprotectedClipsOfGroup(4);
  }
}

TEST_F(HotkeyActionsTest, StackWithTabsTypesATabBetweenClips) {
  const std::int32_t first = AddClip({.text = "one"});
  AddClip({.text = "two"});
  main().SetStackMarker(first, false);
  ForeignTextBox box(*program_, target_);
  const std::size_t mark = TraceSize();
  EXPECT_EQ(main().PasteClipsFromStackMarker(main().GetStackFilter(), "\t", 99, false), 2);
  // Ctrl+V, the Tab typed, Ctrl+V.
  std::vector<std::string> presses;
  for (const std::string& key : KeyTrace(mark, 0)) {
    if (key.find(" down ") != std::string::npos) presses.push_back(key.substr(key.find(" down ") + 6));
  }
  EXPECT_EQ(presses, (std::vector<std::string>{"A2", "56", "09", "A2", "56"}));
  EXPECT_EQ(box.text, "one\ttwo");
  EXPECT_EQ(ClipboardAnsiText(), "two");
}

// Paste by paste, the stack waits only as long as the window takes to read: one that never
// reads holds each part up for the send-key delay at most.
TEST_F(HotkeyActionsTest, AStackPasteIntoAWindowThatNeverReadsGoesOnAfterTheWait) {
  const std::int32_t first = AddClip({.text = "one"});
  AddClip({.text = "two"});
  main().SetStackMarker(first, false);
  desk().windows().SetForegroundWindow(target_);
  main().TrackActiveWindow(false);
  const std::size_t mark = TraceSize();
  const std::uint32_t start = Now();
  EXPECT_EQ(main().PasteClipsFromStackMarker(main().GetStackFilter(), "\t", 99, false), 2);
  const std::vector<std::uint32_t> times = PasteTimes(mark, start);
  ASSERT_EQ(times.size(), 2u);
  EXPECT_GE(times[1] - times[0], static_cast<std::uint32_t>(main().ClipboardReadWaitMs()));
  EXPECT_LT(times[1] - times[0], static_cast<std::uint32_t>(main().ClipboardReadWaitMs()) + 2000);
}

// A pop that arrives while the stack paste waits for its window is refused: it would move the
// marker past a clip the paste is about to paste.
TEST_F(HotkeyActionsTest, APopWhileTheStackIsPastedIsRefused) {
  const std::int32_t first = AddClip({.text = "one"});
  AddClip({.text = "two"});
  main().SetStackMarker(first, false);
  desk().windows().SetForegroundWindow(target_);
  main().TrackActiveWindow(false);
  ForeignTextBox box(*program_, target_);
  bool popped = false;
  program_->loop.Post([&] {
    popped = true;
    main().StackPopAndPaste();
  });
  EXPECT_EQ(main().PasteClipsFromStackMarker(main().GetStackFilter(), "\t", 99, false), 2);
  EXPECT_TRUE(popped);
  EXPECT_EQ(box.text, "one\ttwo");
}

TEST_F(HotkeyActionsTest, StackSubmenuItemsPasteTheWholeStack) {
  const std::int32_t first = AddClip({.text = "one"});
  AddClip({.text = "two"});
  main().MainMenuToolbar.Find("ItemClipStackMarkerStart")->Click();  // the grid's clip
  main().SetStackMarker(first, false);
  struct Case {
    const char* caption;
    const char* clipboard;  // after the paste
    std::vector<std::string> presses;
  } const cases[] = {
      {"&B - Paste entire stack as one text Block", "one\r\ntwo", {"A2", "56"}},
      {"&T - Paste entire stack using Tabs", "two", {"A2", "56", "09", "A2", "56"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.caption);
    desk().windows().SetForegroundWindow(target_);
    main().TrackActiveWindow(false);
    classlib::TMenu menu("QuickPasteMenu", "");
    main().FillQuickPaste(menu);
    classlib::TMenuItem* item = FindCaption(menu, row.caption);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Tag, -7);
    const std::size_t mark = TraceSize();
    item->Click();
    std::vector<std::string> presses;
    for (const std::string& key : KeyTrace(mark, 0)) {
      if (key.find(" down ") != std::string::npos) presses.push_back(key.substr(key.find(" down ") + 6));
    }
    EXPECT_EQ(presses, row.presses);
    EXPECT_EQ(ClipboardAnsiText(), row.clipboard);
  }
}

// The block joins its clips with the desktop's line break (LF on X11, where a CR shows as a
// box); the merge separator, when the option says so, with its escapes: backslash-n is that
// line break, a typed backslash-r-backslash-n stays CR LF, backslash-t is a tab.
TEST_F(HotkeyActionsTest, TheBlockJoinsItsClipsWithTheDesktopsLineBreak) {
  struct Case {
    const char* name;
    const char* line_break;
    const char* merge_separator;  // null: the option is off
    const char* pasted;
  } const cases[] = {
      {"Windows", "\r\n", nullptr, "one\r\ntwo"},
      {"X11", "\n", nullptr, "one\ntwo"},
      {"X11, merge separator", "\n", "\\n--\\n", "one\n--\ntwo"},
      {"X11, a typed CR LF", "\n", "\\r\\n", "one\r\ntwo"},
      {"X11, a typed tab", "\n", " |\\t", "one |\ttwo"},
      {"Windows, merge separator", "\r\n", "\\n--\\n", "one\r\n--\r\ntwo"},
  };
  const std::int32_t first = AddClip({.text = "one"});
  AddClip({.text = "two"});
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    desk().clipboard().SetTextLineBreak(row.line_break);
    options().CheckBoxUseMergeSeparatorForStackPaste.SetChecked(row.merge_separator != nullptr);
    if (row.merge_separator != nullptr) {
      options().MemoMergeChoices.SetLines({row.merge_separator, ", "});
    }
    main().SetStackMarker(first, false);
    desk().windows().SetForegroundWindow(target_);
    main().TrackActiveWindow(false);
    ForeignTextBox box(*program_, target_);
    main().StackPasteAllAsBlock();
    EXPECT_EQ(box.text, row.pasted);
    // The option keeps what the user typed.
    if (row.merge_separator != nullptr) {
      EXPECT_EQ(options().MemoMergeChoices.Lines().front(), row.merge_separator);
    }
  }
}

TEST_F(HotkeyActionsTest, TrayMenuNamesTheNewestCaptureInItsPrintItem) {
  CopyText("captured\r\nwords");
  RunFor(500);
  main().TrayPopupMenuPopup();
  EXPECT_EQ(main().acTrayIcon.PopupMenu.Find("ItemTrayPrintLastClip")->Caption(),
            "&Print Last Clip  -  captured\\nwords");
}

TEST_F(HotkeyActionsTest, StackPasteNeedsAMarkerAndAWindow) {
  const std::int32_t first = AddClip({.text = "one"});
  EXPECT_EQ(main().PasteClipsFromStackMarker("Index>=0", "\r\n", 99, true), 0);
  main().SetStackMarker(first, false);
  const auto beeps = program_->platform.Count("beep");
  main().acTrayIconMouseDown(classlib::TTrayButton::kLeft);  // forgets the window
  EXPECT_EQ(main().PasteClipsFromStackMarker(main().GetStackFilter(), "\r\n", 99, true), 0);
  EXPECT_EQ(program_->platform.Count("beep"), beeps + 1);
}

TEST_F(HotkeyActionsTest, CountCharactersShowsTheClipboardLine) {
  struct Case {
    const char* name;
    const char* text;  // null: no text on the clipboard
    const char* line;
  } const cases[] = {
      {"no text", nullptr, "There is no text on the clipboard."},
      {"short", "hello world", "11 characters \"hello world\""},
  };
  options().InfoDisplayRadioGroup.SetItemIndex(0);  // the tray balloon
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    if (row.text == nullptr) {
      Copy({{desktop::kCfDib, B("not text")}});
    } else {
      CopyText(row.text);
    }
    RunFor(500);
    main().CountClipboardCharacters();
    EXPECT_EQ(main().acTrayIcon.LastBalloon().Title, "Clipboard Character Count");
    EXPECT_EQ(main().acTrayIcon.LastBalloon().Text, row.line);
  }
}

TEST_F(HotkeyActionsTest, ToggleMonitoringSaysWhatItDid) {
  options().InfoDisplayRadioGroup.SetItemIndex(0);
  main().ToggleClipboardMonitoring();
  EXPECT_FALSE(main().MonitoringEngaged());
  EXPECT_EQ(main().acTrayIcon.LastBalloon().Text, "Clipboard monitoring is now disabled.");
  main().ToggleClipboardMonitoring();
  EXPECT_TRUE(main().MonitoringEngaged());
  EXPECT_EQ(main().acTrayIcon.LastBalloon().Text, "Clipboard monitoring active and enabled.");
}

TEST_F(HotkeyActionsTest, PasteNewestAsPlainText) {
  AddClip({.text = "older"});
  AddClip({.text = "newest"});
  main().PasteNewestClipAsPlainText();
  EXPECT_EQ(ClipboardAnsiText(), "newest");
}

}  // namespace
}  // namespace mainwindow
