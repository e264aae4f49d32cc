// The classic spelling dialog.
#include "spell_dialog_classic.h"

namespace spell {

// Shows one problem word at a time and turns the user's answer into calls on DialogControl. A
// prompt fills the word, the suggestions and the replacement edit, then sets which commands are
// usable; picking a suggestion or typing changes the edit, whose text Change, Change All and
// AutoCorrect send on. Repeated mode, kept in the base form, switches Ignore and Change to other
// controller calls and stops edits from altering the button states.
TSpellDialog::TSpellDialog(classlib::TViewFactory* views, classlib::MessageLoop& loop)
    : TSpellDialogForm("TSpellDialog", views, 432, 167, loop) {
  ReplaceWithEdit.OnChange = [this](classlib::TComponent&) { ReplaceWithEditChange(); };
  SuggestionsListbox.OnClick = [this](classlib::TComponent&) {
    if (SuggestionsListbox.ItemIndex() >= 0) {
      ReplaceWithEdit.SetText(SuggestionsListbox.SelectedText());
    }
  };
  // Applies the chosen entry at once, bypassing the edit. The base form's button wrappers are not
  // involved here, so the handler has to refresh the view itself.
  SuggestionsListbox.OnDblClick = [this](classlib::TComponent&) {
    if (SuggestionsListbox.ItemIndex() >= 0) {
      DialogControl.Change(SuggestionsListbox.SelectedText());
      Refresh();
    }
  };
}

void TSpellDialog::SetStyleCaptions() {
  IgnoreButton.SetCaption(Text(lsDlgIgnore));
  AddButton.SetCaption(Text(lsDlgAdd));
  ReplaceWithText.SetCaption(Text(lsDlgReplaceWith));
  // Without the Options button, Undo takes its row.
  undo_on_options_row_ = !OptionsButton.Visible();
}

// With active false everything listed goes off; Help and Cancel are left out and keep their state.
// Add and AutoCorrect also need an active dictionary to write to.
void TSpellDialog::UpdateCommandStates(bool active) {
  const bool dictionary = HasActiveDictionary();
  UndoButton.SetEnabled(active && DialogControl.GetCanUndo() && CommandEnabled(sdcUndo));
  OptionsButton.SetEnabled(active && CommandEnabled(sdcOptions));
  ReplaceWithEdit.SetEnabled(active);
  SuggestionsListbox.SetEnabled(active);
  IgnoreAllButton.SetEnabled(active && CommandEnabled(sdcIgnoreAll));
  IgnoreButton.SetEnabled(active && CommandEnabled(sdcIgnore));
  ChangeAllButton.SetEnabled(active && CommandEnabled(sdcChangeAll));
  ChangeButton.SetEnabled(active && CommandEnabled(sdcChange));
  AddButton.SetEnabled(active && dictionary && CommandEnabled(sdcAdd));
  AutoCorrectButton.SetEnabled(active && dictionary && CommandEnabled(sdcAutoCorrect));
}

void TSpellDialog::DialogControlPromptWord(const std::string& word, bool repeated) {
  NotFoundEdit.SetText(word);
  SuggestionsListbox.Clear();
  // Runs only when the mode flips. Going into repeated mode turns all these controls off first,
  // then brings back Options by its command bit and Ignore and Change unconditionally.
  if (repeated != RepeatedMode()) {
    SetRepeatedMode(repeated);
    UpdateCommandStates(!repeated);
    if (repeated) {
      OptionsButton.SetEnabled(CommandEnabled(sdcOptions));
      IgnoreButton.SetEnabled(true);
      ChangeButton.SetEnabled(true);
    }
    NotFoundText.SetCaption(Text(repeated ? lsDlgRepeatedWord : lsDlgNotFound));
  }
  UndoButton.SetEnabled(DialogControl.GetCanUndo() && CommandEnabled(sdcUndo));
  if (repeated) {
    // Keeps the first copy: "word word" has 9 characters, 9 / 2 is 4, and substr(0, 4) gives
    // "word".
    ReplaceWithEdit.SetText(word.substr(0, word.size() / 2));
    return;
  }
  const bool dictionary = HasActiveDictionary();
  AddButton.SetEnabled(dictionary && CommandEnabled(sdcAdd));
  AutoCorrectButton.SetEnabled(dictionary && CommandEnabled(sdcAutoCorrect));
  const std::vector<std::string> suggestions = DialogControl.GetSuggestions(word);
  SuggestionsListbox.SetItems(suggestions);
  SuggestionsListbox.SetEnabled(!suggestions.empty());
  if (!suggestions.empty()) {
    ReplaceWithEdit.SetText(suggestions.front());
    SuggestionsListbox.SetItemIndex(0);
  } else {
    ReplaceWithEdit.SetText("");
    // Called directly so the buttons match the empty replacement even if setting the text raised
    // no change event.
    ReplaceWithEditChange();
    SuggestionsListbox.Add(Text(lsMnNoSuggestions));
  }
}

// Repeated mode returns early because Change then ignores the edit's text, so an empty edit must
// not disable it.
void TSpellDialog::ReplaceWithEditChange() {
  if (RepeatedMode()) return;
  const bool filled = !ReplaceWithEdit.Text().empty();
  ChangeAllButton.SetEnabled(filled && CommandEnabled(sdcChangeAll));
  ChangeButton.SetEnabled(filled && CommandEnabled(sdcChange));
  AutoCorrectButton.SetEnabled(filled && HasActiveDictionary() && CommandEnabled(sdcAutoCorrect));
}

void TSpellDialog::IgnoreButtonClick() {
  if (RepeatedMode()) {
    DialogControl.IgnoreRepeated();
  } else {
    DialogControl.Ignore();
  }
}

void TSpellDialog::ChangeButtonClick() {
  if (RepeatedMode()) {
    DialogControl.DeleteRepeated();
  } else {
    DialogControl.Change(ReplaceWithEdit.Text());
  }
}

// Reads the edit at the click, so a suggestion altered by hand is sent as typed.
void TSpellDialog::ChangeAllButtonClick() { DialogControl.ChangeAll(ReplaceWithEdit.Text()); }

void TSpellDialog::AutoCorrectButtonClick() { DialogControl.AutoCorrect(ReplaceWithEdit.Text()); }

}  // namespace spell
