// The right-click menu of a watched memo: over a misspelled word it is the engine's suggestion
// popup, and the replacement the user picks goes into the memo's text.
#include <string>

#include "memo_lines.h"
#include "orto_live_rich_edit.h"
#include "orto_spell_base.h"
#include "platform/classlib/rich_memo.h"

namespace spell {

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
    const bool replaces = result == spReplace || result == spChangeAll || result == spAutoCorrect;
    if (replaces && word != original) {
      spell_.DoBeforeChange();
      std::string text = memo_.Text();
      text.replace(static_cast<std::size_t>(error.start), original.size(), word);
      memo_.BeginUpdate();
      memo_.SetText(std::move(text));
      memo_.SetSelStart(error.start + static_cast<int>(word.size()));
      memo_.SetSelLength(0);
      memo_.EndUpdate();
    }
    return true;
  }
  return false;
}

}  // namespace spell
