// Search-term marking in the clip memo: which occurrences are marked (case, overlaps, the rule
// past 100 marks), the search box feeding the highlight box, the delay, clearing, the user's
// selection, and F3's next occurrence with its wrap-around.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main_form_fixture.h"
#include "mainwindow/form/main_form.h"
#include "platform/classlib/rich_memo.h"

namespace testing_support {
namespace {

// Reduces the marks to their start offsets, in the order the memo keeps them, so that they can be
// compared as a plain list.
std::vector<int> MarkStarts(const classlib::TRichMemo& memo) {
  std::vector<int> starts;
  for (const classlib::TTextMark& mark : memo.Marks()) starts.push_back(mark.Start);
  return starts;
}

// Builds the offsets 0, step, 2 * step and so on. EveryNth(150, 30) therefore ends at 4470.
std::vector<int> EveryNth(int count, int step) {
  std::vector<int> starts;
  for (int i = 0; i < count; ++i) starts.push_back(i * step);
  return starts;
}

// Closely packed hits stop once more than 100 are marked: 500 adjacent letters give 101 marks.
// Hits spread 30 characters apart are all marked, even at 150.
TEST(MemoHighlightTest, MarksEveryOccurrenceUpToTheSpreadRule) {
  std::string every_30;
  // Four letters and 26 dots make each repeat 30 characters long, which gives the step used in the
  // expected offsets.
  for (int i = 0; i < 150; ++i) every_30 += "word" + std::string(26, '.');
  const struct {
    const char* name;
    std::string text;
    std::string word;
    // Offsets count from 0 and include both characters of a line break: in "one\r\ntwo\r\nend" the
    // last word starts at 3 + 2 + 3 + 2 = 10.
    std::vector<int> starts;
  } cases[] = {
      {"letter case is ignored", "xABx ab", "ab", {1, 5}},
      {"overlapping occurrences", "aaaa", "aa", {0, 1, 2}},
      {"crowded occurrences stop after 101", std::string(500, 'a'), "a", EveryNth(101, 1)},
      {"spread occurrences are all marked", every_30, "word", EveryNth(150, 30)},
      {"an occurrence ending the text", "one\r\ntwo\r\nend", "end", {10}},
      {"blanks and minus signs are literal", "a -b a b -b", "-b", {2, 9}},
      {"nothing found", "abc", "x", {}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    classlib::TRichMemo memo("memo");
    memo.SetText(row.text);
    // Works on a memo alone, without the main form, and returns the number of marks it made. That
    // number must agree with the marks the memo holds.
    const int marks = mainwindow::TMainForm::MarkAllWords(memo, row.word, clMaroon, clYellow, true);
    EXPECT_EQ(marks, static_cast<int>(row.starts.size()));
    EXPECT_EQ(MarkStarts(memo), row.starts);
    for (const classlib::TTextMark& mark : memo.Marks()) {
      EXPECT_EQ(mark.Length, static_cast<int>(row.word.size()));
      EXPECT_EQ(mark.TextColor, clMaroon);
      EXPECT_EQ(mark.BackColor, clYellow);
      EXPECT_EQ(mark.Style, fsBold);
    }
    // Marking is formatting only, so the text must come through unchanged.
    EXPECT_EQ(memo.Text(), row.text);
  }
}

TEST_F(MainFormTest, SearchTextIsMarkedAfterTheDelayAndClearedAtOnce) {
  auto program = Start();
  mainwindow::TMainForm& main = *program->main;
  main.SetOriginalMemoText("The Cat and the cat");
  // Selects "Cat" as a user might. Marking runs later and must put this selection back.
  main.ClipPanel.MemoRichEdit.SetSelStart(4);
  main.ClipPanel.MemoRichEdit.SetSelLength(3);

  main.Item_QuickSearchEdit.SetText("cat");
  EXPECT_EQ(main.TBXEditItemMemoHighlight.Text(), "cat");
  // The search box has already been copied to the highlight box, but marking waits for a timer, so
  // nothing is marked yet.
  EXPECT_TRUE(main.ClipPanel.MemoRichEdit.Marks().empty());
  RunFor(*program, 260);
  // "The Cat and the cat" has hits at 4 and 16, the first despite its capital letter.
  EXPECT_EQ(MarkStarts(main.ClipPanel.MemoRichEdit), (std::vector<int>{4, 16}));
  EXPECT_TRUE(main.HasMemoHighlightMarks());
  EXPECT_EQ(main.ClipPanel.MemoRichEdit.SelStart(), 4) << "the user's selection survives";
  EXPECT_EQ(main.ClipPanel.MemoRichEdit.SelLength(), 3);

  // A new clip is marked at once.
  main.SetOriginalMemoText("cat");
  EXPECT_EQ(MarkStarts(main.ClipPanel.MemoRichEdit), (std::vector<int>{0}));

  // Clearing needs no delay: the marks and the flag that reports them go together, and the text
  // stays.
  main.TBXItemClearMemoHighlightClick();
  EXPECT_TRUE(main.ClipPanel.MemoRichEdit.Marks().empty());
  EXPECT_FALSE(main.HasMemoHighlightMarks());
  EXPECT_EQ(main.ClipPanel.MemoRichEdit.Text(), "cat");
}

TEST_F(MainFormTest, F3StepsToTheNextOccurrenceAndWrapsOnceWithABeep) {
  auto program = Start();
  mainwindow::TMainForm& main = *program->main;
  main.SetOriginalMemoText("ab xx ab xx");
  main.SetMemoHighlightText("ab");
  classlib::TRichMemo& memo = main.ClipPanel.MemoRichEdit;

  // With no selection yet the search includes position 0. After a hit it continues behind it, so
  // the second step finds offset 6 and skips the occurrence just selected.
  main.FindNextMemoHighlight();
  EXPECT_EQ(memo.SelStart(), 0);
  EXPECT_EQ(memo.SelLength(), 2);
  main.FindNextMemoHighlight();
  EXPECT_EQ(memo.SelStart(), 6);
  const auto beeps = program->platform.Count("beep");
  // Nothing follows offset 6, so the search beeps once and starts again from the top.
  main.FindNextMemoHighlight();
  EXPECT_EQ(program->platform.Count("beep"), beeps + 1);
  EXPECT_EQ(memo.SelStart(), 0) << "wrapped to the first occurrence";

  main.SetMemoHighlightText("zz");
  main.FindNextMemoHighlight();
  // The baseline was taken before the wrap, so the 3 is made up of one beep for wrapping and two
  // for the failed search: one as it wraps, one when the whole text has no hit.
  EXPECT_EQ(program->platform.Count("beep"), beeps + 3) << "not found after position 0: twice";
}

}  // namespace
}  // namespace testing_support
