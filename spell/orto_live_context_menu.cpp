// The right-click menu of a watched memo: over a misspelled word it is the engine's suggestion
// popup, and the item the user picks acts on the memo: a replacement goes into the text (every
// occurrence for Change All), Ignore ignores the word where it stands, Spelling opens the
// dialog on it.
#include <string>

#include "memo_check_copy.h"
#include "memo_lines.h"
#include "orto_live_rich_edit.h"
#include "orto_spell_base.h"
#include "platform/classlib/rich_memo.h"

namespace spell {
namespace {

// Puts the new text into the memo with the selection given, drawing once.
void SetMemoText(classlib::TRichMemo& memo, std::string text, int sel_start, int sel_length) {
  memo.BeginUpdate();
  memo.SetText(std::move(text));
  memo.SetSelStart(sel_start);
  memo.SetSelLength(sel_length);
  memo.EndUpdate();
}

}  // namespace

bool TOrtoLiveRichEdit::ContextMenu(int position, int screen_x, int screen_y) {
  if (!watching_spelling_) return false;
  if (position < 0) position = memo_.SelStart();
  const TMemoLines memo_lines(memo_.Text());
  const int line = memo_lines.LineAt(position);
  // The line's marks must be those of its text now.
  CheckLines(line, line, false);
  for (const TLiveError& error : Errors(line, line)) {
    if (position < error.start || position >= error.start + error.length) continue;
    const std::string original = memo_.Text().substr(static_cast<std::size_t>(error.start),
                                                     static_cast<std::size_t>(error.length));
    memo_.SetSelStart(error.start);
    memo_.SetSelLength(error.length);
    std::string word = original;
    const TSpellPopupOption result = spell_.ShowPopupMenu(MenuOptions, word, screen_x, screen_y);
    switch (result) {
      case spReplace:
      case spAutoCorrect:
      case spChangeAll:
        if (word != original) {
          spell_.DoBeforeChange();
          std::string text = memo_.Text();
          text.replace(static_cast<std::size_t>(error.start), original.size(), word);
          const int after = error.start + static_cast<int>(word.size());
          SetMemoText(memo_, std::move(text), after, 0);
          if (result == spChangeAll) ChangeAll(original, word);
        }
        break;
      case spIgnore:
        IgnoreWord(kStateIgnore);
        break;
      case spDialog:
        CheckSelectionWithDialog();
        break;
      default:
        // Add and Ignore All reach every watched memo through the engine's notification.
        break;
    }
    Invalidate();
    return true;
  }
  return false;
}

void TOrtoLiveRichEdit::ChangeAll(const std::string& word, const std::string& replacement) {
  if (word == replacement || changing_all_ || word.empty()) return;
  changing_all_ = true;
  struct Running {
    bool& running;
    ~Running() { running = false; }
  } running{changing_all_};
  const std::string& old_text = memo_.Text();
  const TMemoLines memo_lines(old_text);
  const int sel_start = memo_.SelStart();
  const int sel_end = sel_start + memo_.SelLength();
  // The selection keeps its place in the text: each change before one of its ends moves it.
  int new_start = sel_start;
  int new_end = sel_end;
  const int growth = static_cast<int>(replacement.size()) - static_cast<int>(word.size());
  std::string text;
  text.reserve(old_text.size());
  int copied = 0;
  for (int line = 0; line < memo_lines.Count(); ++line) {
    for (const WordAt& cut : CutWords(memo_lines.Text(line))) {
      if (cut.word != word) continue;
      const int at = memo_lines.Start(line) + cut.first_column;
      text.append(old_text, static_cast<std::size_t>(copied),
                  static_cast<std::size_t>(at - copied));
      text += replacement;
      copied = at + static_cast<int>(word.size());
      if (at < sel_start) new_start += growth;
      if (at < sel_end) new_end += growth;
    }
  }
  if (copied == 0) return;
  spell_.DoBeforeChange();
  text.append(old_text, static_cast<std::size_t>(copied), std::string::npos);
  SetMemoText(memo_, std::move(text), new_start, new_end - new_start);
}

void TOrtoLiveRichEdit::CheckSelectionWithDialog() {
  TMemoCheckCopy check(spell_, memo_, check_copy_);
  check.CheckSelection();
}

}  // namespace spell
