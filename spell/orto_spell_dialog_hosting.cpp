// The engine's side of the spelling dialog: when it is shown, presented a word, hidden or
// closed, how a check resumes after the user worked in the document, the end message and the
// interface texts. The host shows the real forms.
#include <algorithm>

#include "orto_spell_base.h"
#include "interface_text.h"

namespace spell {

void TOrtoSpellBase::ShowSpellDialog() {
  if (ui_type_ == suiSilent) return;
  if (!dialog_shown_) {
    dialog_shown_ = true;
    dialog_was_shown_ = true;
    if (OnSpellDialogShow) OnSpellDialogShow();
  }
  if (dialog_host_) dialog_host_->ShowSpellDialog();
}

void TOrtoSpellBase::HideSpellDialog() {
  if (!dialog_shown_) return;
  if (dialog_host_) dialog_host_->HideSpellDialog(close_dialog_at_end_);
  // Inside a sequence the dialog stays open between passes.
  if (!close_dialog_at_end_) return;
  dialog_shown_ = false;
  if (OnSpellDialogHide) OnSpellDialogHide();
}

void TOrtoSpellBase::PromptWord() {
  OptimizeDictionaries();
  if (dialog_shown_ && dialog_host_) dialog_host_->PromptWord(current_word_, current_repeated_);
  if (OnPromptWord) OnPromptWord(parser_, current_word_, current_repeated_);
}

void TOrtoSpellBase::ResumeCheck() {
  if (!check_running_ || !parser_) return;
  ClearUndo();  // positions may no longer fit the text
  int x = 0, y = 0;
  parser_->GetPosition(x, y);
  x = std::max(0, x - static_cast<int>(current_word_.size()));
  int caret_x = 0, caret_y = 0;
  parser_->GetCursorPosition(caret_x, caret_y);
  const bool caret_first = caret_y < y || (caret_y == y && caret_x < x);
  if (!resume_from_last_position_ || caret_first) {
    x = caret_x;
    y = caret_y;
  }
  parsing_engine_->MoveToWordStart(*parser_, x, y);
  CheckNextWord();
}

void TOrtoSpellBase::ShowEndMessage() {
  if (ui_type_ != suiDialog || sequence_depth_ > 0) return;
  const bool wanted = end_message_ == emAlways || (end_message_ == emExceptCancel && !canceled_) ||
                      (end_message_ == emNoDialog && !dialog_was_shown_);
  if (!wanted) return;
  if (close_dialog_at_end_) HideSpellDialog();
  if (OnShowEndMessage) {
    OnShowEndMessage();
    return;
  }
  std::string text = GetString(lsEndMessage);
  if (end_message_word_count_) {
    text += "\r\n\r\n" + GetString(lsWordsChecked) + " " + std::to_string(words_checked_);
  }
  if (dialog_host_) dialog_host_->ShowEndMessage(text, GetString(lsSpelling));
}

std::string TOrtoSpellBase::GetString(TSpellLanguageString number) const {
  std::string text = InterfaceTextToAnsi(SpellLanguageCodePage(ui_language_),
                                         GetSpellLanguageString(number, ui_language_));
  if (OnGetString) OnGetString(number, text);
  return text;
}

}  // namespace spell
