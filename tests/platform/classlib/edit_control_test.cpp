// The edit-control model: lines at CR LF, the line of a character, selection and replacement,
// positions and scrolling.
#include "platform/classlib/edit_control.h"

#include <gtest/gtest.h>

namespace classlib {
namespace {

TEST(EditControlTest, SplitsLinesAtCrLf) {
  TEditControl edit;
  EXPECT_EQ(edit.LineCount(), 1);  // an empty text has one line
  edit.SetText("ab\r\ncde\r\n");
  EXPECT_EQ(edit.LineCount(), 3);
  struct Row {
    int line, index;
    // The offsets count both characters of a line break: "ab" takes 0 and 1, its break 2 and 3, so
    // "cde" starts at 4 and the empty last line at 9. A line that does not exist gives -1 and an
    // empty text.
    const char* text;
  } rows[] = {{0, 0, "ab"}, {1, 4, "cde"}, {2, 9, ""}, {3, -1, ""}, {-1, -1, ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(edit.LineIndex(row.line), row.index);
    EXPECT_EQ(edit.GetLine(row.line, 100), row.text);
  }
  EXPECT_EQ(edit.GetLine(1, 2), "cd");
  EXPECT_EQ(edit.LineFromChar(0), 0);
  // Offset 3 is the LF, which still belongs to the line it ends.
  EXPECT_EQ(edit.LineFromChar(3), 0);
  EXPECT_EQ(edit.LineFromChar(4), 1);
  EXPECT_EQ(edit.LineFromChar(99), 2);
  edit.SetAnswersEditMessages(false);
  EXPECT_EQ(edit.LineCount(), 0);
}

TEST(EditControlTest, ReplacesTheSelection) {
  TEditControl edit;
  edit.SetText("one two");
  // An end of -1 reaches to the end of the text, here 7.
  edit.SetSel(4, -1);
  int start = 0, end = 0;
  edit.GetSel(start, end);
  EXPECT_EQ(end, 7);
  edit.ReplaceSel("three", true);
  EXPECT_EQ(edit.Text(), "one three");
  EXPECT_TRUE(edit.CanUndo());
  edit.GetSel(start, end);
  // The selection collapses behind the inserted text: 4 + 5 = 9.
  EXPECT_EQ(start, 9);
  EXPECT_EQ(end, 9);
  edit.SetText("x");
  edit.GetSel(start, end);
  EXPECT_EQ(start, 1);  // kept within the shorter text
}

TEST(EditControlTest, PlacesCharactersAndScrolls) {
  TEditControl edit;
  edit.SetText("a\r\nbc\r\nd\r\ne");
  // The line height is 10 + 2 = 12 and a character is 6 wide, so "c", second on the second line,
  // lies at 6, 12.
  edit.SetTextMetric({10, 2, 6});
  edit.SetClientSize(100, 24);  // two lines of 12 pixels
  ASSERT_TRUE(edit.PosFromChar(4).has_value());
  EXPECT_EQ(edit.PosFromChar(4)->x, 6);
  EXPECT_EQ(edit.PosFromChar(4)->y, 12);
  EXPECT_FALSE(edit.PosFromChar(99).has_value());
  edit.LineScroll(10);
  // Scrolling stops with the last of the four lines on top.
  EXPECT_EQ(edit.FirstVisibleLine(), 3);
  edit.SetSel(0, 0);
  edit.ScrollCaret();
  EXPECT_EQ(edit.FirstVisibleLine(), 0);
  edit.SetSel(10, 10);
  edit.ScrollCaret();
  EXPECT_EQ(edit.FirstVisibleLine(), 2);
}

}  // namespace
}  // namespace classlib
