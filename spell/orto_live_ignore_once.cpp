// Words a watched memo accepts: the engine's test, and the words ignored once in that memo,
// each only after the word that stood before it where the user ignored it. Also the engine's
// notifications of Ignore, Ignore All and Add.
#include "ansi_text.h"
#include "memo_lines.h"
#include "orto_live_rich_edit.h"
#include "orto_spell_base.h"
#include "platform/classlib/rich_memo.h"

namespace spell {

bool TOrtoLiveRichEdit::IsWordAccepted(const std::string& word, const std::string& previous) {
  if (spell_.WordAcceptable(word) && !(spell_.UseExcludeWords() && spell_.WordExcluded(word))) {
    return true;
  }
  if (!use_ignore_context_ || !ignore_dictionary_.IsIgnored(word)) return false;
  const auto found = ignore_words_.find(AnsiLower(word));
  return found != ignore_words_.end() && found->second.count(AnsiLower(previous)) != 0;
}

void TOrtoLiveRichEdit::IgnoreWord(int state) {
  if (!watching_spelling_) return;
  if (state == kStateIgnoreAll || state == kStateAdd) {
    memo_.SetSelLength(0);
    MarkAllDirty();
    Invalidate();
    return;
  }
  if (state != kStateIgnore) return;
  const std::string& text = memo_.Text();
  const int start = memo_.SelStart();
  const TMemoLines memo_lines(text);
  const int line = memo_lines.LineAt(start);
  const int column = start - memo_lines.Start(line);
  const std::string selected =
      text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(memo_.SelLength()));
  // The previous word is the last one that ends before the ignored word.
  std::string previous;
  for (const WordAt& word : CutWords(memo_lines.Text(line))) {
    if (column >= word.end_column) {
      previous = word.word;
      continue;
    }
    if (column < word.first_column || word.word != selected) return;
    ignore_dictionary_.AddIgnore(word.word);
    ignore_words_[AnsiLower(word.word)].insert(AnsiLower(previous));
    if (line < static_cast<int>(lines_.size())) lines_[static_cast<std::size_t>(line)].dirty = true;
    Invalidate();
    return;
  }
}

// After the dialog stepped over a word: Ignore counts for this memo only when the memo shows
// the dialog's word selected.
void TOrtoLiveRichEdit::OnIgnoreWordNotified() {
  const int state = spell_.ignore_word_listeners.state;
  if (spell_.ignore_word_listeners.before || !watching_spelling_) return;
  if (state != kStateIgnoreAll && state != kStateAdd) {
    const std::string selected = memo_.Text().substr(
        static_cast<std::size_t>(memo_.SelStart()), static_cast<std::size_t>(memo_.SelLength()));
    if (selected.empty() || selected != spell_.CurrentWord()) return;
  }
  IgnoreWord(state);
}

}  // namespace spell
