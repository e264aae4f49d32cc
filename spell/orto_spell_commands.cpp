// The dialog commands of a check (Ignore, Ignore All, Change, Change All, Add, Auto-Correct,
// Undo, the two commands for repeated words, Cancel, Change of an edited line), the changes
// they make to the checked text, and the undo list that takes them back.
#include <algorithm>

#include "orto_spell_base.h"

namespace spell {
namespace {

// Signed on purpose: positions are int, and a subtraction such as x - Length(replacement) must not
// turn unsigned.
int Length(const std::string& text) { return static_cast<int>(text.size()); }

// The line without trailing blanks and line breaks.
std::string TrimRight(std::string line) {
  while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.pop_back();
  return line;
}

}  // namespace

// A command that passes true also works while the current word is a doubled "word word"; the
// others do nothing there.
bool TOrtoSpellBase::CommandAllowed(bool at_repeated_word) const {
  return check_running_ && parser_ && (at_repeated_word || !current_repeated_);
}

void TOrtoSpellBase::Ignore() {
  if (!CommandAllowed(true)) return;
  // Recorded before the parser moves on, since AddUndo takes the position and current_word_ as
  // they stand now.
  AddUndo(saIgnore, {}, false, false);
  IgnoreWord(kStateIgnore);
  CheckNextWord();
}

void TOrtoSpellBase::IgnoreRepeated() { Ignore(); }

void TOrtoSpellBase::IgnoreAll() {
  if (!CommandAllowed(false)) return;
  AddUndo(saIgnoreAll, {}, false, false);
  // UndoEntry takes the word out again through the saIgnoreAll entry recorded above.
  internal_dictionary_->AddIgnore(current_word_);
  IgnoreWord(kStateIgnoreAll);
  CheckNextWord();
}

void TOrtoSpellBase::Change(const std::string& replacement) {
  if (!CommandAllowed(false)) return;
  AddUndo(saChange, replacement, false, false);
  ReplaceWord(replacement, kStateChange);
  // The caret stands behind the new text here. Going back by its length makes CheckNextWord read
  // the replacement too: "their" ending at column 15 is read again from column 10.
  if (recheck_replaced_words_) {
    int x = 0, y = 0;
    parser_->GetPosition(x, y);
    parser_->SetPosition(x - Length(replacement), y, kMovePosition);
  }
  // Has to come before CheckNextWord, which overwrites current_word_ with the next word it reads.
  LearnReplacement(current_word_, replacement);
  CheckNextWord();
}

void TOrtoSpellBase::ChangeAll(const std::string& replacement) {
  if (!CommandAllowed(false)) return;
  AddUndo(saChangeAll, replacement, false, false);
  internal_dictionary_->AddAutoCorrect(current_word_, replacement);
  ReplaceWord(replacement, kStateChangeAll);
  LearnReplacement(current_word_, replacement);
  CheckNextWord();
}

void TOrtoSpellBase::Add() {
  if (!CommandAllowed(false)) return;
  AddUndo(saAdd, {}, false, false);
  // Without an active custom dictionary nothing is stored, and the command passes over this one
  // occurrence only.
  if (active_custom_) active_custom_->AddIgnore(current_word_);
  IgnoreWord(kStateAdd);
  CheckNextWord();
}

void TOrtoSpellBase::AutoCorrect(const std::string& replacement) {
  if (!CommandAllowed(false)) return;
  AddUndo(saAutoCorrect, replacement, false, false);
  if (active_custom_) active_custom_->AddAutoCorrect(current_word_, replacement);
  LearnReplacement(current_word_, replacement);
  ReplaceWord(replacement, kStateAutoCorrect);
  CheckNextWord();
}

void TOrtoSpellBase::Undo() {
  // With nothing to undo the word stays presented: searching on would skip it unasked.
  if (!CommandAllowed(true) || undo_.empty()) return;
  UndoLast();
  CheckNextWord();
}

void TOrtoSpellBase::DeleteRepeated() {
  if (!CommandAllowed(true) || !current_repeated_) return;
  // The current word is "word word".
  const std::string single = current_word_.substr(0, current_word_.size() / 2);
  // Halving drops the blank between the two: "the the" has 7 characters, 7 / 2 is 3, which leaves
  // "the".
  AddUndo(saChange, single, false, false);
  ReplaceWord(single, kStateChange);
  CheckNextWord();
}

void TOrtoSpellBase::Cancel() {
  if (!check_running_) return;
  // Set before CompleteCheck, which then leaves the caret where it is; inside a sequence the flag
  // also makes StartCheck drop the passes that follow.
  canceled_ = true;
  CompleteCheck();
}

void TOrtoSpellBase::ChangeEdited(const std::string& edited) {
  if (!CommandAllowed(false)) return;
  const std::string line = TrimRight(parser_->GetLineText());
  const std::size_t shorter = std::min(line.size(), edited.size());
  std::size_t head = 0;
  while (head < shorter && line[head] == edited[head]) ++head;
  std::size_t tail = 0;
  // Counting head in the bound keeps the two from overlapping. For "aa" edited to "aaa" head is 2
  // and tail stays 0, so "a" is inserted; otherwise the lengths below would wrap around.
  while (head + tail < shorter &&
         line[line.size() - 1 - tail] == edited[edited.size() - 1 - tail]) {
    ++tail;
  }
  const std::string replacement = edited.substr(head, edited.size() - head - tail);
  const std::string old_text = line.substr(head, line.size() - head - tail);

  int x = 0, y = 0;
  parser_->GetPosition(x, y);
  // The line's first column: string parsers count columns from 1.
  parser_->SetPosition(0, y, kMovePosition);
  int first_column = 0;
  parser_->GetPosition(first_column, y);
  // SelectWord takes the characters before the position, so the caret goes to the end of the old
  // text: first column 1, head 7 and "eh" give column 10.
  parser_->SetPosition(first_column + static_cast<int>(head) + Length(old_text), y, kMovePosition);
  parser_->SelectWord(Length(old_text));
  // AddUndo stores current_word_ as the text to put back, so it must be the replaced stretch and
  // not the problem word.
  current_word_ = old_text;

  AddUndo(saChange, replacement, true, false);
  ReplaceWord(replacement, kStateChange);
  parser_->GetPosition(x, y);
  if (recheck_replaced_words_) x -= Length(replacement);
  parsing_engine_->MoveToWordStart(*parser_, x, y);
  CheckNextWord();
}

// Expects the caret right behind the word and walks backwards. For "the the" with the caret at 7,
// four steps reach the blank at 3, and three more compare e, h, t. Two blanks, a tab or a line
// break between the words make it no repetition.
bool TOrtoSpellBase::IsRepeatedWord(const std::string& word, TControlParser& parser) {
  int x = 0, y = 0;
  parser.GetPosition(x, y);
  // One step back; false at the start of the text or of the line.
  const auto step_back = [&] {
    int step_x = 0, step_y = 0;
    if (!parser.MovePrevious()) return false;
    parser.GetPosition(step_x, step_y);
    return step_y == y;
  };
  bool repeated = true;
  for (std::size_t step = 0; step <= word.size() && repeated; ++step) repeated = step_back();
  repeated = repeated && parser.GetChar() == ' ';
  for (std::size_t i = word.size(); i > 0 && repeated; --i) {
    repeated = step_back() && parser.GetChar() == word[i - 1];
  }
  // The caret goes back on success and failure alike, because CheckNextWord selects the word and
  // searches on from it.
  parser.SetPosition(x, y, kMovePosition);
  return repeated;
}

void TOrtoSpellBase::DoBeforeChange() {
  if (OnBeforeChange) OnBeforeChange();
}

// Type and replacement go by reference: a handler can overrule the verdict, and CheckNextWord acts
// on what comes back.
void TOrtoSpellBase::DoWordCheck(TControlParser* sender, const std::string& word,
                                 TWordCheckType& check_type, std::string& replacement) {
  if (OnWordCheck) OnWordCheck(sender, word, check_type, replacement);
}

void TOrtoSpellBase::ReplaceWord(const std::string& replacement, int state) {
  if (!parser_) return;
  // StartCheck resets the flag, so the event comes once per pass, ahead of its first text change,
  // whether by command, automatic correction or undo.
  if (!before_change_fired_) {
    before_change_fired_ = true;
    DoBeforeChange();
  }
  if (OnParserReplaceWord) OnParserReplaceWord(true, replacement, state);
  parser_->ReplaceWord(replacement);
  if (OnParserReplaceWord) OnParserReplaceWord(false, replacement, state);
}

void TOrtoSpellBase::IgnoreWord(int state) {
  if (!parser_) return;
  const auto notify = [&](bool before) {
    if (OnParserIgnoreWord) OnParserIgnoreWord(before, state);
    // The listeners' fields are filled in before Fire, so that they describe the current call.
    ignore_word_listeners.before = before;
    ignore_word_listeners.state = state;
    ignore_word_listeners.Fire(this);
  };
  notify(true);
  parser_->IgnoreWord();
  notify(false);
}

void TOrtoSpellBase::UndoParserAction(int undo_state, TSpellAction action, int& data) {
  if (OnParserUndoLast) OnParserUndoLast(undo_state, action, data);
  if (parser_) parser_->UndoLast(undo_state, action, data);
}

// Call it before the text changes, with the word selected: the position stored is then the word's
// start, on which RevertReplacement relies.
void TOrtoSpellBase::AddUndo(TSpellAction action, const std::string& replacement, bool edited,
                             bool automatic) {
  if (!parser_ || max_undo_ == 0) return;
  TOrtoUndo entry;
  parser_->GetPosition(entry.x, entry.y);
  entry.word = current_word_;
  entry.action = action;
  entry.replacement = replacement;
  entry.automatic = automatic;
  entry.edited = edited;
  UndoParserAction(kUndoRecorded, action, entry.data);
  undo_.push_back(std::move(entry));
  // A limit of -1 keeps everything, 0 has already returned above, and a limit of 3 drops the
  // oldest entry when a fourth arrives.
  while (max_undo_ != -1 && undo_.size() > static_cast<std::size_t>(std::max(max_undo_, 0))) {
    undo_.erase(undo_.begin());
  }
}

void TOrtoSpellBase::RevertReplacement(const TOrtoUndo& entry, int state) {
  const int length = Length(entry.replacement);
  // From the stored start to the end of the replacement: start 10 and "their" give 15, and
  // selecting 5 characters back covers exactly the new text.
  parser_->SetPosition(entry.x + length, entry.y, kMovePosition);
  parser_->SelectWord(length);
  ReplaceWord(entry.word, state);
}

void TOrtoSpellBase::UndoEntry(const TOrtoUndo& entry) {
  switch (entry.action) {
    case saIgnore:
      break;
    case saIgnoreAll:
      internal_dictionary_->RemoveIgnore(entry.word);
      break;
    case saChange:
      RevertReplacement(entry, kStateUndoChange);
      if (entry.edited) {
        parsing_engine_->MoveToWordStart(*parser_, entry.x, entry.y);
        // Skips the positioning at the end: an edited stretch can begin inside a word, and the
        // search would then read only part of it.
        return;
      }
      break;
    case saChangeAll:
      internal_dictionary_->RemoveAutoCorrect(entry.word);
      RevertReplacement(entry, kStateUndoChangeAll);
      break;
    case saAdd:
      if (active_custom_) active_custom_->RemoveIgnore(entry.word);
      break;
    case saAutoCorrect:
      if (active_custom_) active_custom_->RemoveAutoCorrect(entry.word);
      internal_dictionary_->RemoveAutoCorrect(entry.word);
      RevertReplacement(entry, kStateUndoAutoCorrect);
      break;
  }
  // Back to the word's start, so that the search Undo starts next meets the same word again.
  parser_->SetPosition(entry.x, entry.y, kMovePosition);
}

void TOrtoSpellBase::UndoLast() {
  // An automatic replacement goes back together with the user's command before it.
  bool undo_next = true;
  // Newest first, because a stored position holds only once the later changes are taken back.
  // After a Change and two automatic corrections, one Undo reverts all three.
  while (undo_next && parser_ && !undo_.empty()) {
    // A copy, since the kUndoAfter call still needs the action and data once pop_back has
    // destroyed the list's entry.
    TOrtoUndo entry = undo_.back();
    UndoParserAction(kUndoBefore, entry.action, entry.data);
    UndoEntry(entry);
    undo_.pop_back();
    UndoParserAction(kUndoAfter, entry.action, entry.data);
    undo_next = entry.automatic;
  }
}

}  // namespace spell
