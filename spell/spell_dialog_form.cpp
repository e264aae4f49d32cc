// The behaviour both spelling dialogs share.
#include "spell_dialog_form.h"

namespace spell {

// Connects the buttons and the spell controller to the behaviour both dialog styles share. Once
// the controller reports its configuration, the form resets its state and sets captions and
// visibility; after that each prompt goes to the style's own override, and button clicks go either
// straight to the controller or through a style override. Handlers end by calling Changed so the
// view shows the new state. The constructor only stores handlers, since the pure virtual methods
// they reach need the derived object to exist.
TSpellDialogForm::TSpellDialogForm(std::string name, classlib::TViewFactory* views,
                                   int client_width, int client_height,
                                   classlib::MessageLoop& loop)
    : TCommandDialog(std::move(name), views, loop) {
  Placement.Width = client_width;
  Placement.Height = client_height;
  CancelButton.Cancel = true;
  DialogControl.OnConfigurationAvailable = [this] { DialogControlConfigurationAvailable(); };
  DialogControl.OnPromptWord = [this](const std::string& word, bool repeated) {
    DialogControlPromptWord(word, repeated);
    Changed();
  };
  // Closing the window through its frame cancels the check; closing is allowed.
  OnCloseQuery = [this](bool&) { DialogControl.Cancel(); };
  // Builds a click handler from a controller method. The inner lambda copies both this and the
  // method pointer, so it stays valid after the constructor's local is gone.
  const auto command = [this](void (TConfigurationDialogCtrl::*call)()) {
    return [this, call](classlib::TComponent&) {
      (DialogControl.*call)();
      Changed();
    };
  };
  CancelButton.OnClick = command(&TConfigurationDialogCtrl::Cancel);
  UndoButton.OnClick = command(&TConfigurationDialogCtrl::Undo);
  IgnoreAllButton.OnClick = command(&TConfigurationDialogCtrl::IgnoreAll);
  AddButton.OnClick = command(&TConfigurationDialogCtrl::Add);
  HelpButton.OnClick = command(&TConfigurationDialogCtrl::ShowSpellHelp);
  // Needs no Changed here, as OptionsButtonClick calls it itself.
  OptionsButton.OnClick = [this](classlib::TComponent&) { OptionsButtonClick(); };
  IgnoreButton.OnClick = [this](classlib::TComponent&) {
    IgnoreButtonClick();
    Changed();
  };
  ChangeButton.OnClick = [this](classlib::TComponent&) {
    ChangeButtonClick();
    Changed();
  };
  ChangeAllButton.OnClick = [this](classlib::TComponent&) {
    ChangeAllButtonClick();
    Changed();
  };
  AutoCorrectButton.OnClick = [this](classlib::TComponent&) {
    AutoCorrectButtonClick();
    Changed();
  };
}

void TSpellDialogForm::DialogControlConfigurationAvailable() {
  // This reset must agree with the not-found caption set below: the classic prompt rewrites that
  // caption only when the mode changes.
  repeated_mode_ = false;
  was_deactivated_ = false;
  SetCaption(Text(lsSpelling));
  NotFoundText.SetCaption(Text(lsDlgNotFound));
  SuggestionsText.SetCaption(Text(lsDlgSuggestions));
  UndoButton.SetCaption(Text(lsDlgUndo));
  OptionsButton.SetCaption(Text(lsDlgOptions));
  IgnoreAllButton.SetCaption(Text(lsDlgIgnoreAll));
  ChangeAllButton.SetCaption(Text(lsDlgChangeAll));
  ChangeButton.SetCaption(Text(lsDlgChange));
  AutoCorrectButton.SetCaption(Text(lsDlgAutoCorrect));
  HelpButton.SetCaption(Text(lsDlgHelp));
  CancelButton.SetCaption(Text(lsDlgCancel));
  SetStyleCaptions();

  const struct {
    classlib::TButton& button;
    TSpellDialogCommand command;
  } shown_by_command[] = {
      {UndoButton, sdcUndo},           {OptionsButton, sdcOptions},
      {IgnoreAllButton, sdcIgnoreAll}, {IgnoreButton, sdcIgnore},
      {ChangeButton, sdcChange},       {ChangeAllButton, sdcChangeAll},
      {AddButton, sdcAdd},             {AutoCorrectButton, sdcAutoCorrect},
      {CancelButton, sdcCancel},
  };
  // A button shows when the bit of its command is set: with a set of 0x41, bits 0 and 6, only
  // Ignore and Undo of this table are visible.
  for (const auto& row : shown_by_command) row.button.SetVisible(CommandVisible(row.command));
  // Help is kept out of the table because it also needs a nonzero help context.
  HelpButton.SetVisible(CommandVisible(sdcHelp) && DialogControl.GetSpellHelpContext() != 0);
  HelpButton.SetEnabled(CommandEnabled(sdcHelp));
  CancelButton.SetEnabled(CommandEnabled(sdcCancel));
  Changed();
}

// States are restored only after an earlier Deactivate, so a first activation leaves those set by
// a prompt alone. The hook runs on every activation, last.
void TSpellDialogForm::Activate() {
  if (was_deactivated_) {
    was_deactivated_ = false;
    UpdateCommandStates(true);
    Changed();
  }
  if (OnActivateHook) OnActivateHook();
}

// Sets the flag that makes the next Activate turn the commands on again.
void TSpellDialogForm::Deactivate() {
  was_deactivated_ = true;
  UpdateCommandStates(false);
  Changed();
  if (OnDeactivateHook) OnDeactivateHook();
}

// Passes the current mode back unchanged, so the classic prompt skips its mode switch but fetches
// the suggestions afresh.
void TSpellDialogForm::OptionsButtonClick() {
  DialogControl.ShowConfigDialog();
  // The suggestions and states follow the options as they are now.
  DialogControlPromptWord(PresentedWord(), repeated_mode_);
  Changed();
}

// A hidden or unusable control is ignored, and the previously focused one stays recorded.
void TSpellDialogForm::FocusIfUsable(classlib::TControl& control) {
  if (control.IsUsable() && control.Visible()) focused_ = &control;
}

std::vector<classlib::TControl*> TSpellDialogForm::TextColumn() {
  return {&NotFoundText, &SuggestionsText, &SuggestionsListbox};
}

// Hidden buttons are listed too; the pointers refer to members and live only as long as the form.
std::vector<classlib::TButton*> TSpellDialogForm::ButtonColumn() {
  return {&IgnoreButton,    &IgnoreAllButton,   &AddButton,     &ChangeButton, &ChangeAllButton,
          &AutoCorrectButton, &OptionsButton, &UndoButton,   &HelpButton,     &CancelButton};
}

}  // namespace spell
