// The Office-style spelling dialog: the problem line, its in-place edit and the commands.
#include "spell_dialog_office.h"

#include "control_parser.h"
#include "orto_spell_dialogs.h"

namespace spell {
namespace {

// Trailing blanks and control characters (line ends among them) are not part of the line.
std::string TrimLineEnd(std::string text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
  // Bytes from 0x80 up are never trimmed: the cast to unsigned char keeps accented and non-Latin
  // letters from comparing as negative, which would put them below a blank.
  return text;
}

}  // namespace

// A double click on a suggestion acts as the Change button. CommandEnabled is asked here because
// the click does not pass through the button, whose enabled state otherwise carries that check.
TSpellDialogV4::TSpellDialogV4(classlib::TViewFactory* views, classlib::MessageLoop& loop)
    : TSpellDialogForm("TSpellDialogV4", views, 387, 266, loop) {
  NotFoundRichEdit.OnChange = [this](classlib::TRichMemo&) { NotFoundRichEditChange(); };
  SuggestionsListbox.OnDblClick = [this](classlib::TComponent&) {
    if (CommandEnabled(sdcChange)) {
      ChangeButtonClick();
      Refresh();
    }
  };
}

void TSpellDialogV4::SetStyleCaptions() {
  IgnoreButton.SetCaption(Text(lsDlgIgnoreOnce));
  AddButton.SetCaption(Text(lsDlgAddToDictionary));
}

// Derives each control's state from repeated mode, prompt mode and the edit kind, so it has to run
// again whenever one of them changes. DialogControlPromptWord then narrows the result for a word
// without suggestions.
void TSpellDialogV4::UpdateCommandStates(bool active) {
  const bool repeated = RepeatedMode();
  const bool dictionary = HasActiveDictionary();
  NotFoundRichEdit.SetEnabled(active && !repeated);
  UndoButton.SetEnabled(active && DialogControl.GetCanUndo() && CommandEnabled(sdcUndo));
  OptionsButton.SetEnabled(active && CommandEnabled(sdcOptions));
  SuggestionsListbox.SetEnabled(active && prompt_mode_);
  IgnoreAllButton.SetEnabled(active && CommandEnabled(sdcIgnoreAll) && !repeated && prompt_mode_);
  IgnoreButton.SetEnabled(active && CommandEnabled(sdcIgnore));
  // Change All and Auto-Correct need a single replacement word. Edit kind 2 holds a whole line, so
  // both are off for it, while kind 1 leaves them available.
  ChangeAllButton.SetEnabled(active && !repeated && CommandEnabled(sdcChangeAll) &&
                             edit_kind_ != 2);
  ChangeButton.SetEnabled(active && CommandEnabled(sdcChange));
  AddButton.SetEnabled(active && dictionary && CommandEnabled(sdcAdd) && !repeated &&
                       prompt_mode_);
  AutoCorrectButton.SetEnabled(active && dictionary && CommandEnabled(sdcAutoCorrect) &&
                               !repeated && edit_kind_ != 2);
}

// Prompt mode means the line is unedited. Once a line is loaded, it is off exactly while
// edit_kind_ is not 0. In edit mode the Ignore button becomes the undo of the edit. A call that
// does not change the mode returns early and leaves the captions and button states alone.
void TSpellDialogV4::SetPromptMode(bool on) {
  if (prompt_mode_ == on) return;
  prompt_mode_ = on;
  if (on) {
    edit_kind_ = 0;
    NotFoundText.SetCaption(Text(lsDlgNotFound));
    IgnoreButton.SetCaption(Text(lsDlgIgnoreOnce));
  } else {
    NotFoundText.SetCaption(Text(lsDlgReplaceWith));
    IgnoreButton.SetCaption(Text(lsDlgUndoEdit));
  }
  UpdateCommandStates(true);
}

// Reads the parser's current line, splits it around prompted_word_ and shows it with the word
// coloured. prompted_word_ must be set first. While setting_up_line_ is true,
// NotFoundRichEditChange ignores changes, so filling the memo is not taken for an edit by the
// user. Without a parser the line is empty.
void TSpellDialogV4::LoadContextLine() {
  setting_up_line_ = true;
  SetPromptMode(true);
  NotFoundRichEdit.SetText("");
  int x = 0;
  int y = 0;
  std::string line;
  TOrtoSpellDialogs* spell = DialogControl.SpellComponent();
  TControlParser* parser = spell != nullptr ? spell->CurrentParser() : nullptr;
  if (parser != nullptr) {
    parser->GetPosition(x, y);
    line = parser->GetLineText();
  }
  context_line_ = TrimLineEnd(line);
  const std::size_t length = prompted_word_.size();
  // The upper bound matters: std::string::compare throws when the position lies beyond the end of
  // the string.
  const auto word_at = [&](int at) {
    return at >= 0 && static_cast<std::size_t>(at) <= context_line_.size() &&
           context_line_.compare(static_cast<std::size_t>(at), length, prompted_word_) == 0;
  };
  // The parser's X may count from 1, while the string index counts from 0. For "a teh b" an X of 3
  // does not match "teh" but index 2 does, so x becomes 2. If neither place matches, x stays as
  // reported.
  if (!word_at(x) && x > 0 && word_at(x - 1)) --x;
  // Clamped to the line, as X can lie in the trailing blanks that were trimmed off. For "a teh b"
  // the head becomes "a " and the tail " b"; NotFoundRichEditChange compares an edit against these
  // two.
  const std::size_t start = std::min(static_cast<std::size_t>(std::max(x, 0)), context_line_.size());
  line_head_ = context_line_.substr(0, start);
  line_tail_ = start + length <= context_line_.size() ? context_line_.substr(start + length) : "";

  NotFoundRichEdit.BeginUpdate();
  NotFoundRichEdit.SetText(context_line_);
  const TColor color = spell != nullptr ? spell->DialogMisspelledWordColor : 0x0000FF;
  const TFontStyles style =
      spell != nullptr ? spell->DialogMisspelledWordStyle : TFontStyles{fsBold};
  NotFoundRichEdit.SetSelStart(static_cast<int>(start));
  NotFoundRichEdit.SetSelLength(static_cast<int>(length));
  NotFoundRichEdit.FormatRange(static_cast<int>(start), static_cast<int>(length), color,
                               NotFoundRichEdit.Color, style);
  NotFoundRichEdit.SetSelLength(0);
  NotFoundRichEdit.EndUpdate();
  setting_up_line_ = false;
}

// Shows a new problem word. The word is stored before LoadContextLine, which looks for it in the
// line. The button states set further down override those from UpdateCommandStates, because only
// here is it known whether there are suggestions.
void TSpellDialogV4::DialogControlPromptWord(const std::string& word, bool repeated) {
  prompted_word_ = word;
  LoadContextLine();
  SuggestionsListbox.Clear();
  if (repeated != RepeatedMode()) {
    SetRepeatedMode(repeated);
    UpdateCommandStates(true);
    NotFoundText.SetCaption(Text(repeated ? lsDlgRepeatedWord : lsDlgNotFound));
  }
  UndoButton.SetEnabled(DialogControl.GetCanUndo() && CommandEnabled(sdcUndo));
  if (repeated) {
    // A repeated word arrives as both copies with what separates them, and half the length,
    // rounded down, gives one copy: "the the" has 7 characters, 7 / 2 is 3, so "the" is offered.
    SuggestionsListbox.Add(word.substr(0, word.size() / 2));
    SuggestionsListbox.SetItemIndex(0);
    FocusIfUsable(ChangeButton);
    return;
  }
  const bool dictionary = HasActiveDictionary();
  AddButton.SetEnabled(dictionary && CommandEnabled(sdcAdd));
  const std::vector<std::string> suggestions = DialogControl.GetSuggestions(word);
  SuggestionsListbox.SetItems(suggestions);
  const bool listed = !suggestions.empty();
  SuggestionsListbox.SetEnabled(listed);
  ChangeButton.SetEnabled(listed && CommandEnabled(sdcChange));
  ChangeAllButton.SetEnabled(listed && CommandEnabled(sdcChangeAll));
  AutoCorrectButton.SetEnabled(listed && dictionary && CommandEnabled(sdcAutoCorrect));
  if (listed) {
    SuggestionsListbox.SetItemIndex(0);
    FocusIfUsable(ChangeButton);
  } else {
    // This row is only a notice. It is not selected here and the list is already disabled, so it
    // is not offered as a replacement.
    SuggestionsListbox.Add(Text(lsMnNoSuggestions));
    FocusIfUsable(IgnoreButton);
  }
}

// Classifies the memo's text after a change. With head "a " and tail " b", typing "a the b" gives
// kind 1 and the word "the", while "x the b" gives kind 2 and the whole line. Trailing blanks are
// trimmed first, so adding them alone is no edit.
void TSpellDialogV4::NotFoundRichEditChange() {
  if (setting_up_line_) return;
  const std::string text = TrimLineEnd(NotFoundRichEdit.Text());
  int kind = 2;
  if (text == context_line_) {
    kind = 0;
  } else if (text.starts_with(line_head_) && text.ends_with(line_tail_)) {
    kind = 1;
    const std::size_t ends = line_head_.size() + line_tail_.size();
    // Head and tail overlap when the user deleted more than the word: no word left between.
    edited_text_ = text.size() > ends ? text.substr(line_head_.size(), text.size() - ends) : "";
  } else {
    edited_text_ = text;
  }
  // edited_text_ is already up to date here, so further typing of the same kind needs no new
  // button states.
  if (kind == edit_kind_) return;
  edit_kind_ = kind;
  if (kind != 0) {
    SetPromptMode(false);
    // Needed for a step between kinds 1 and 2: SetPromptMode does nothing then, yet Change All and
    // Auto-Correct depend on the kind.
    UpdateCommandStates(true);
  } else {
    // Typed back to the loaded line: prompt mode and the colouring come back, the caret stays.
    const int sel_start = NotFoundRichEdit.SelStart();
    const int sel_length = NotFoundRichEdit.SelLength();
    LoadContextLine();
    NotFoundRichEdit.SetSelStart(sel_start);
    NotFoundRichEdit.SetSelLength(sel_length);
  }
  Refresh();
}

void TSpellDialogV4::IgnoreButtonClick() {
  if (RepeatedMode()) {
    DialogControl.IgnoreRepeated();
  } else if (prompt_mode_) {
    DialogControl.Ignore();
  } else {
    LoadContextLine();  // "Undo &Edit"
  }
}

// Repeated mode is tested first, since there Change deletes the second copy instead of putting in
// the listed word. A typed word goes to Change, a line edited elsewhere goes to ChangeEdited as a
// whole.
void TSpellDialogV4::ChangeButtonClick() {
  if (RepeatedMode()) {
    DialogControl.DeleteRepeated();
  } else if (prompt_mode_) {
    // Unedited without a chosen suggestion there is nothing to put in.
    if (SuggestionsListbox.ItemIndex() >= 0) {
      DialogControl.Change(SuggestionsListbox.SelectedText());
    }
  } else if (edit_kind_ == 1) {
    DialogControl.Change(edited_text_);
  } else if (edit_kind_ == 2) {
    DialogControl.ChangeEdited(edited_text_);
  }
}

// After the user typed only a new word, Change All and Auto-Correct take that word: the
// suggestion still selected in the (disabled) list is not what the user asked for.
std::string TSpellDialogV4::ChosenReplacement() const {
  if (!prompt_mode_ && edit_kind_ == 1) return edited_text_;
  return SuggestionsListbox.SelectedText();
}

void TSpellDialogV4::ChangeAllButtonClick() {
  // A typed word is enough without a selected suggestion; ChosenReplacement then returns that
  // word.
  if (SuggestionsListbox.ItemIndex() >= 0 || edit_kind_ == 1) {
    DialogControl.ChangeAll(ChosenReplacement());
  }
}

void TSpellDialogV4::AutoCorrectButtonClick() {
  if (SuggestionsListbox.ItemIndex() >= 0 || edit_kind_ == 1) {
    DialogControl.AutoCorrect(ChosenReplacement());
  }
}

}  // namespace spell
