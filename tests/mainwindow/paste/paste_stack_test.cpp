// The paste stack (marker, pops in either direction, the item texts) and appending a text to
// the newest stored clip.
#include <gtest/gtest.h>

#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "paste_fixture.h"

namespace mainwindow {
namespace {

using testing_support::PasteTest;

// Both direction tests share one run of three pops over the same clips, and differ only in the
// texts they expect back.
class PasteStackTest : public PasteTest {
 protected:
  // Clips "ten", "eleven", "twelve", the marker on "eleven", popped three times in the
  // direction: the texts each pop put on the clipboard ("beep" for a pop that only beeped).
  std::vector<std::string> PopThreeTimes(int direction_item) {
    // Braced initialisers run from left to right, so clips[0] is "ten", clips[1] "eleven" and
    // clips[2] "twelve".
    const std::int32_t clips[] = {AddRow({.text = "ten"}), AddRow({.text = "eleven"}),
                                  AddRow({.text = "twelve"})};
    options().ComboBoxStackPopDirection.SetItemIndex(direction_item);
    options().InfoDisplayRadioGroup.SetItemIndex(0);  // the tray balloon
    // With false the marked clip itself is popped first; with true, used further down, the stack
    // starts at the next copy.
    main().SetStackMarker(clips[1], false);
    EXPECT_EQ(main().GetStackNextItemText(), "eleven");
    std::vector<std::string> pasted;
    for (int pop = 0; pop < 3; ++pop) {
      const auto beeps = program_->platform.Count("beep");
      const std::string before = ClipboardAnsiText();
      main().StackPopAndPaste();
      // Counts as a beep only if the clipboard also kept its text. A pop that beeps but still
      // pastes is recorded by its text.
      pasted.push_back(program_->platform.Count("beep") > beeps && ClipboardAnsiText() == before
                           ? "beep"
                           : ClipboardAnsiText());
      if (pop == 0) {
        // The marker moves on as a clip is popped: to "twelve" for item 0 and to "ten" for item 1.
        EXPECT_EQ(main().GetStackMarker(), clips[direction_item == 0 ? 2 : 0]);
        EXPECT_EQ(main().GetStackNextItemText(), direction_item == 0 ? "twelve" : "ten");
      }
      if (pop == 1) {
        // The second pop takes the last clip in its direction. The marker becomes -1, meaning an
        // empty stack, and the balloon appears now, not at the third pop.
        EXPECT_EQ(main().GetStackMarker(), -1);
        EXPECT_EQ(main().acTrayIcon.LastBalloon().Text, "No more items on stack.");
      }
      RunFor(1000);
    }
    return pasted;
  }
};

TEST_F(PasteStackTest, AscendingPopsElevenTwelveThenBeeps) {
  EXPECT_EQ(PopThreeTimes(0), (std::vector<std::string>{"eleven", "twelve", "beep"}));
}

TEST_F(PasteStackTest, DescendingPopsElevenTenThenBeeps) {
  EXPECT_EQ(PopThreeTimes(1), (std::vector<std::string>{"eleven", "ten", "beep"}));
}

TEST_F(PasteTest, AMarkerSetFromNextStartsAtTheNextCopy) {
  AddRow({.text = "before the marker"});
  main().SetStackMarkerAtCurrentClip(true);
  EXPECT_EQ(StatusText(),
            "Stack marker has been set; next stack paste will start from next clip.");
  CopyText("first copy");
  // Time passes after each copy so that it is stored as a clip of its own before the next one
  // replaces it on the clipboard.
  RunFor(500);
  CopyText("second copy");
  RunFor(500);
  main().StackPopAndPaste();
  EXPECT_EQ(ClipboardAnsiText(), "first copy");
  EXPECT_EQ(main().GetStackNextItemText(), "second copy");
}

TEST_F(PasteTest, StackSkipsTheRecycleBin) {
  const std::int32_t first = AddRow({.text = "kept"});
  AddRow({.text = "binned", .parent = main().Store()->GroupIdRecycleBin});
  const std::int32_t third = AddRow({.text = "also kept"});
  main().SetStackMarker(first, false);
  // Returns the marked clip and moves the marker past the binned one. After the last clip both the
  // marker and further calls give -1.
  EXPECT_EQ(main().TakeNextStackClip(), first);
  EXPECT_EQ(main().GetStackMarker(), third);
  EXPECT_EQ(main().TakeNextStackClip(), third);
  EXPECT_EQ(main().GetStackMarker(), -1);
  EXPECT_EQ(main().TakeNextStackClip(), -1);
}

TEST_F(PasteTest, StackItemTextsAreCutAt80AndNameImages) {
  const std::string hundred(100, 'x');
  // The number in brackets is the full length, 100, not the 80 characters kept.
  EXPECT_EQ(TMainForm::MakeStackItemText(hundred, "t", 0), std::string(80, 'x') + ".. (100)");
  EXPECT_EQ(TMainForm::MakeStackItemText("ignored", "sunset", 1), "CLIP IMAGE: sunset");
  EXPECT_EQ(TMainForm::MakeStackItemText("short", "t", 0), "short");
}

TEST_F(PasteTest, AppendingJoinsWithTheSeparatorAndKeepsTheIndex) {
  // The option holds an escape as typed, a backslash and an n, which must become a real line feed
  // when the texts are joined.
  const struct {
    const char* name;
    const char* separator_option;
    const char* expected;
  } cases[] = {{"default", "\\n", "abc\ndef"},
               {"crlf", "\\r\\n", "abc\r\ndef"},
               {"blank hyphen", " - ", "abc - def"}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    options().EditAppendSeparator.SetText(row.separator_option);
    // Each case adds its own "abc", which makes it the newest clip and the target of the append.
    const std::int32_t index = AddRow({.text = "abc"});
    const int rows = RowCount();
    main().AppendClipboardTextToLastClip("def");
    EXPECT_EQ(Field(index, "ClipText"), row.expected);
    EXPECT_EQ(RowCount(), rows);
    EXPECT_EQ(main().GetLastClipIndex(), index);
    EXPECT_EQ(ClipboardAnsiText(), row.expected);
    // The stored size follows the joined text: 7, 8 and 9 bytes for the three separators.
    EXPECT_EQ(Field(index, "DataSize"), std::to_string(std::string(row.expected).size()));
    RunFor(1000);
  }
}

TEST_F(PasteTest, AppendingToAClipThatIsGoneAnswersFalse) {
  std::string text = "def";
  // No clip has this index. The text must come back unchanged after the failure.
  EXPECT_FALSE(main().DoAppendTextToClip(999999, text));
  EXPECT_EQ(text, "def");
}

}  // namespace
}  // namespace mainwindow
