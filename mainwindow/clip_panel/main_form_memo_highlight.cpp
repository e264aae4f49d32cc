// TMainForm's search-term marking in the clip panel's memo: the highlight box and its delay,
// marking every occurrence in bold maroon on yellow as marks laid over the text (the text itself
// never changes), and stepping to the next occurrence.
#include <string>

#include "mainwindow/form/main_form.h"

namespace mainwindow {
namespace {

// Past this many marks, marking goes on only while the occurrences are spread out.
constexpr int kMarksBeforeSpreadRule = 100;
constexpr int kSpreadPerMark = 20;

}  // namespace

void TMainForm::SetMemoHighlightText(const std::string& text) {
  TBXEditItemMemoHighlight.SetText(text);
}

void TMainForm::TBXEditItemMemoHighlightChange() {
  MemoHighlightText = TBXEditItemMemoHighlight.Text();
  DelayDoUpdateHighlightMemo();
}

void TMainForm::DelayDoUpdateHighlightMemo() {
  if (!Initialised) return;
  if (MemoHighlightText.empty()) {
    HighlightFilterStringInMemo();
  } else {
    StartHighlightTimer();
  }
}

void TMainForm::StartHighlightTimer() { TimerHighlightMemo.SetEnabled(true); }

void TMainForm::TimerHighlightMemoTimer() { RunMemoHighlight(); }

void TMainForm::RunMemoHighlight() {
  TimerHighlightMemo.SetEnabled(false);
  HighlightFilterStringInMemo();
}

void TMainForm::TBXItemClearMemoHighlightClick() { SetMemoHighlightText(""); }

void TMainForm::TBXEditItemMemoHighlightKeyPress(char& key) {
  if (key == '\x1b') {
    key = 0;
    SetMemoHighlightText("");
    platform_.Beep();
    FocusMemoHighlightBox();
  } else if (key == '\t' || key == '\r') {
    key = 0;
    if (ClipPanel.MemoRichEdit.Visible()) FocusControl(ClipPanel.MemoRichEdit);
  }
}

void TMainForm::SetOriginalMemoText(const std::string& text) {
  if (IgnoreMemoChange) return;
  CurrentMemoText = text;
  ClipPanel.MemoRichEdit.SetText(text);
  MemoHasHighlightMarks = false;  // a new text carries no marks
  HighlightFilterStringInMemo();
}

void TMainForm::HighlightFilterStringInMemo() {
  if (IgnoreMemoChange) return;
  classlib::TRichMemo& memo = ClipPanel.MemoRichEdit;
  const int sel_start = memo.SelStart();
  const int sel_length = memo.SelLength();
  IgnoreMemoChange = true;
  memo.BeginUpdate();
  if (MemoHasHighlightMarks) {
    MarkTextRange(memo, 0, memo.TextLength(), memo.FontColor, memo.Color, false);
    MemoHasHighlightMarks = false;
  }
  if (!MemoHighlightText.empty()) {
    MarkAllWords(memo, MemoHighlightText, clMaroon, clYellow, true);
    memo.SetSelStart(sel_start);
    memo.SetSelLength(sel_length);
    MemoHasHighlightMarks = true;
  }
  memo.EndUpdate();
  IgnoreMemoChange = false;
}

int TMainForm::MarkAllWords(classlib::TRichMemo& memo, const std::string& word, TColor text_color,
                            TColor back_color, bool bold) {
  const int length = static_cast<int>(word.size());
  int marks = 0;
  int start = 0;
  for (;;) {
    const int found = memo.FindText(word, start, memo.TextLength() - start);
    if (found < 0) break;
    MarkTextRange(memo, found, length, text_color, back_color, bold);
    ++marks;
    // Occurrences crowded at the start would make a long text cost a mark per character.
    if (marks > kMarksBeforeSpreadRule && found < kSpreadPerMark * marks) break;
    start = found + 1;
  }
  return marks;
}

void TMainForm::MarkTextRange(classlib::TRichMemo& memo, int start, int length, TColor text_color,
                              TColor back_color, bool bold) {
  memo.FormatRange(start, length, text_color, back_color, bold ? TFontStyles{fsBold} : TFontStyles{0});
}

void TMainForm::FindNextMemoHighlight() {
  if (MemoHighlightText.empty()) return;
  classlib::TRichMemo& memo = ClipPanel.MemoRichEdit;
  const int text_length = memo.TextLength();
  int start = memo.SelStart() + memo.SelLength();
  if (start == text_length - 1) start = 0;
  int found = memo.FindText(MemoHighlightText, start, text_length - start);
  if (found < 0 && start > 0) {
    platform_.Beep();
    found = memo.FindText(MemoHighlightText, 0, text_length);
  }
  if (found < 0) {
    platform_.Beep();
    return;
  }
  memo.SetSelStart(found);
  memo.SetSelLength(static_cast<int>(MemoHighlightText.size()));
  memo.ScrollCaret();
}

}  // namespace mainwindow
