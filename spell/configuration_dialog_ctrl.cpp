// The controller's binding, its queries with their neutral answers, and the forwarded commands.
#include "configuration_dialog_ctrl.h"

#include "orto_spell_dialogs.h"

namespace spell {

// The component is kept as a bare pointer and there is no way to unbind it, so it must outlive the
// use of this controller.
void TConfigurationDialogCtrl::BindSpell(TOrtoSpellDialogs* spell) {
  if (spell_ != nullptr || spell == nullptr) return;
  spell_ = spell;
  config_ = &spell->Config();
  // A copy taken at binding time: later changes to the component's ConfigAvailableOptions do not
  // reach ShownOptions(), while the command sets below are read from the component on each call.
  shown_options_ = spell->ConfigAvailableOptions;
  // Fired last, so a handler can already query the controller and find the component,
  // configuration and options in place.
  if (OnConfigurationAvailable) OnConfigurationAvailable();
}

// Works without a bound component and, unlike BindSpell, may be called again: each non-null
// dictionary replaces the former one and fires the event, while null clears it silently.
void TConfigurationDialogCtrl::BindDictionary(TCustomDictionary* dictionary) {
  edited_dictionary_ = dictionary;
  if (dictionary != nullptr && OnCustomDictionaryAvailable) OnCustomDictionaryAvailable();
}

// Null means unbound, which differs from an empty list. The list belongs to the component, so
// callers must neither free it nor keep the pointer longer than the component lives.
const std::vector<std::string>* TConfigurationDialogCtrl::GetMainDictionaryFiles() const {
  return spell_ ? &spell_->GetConfigAvailableMain() : nullptr;
}

const std::vector<std::string>* TConfigurationDialogCtrl::GetCustomDictionaryFiles() const {
  return spell_ ? &spell_->GetConfigAvailableCustom() : nullptr;
}

std::vector<std::string> TConfigurationDialogCtrl::GetWordDictionaryFiles() const {
  return spell_ ? spell_->GetConfigAvailableMSWord() : std::vector<std::string>{};
}

// The neutral answer here is true, unlike GetCanUndo, which answers false when unbound.
bool TConfigurationDialogCtrl::GetExcludeWordsUsed() const {
  return spell_ ? spell_->UseExcludeWords() : true;
}

bool TConfigurationDialogCtrl::GetCanUndo() const { return spell_ && spell_->CanUndo(); }

TCustomDictionary* TConfigurationDialogCtrl::GetSessionDictionary() const {
  return spell_ ? &spell_->InternalDictionary() : nullptr;
}

// The component's own pointer is passed on as it is, so callers must check for null even when
// bound.
TCustomDictionary* TConfigurationDialogCtrl::GetActiveDictionary() const {
  return spell_ ? spell_->ActiveCustomDictionary() : nullptr;
}

// The commands form a bit set; 0, the unbound answer, shows none of them.
TSpellDialogCommands TConfigurationDialogCtrl::GetVisibleCommands() const {
  return spell_ ? spell_->CommandsVisible : 0;
}

TSpellDialogCommands TConfigurationDialogCtrl::GetEnabledCommands() const {
  return spell_ ? spell_->CommandsEnabled : 0;
}

int TConfigurationDialogCtrl::GetSpellHelpContext() const {
  return spell_ ? spell_->HelpCtxSpellDialog : 0;
}

int TConfigurationDialogCtrl::GetConfigHelpContext() const {
  return spell_ ? spell_->HelpCtxConfigDialog : 0;
}

int TConfigurationDialogCtrl::GetDictionariesHelpContext() const {
  return spell_ ? spell_->HelpCtxDictionariesDialog : 0;
}

int TConfigurationDialogCtrl::GetDictionaryEditHelpContext() const {
  return spell_ ? spell_->HelpCtxDictionaryEditDialog : 0;
}

std::string TConfigurationDialogCtrl::GetString(TSpellLanguageString number) const {
  return spell_ ? spell_->GetString(number) : std::string();
}

std::string TConfigurationDialogCtrl::GetOptionText(int option) const {
  if (!spell_) return {};
  // The user options have the component's own captions, empty ones included.
  if (option >= soUser1 && option <= soUser4) {
    // The offset from soUser1 is the index, so soUser1 reads entry 0. The four user options must
    // stay consecutive and in the order of ConfigUserOption.
    return spell_->ConfigUserOption[option - soUser1];
  }
  // Other options use their own number as the text number, so the option values and
  // TSpellLanguageString must stay in step; renumbering one side alone gives wrong captions.
  return spell_->GetString(static_cast<TSpellLanguageString>(option));
}

void TConfigurationDialogCtrl::ShowConfigDialog() {
  // form_ is handed over as the dialog's owner form. It is null if the controller was constructed
  // without one, and that null is passed on too.
  if (spell_) spell_->DoShowConfigDialog(form_);
}

void TConfigurationDialogCtrl::ShowCustomDictionariesDialog() {
  if (spell_) spell_->DoShowCustomDictionariesDialog(form_);
}

void TConfigurationDialogCtrl::ShowEditCustomDictionaryDialog(TCustomDictionary* dictionary) {
  if (spell_) spell_->DoShowEditCustomDictionaryDialog(form_, dictionary);
}

void TConfigurationDialogCtrl::ShowAddDictionaryDir() {
  if (spell_) spell_->DoShowAddDictionaryDir(form_);
}

void TConfigurationDialogCtrl::SetCustomDictionaryUsed(const std::string& name, bool used) {
  if (spell_) spell_->SetCustomDictionaryUsed(name, used);
}

void TConfigurationDialogCtrl::SetMSWordDictionaryUsed(const std::string& path, bool used) {
  if (spell_) spell_->SetMSWordDictionaryUsed(path, used);
}

void TConfigurationDialogCtrl::DeleteCustomDictionary(const std::string& name,
                                                      bool shell_confirms) {
  // shell_confirms goes through unchanged; nothing is asked or checked here before the deletion.
  if (spell_) spell_->DeleteCustomDictionary(name, shell_confirms);
}

void TConfigurationDialogCtrl::NewCustomDictionary(const std::string& name) {
  if (spell_) spell_->NewCustomDictionary(name);
}

// False can mean that the component refused or that none is bound; the result does not tell which.
bool TConfigurationDialogCtrl::RenameCustomDictionary(const std::string& old_name,
                                                      const std::string& new_name) {
  return spell_ && spell_->RenameCustomDictionary(old_name, new_name);
}

// The caller owns the opened dictionary. Null is the unbound answer, so test the result before
// using it.
std::unique_ptr<TMainDictionary> TConfigurationDialogCtrl::OpenMainDictionary(
    const std::string& name) {
  return spell_ ? spell_->OpenMainDictionary(name) : nullptr;
}

std::unique_ptr<TCustomDictionary> TConfigurationDialogCtrl::OpenCustomDictionary(
    const std::string& name) {
  return spell_ ? spell_->OpenCustomDictionary(name) : nullptr;
}

// The commands from here to ChangeEdited return nothing, so a form cannot tell from the call
// whether a component received it. None of them names the problem word; at most the replacement or
// edited text is passed.
void TConfigurationDialogCtrl::Ignore() {
  if (spell_) spell_->Ignore();
}
void TConfigurationDialogCtrl::IgnoreAll() {
  if (spell_) spell_->IgnoreAll();
}
void TConfigurationDialogCtrl::Add() {
  if (spell_) spell_->Add();
}
void TConfigurationDialogCtrl::Undo() {
  if (spell_) spell_->Undo();
}
void TConfigurationDialogCtrl::IgnoreRepeated() {
  if (spell_) spell_->IgnoreRepeated();
}
void TConfigurationDialogCtrl::DeleteRepeated() {
  if (spell_) spell_->DeleteRepeated();
}
void TConfigurationDialogCtrl::Cancel() {
  if (spell_) spell_->Cancel();
}
void TConfigurationDialogCtrl::Change(const std::string& replacement) {
  if (spell_) spell_->Change(replacement);
}
void TConfigurationDialogCtrl::ChangeAll(const std::string& replacement) {
  if (spell_) spell_->ChangeAll(replacement);
}
void TConfigurationDialogCtrl::AutoCorrect(const std::string& replacement) {
  if (spell_) spell_->AutoCorrect(replacement);
}
void TConfigurationDialogCtrl::ChangeEdited(const std::string& edited) {
  if (spell_) spell_->ChangeEdited(edited);
}

// Returns a list of its own, which the form may keep or alter; it is empty when unbound.
std::vector<std::string> TConfigurationDialogCtrl::GetSuggestions(const std::string& word) {
  return spell_ ? spell_->GetSuggestions(word) : std::vector<std::string>{};
}

void TConfigurationDialogCtrl::ShowSpellHelp() {
  // The help context is read from the component at the moment of the call, so a changed number
  // takes effect at once. The three help commands below work the same way with their own contexts.
  if (spell_) spell_->ShowHelp(spell_->HelpCtxSpellDialog);
}
void TConfigurationDialogCtrl::ShowConfigHelp() {
  if (spell_) spell_->ShowHelp(spell_->HelpCtxConfigDialog);
}
void TConfigurationDialogCtrl::ShowDictionariesHelp() {
  if (spell_) spell_->ShowHelp(spell_->HelpCtxDictionariesDialog);
}
void TConfigurationDialogCtrl::ShowDictionaryEditHelp() {
  if (spell_) spell_->ShowHelp(spell_->HelpCtxDictionaryEditDialog);
}

}  // namespace spell
