// TConfigurationDialogCtrl, the one channel between a form of the spelling user interface and
// the spell component: the component binds it once, the form asks its questions and gives its
// commands through it, and the component presents problem words through its OnPromptWord.
// Unbound, every query answers a neutral value and every command does nothing, so a form never
// fails for lack of a component. It owns nothing. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "spell_dialog_command.h"
#include "spell_options.h"
#include "spell_texts.h"

namespace classlib {
class TForm;
}

namespace spell {

class TCustomDictionary;
class TMainDictionary;
class TOrtoConfig;
class TOrtoSpellDialogs;

class TConfigurationDialogCtrl {
 public:
  using NotifyEvent = std::function<void()>;
  using WordPromptEvent = std::function<void(const std::string& word, bool repeated)>;

  // form: the form the controller belongs to, which the dialogs it asks for belong to.
  explicit TConfigurationDialogCtrl(classlib::TForm* form = nullptr) : form_(form) {}
  TConfigurationDialogCtrl(const TConfigurationDialogCtrl&) = delete;
  TConfigurationDialogCtrl& operator=(const TConfigurationDialogCtrl&) = delete;

  // Binds once: a second call, and a call with none, change nothing.
  void BindSpell(TOrtoSpellDialogs* spell);
  // Always stores the dictionary; only a non-null one fires OnCustomDictionaryAvailable.
  void BindDictionary(TCustomDictionary* dictionary);

  TOrtoSpellDialogs* SpellComponent() const { return spell_; }
  classlib::TForm* Form() const { return form_; }
  TCustomDictionary* EditedDictionary() const { return edited_dictionary_; }
  TOrtoConfig* SpellConfig() const { return config_; }
  TSpellOptions ShownOptions() const { return shown_options_; }

  // Queries.
  const std::vector<std::string>* GetMainDictionaryFiles() const;
  const std::vector<std::string>* GetCustomDictionaryFiles() const;
  std::vector<std::string> GetWordDictionaryFiles() const;
  bool GetExcludeWordsUsed() const;
  bool GetCanUndo() const;
  TCustomDictionary* GetSessionDictionary() const;
  TCustomDictionary* GetActiveDictionary() const;
  TSpellDialogCommands GetVisibleCommands() const;
  TSpellDialogCommands GetEnabledCommands() const;
  int GetSpellHelpContext() const;
  int GetConfigHelpContext() const;
  int GetDictionariesHelpContext() const;
  int GetDictionaryEditHelpContext() const;
  // Empty when unbound.
  std::string GetString(TSpellLanguageString number) const;
  // The caption of an option's check box; the four user options are the component's texts.
  std::string GetOptionText(int option) const;

  // Commands forwarded to the component.
  void ShowConfigDialog();
  void ShowCustomDictionariesDialog();
  void ShowEditCustomDictionaryDialog(TCustomDictionary* dictionary);
  void ShowAddDictionaryDir();
  void SetCustomDictionaryUsed(const std::string& name, bool used);
  void SetMSWordDictionaryUsed(const std::string& path, bool used);
  void DeleteCustomDictionary(const std::string& name, bool shell_confirms);
  void NewCustomDictionary(const std::string& name);
  bool RenameCustomDictionary(const std::string& old_name, const std::string& new_name);
  std::unique_ptr<TMainDictionary> OpenMainDictionary(const std::string& name);
  std::unique_ptr<TCustomDictionary> OpenCustomDictionary(const std::string& name);
  void Ignore();
  void IgnoreAll();
  void Add();
  void Undo();
  void IgnoreRepeated();
  void DeleteRepeated();
  void Cancel();
  void Change(const std::string& replacement);
  void ChangeAll(const std::string& replacement);
  void AutoCorrect(const std::string& replacement);
  void ChangeEdited(const std::string& edited);
  std::vector<std::string> GetSuggestions(const std::string& word);
  void ShowSpellHelp();
  void ShowConfigHelp();
  void ShowDictionariesHelp();
  void ShowDictionaryEditHelp();

  // Fired by the component that presents a word.
  void PromptWord(const std::string& word, bool repeated) {
    if (OnPromptWord) OnPromptWord(word, repeated);
  }

  NotifyEvent OnConfigurationAvailable;
  NotifyEvent OnCustomDictionaryAvailable;
  WordPromptEvent OnPromptWord;

 private:
  classlib::TForm* form_;
  TOrtoSpellDialogs* spell_ = nullptr;
  TCustomDictionary* edited_dictionary_ = nullptr;
  TOrtoConfig* config_ = nullptr;
  TSpellOptions shown_options_ = 0;
};

}  // namespace spell
