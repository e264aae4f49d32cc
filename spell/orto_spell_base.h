// The spelling engine component: it owns the configuration, the open dictionaries, the ignore
// rules and the suggestion machinery, and answers whether a word is acceptable and how it is
// corrected automatically. It runs the one check that may be under way, driven by the dialog
// commands, with its undo list. Dictionaries open on demand from the configuration and are
// released between checks. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "custom_dictionary.h"
#include "event_list.h"
#include "ignore_chain.h"
#include "macros.h"
#include "main_dictionary.h"
#include "orto_config.h"
#include "orto_undo.h"
#include "parsing_engine.h"
#include "phonetics_map.h"
#include "spell_dialog_host.h"
#include "spell_options.h"
#include "spell_popup_menu.h"
#include "spell_texts.h"
#include "suggestions_generator.h"

namespace classlib {
class TEditControl;
}

namespace spell {

enum TWordCheckType { wcAccepted, wcExcluded, wcCorrected, wcDenied, wcRepeated };
enum TCaseModification { cmNone, cmInitialCaps, cmInitialCapsOrUpcase, cmAnyCase, cmCustom };

// A suggestion and its score (lower is better).
struct TScoredSuggestion {
  std::string word;
  int score = 0;
  bool operator==(const TScoredSuggestion&) const = default;
};

class TOrtoSpellBase : public TOrtoConfigOwner {
 public:
  using NotifyEvent = std::function<void()>;
  using WordCheckEvent = std::function<void(TControlParser* sender, const std::string& word,
                                            TWordCheckType& check_type, std::string& replacement)>;
  using CaseModificationEvent = std::function<void(std::string& word)>;
  using CreateCustomDictionaryEvent = std::function<std::unique_ptr<TCustomDictionary>()>;
  using WordPromptEvent =
      std::function<void(TControlParser* sender, const std::string& word, bool repeated)>;
  using ReplaceWordEvent =
      std::function<void(bool before, const std::string& replacement, int state)>;
  using IgnoreWordEvent = std::function<void(bool before, int state)>;
  using UndoLastEvent = std::function<void(int undo_state, TSpellAction action, int data)>;
  using GetStringEvent = std::function<void(TSpellLanguageString number, std::string& text)>;
  // Shows the entries at (x, y) and returns the chosen item's tag and caption (action 0: none).
  using PopupDoMenuEvent = std::function<void(const std::vector<TSpellPopupEntry>& entries, int x,
                                              int y, int& action, std::string& chosen)>;
  using PopupResultEvent = std::function<void(const std::string& original, std::string& word,
                                              TSpellPopupOption& result)>;

  TOrtoSpellBase();
  ~TOrtoSpellBase() override;
  TOrtoSpellBase(const TOrtoSpellBase&) = delete;
  TOrtoSpellBase& operator=(const TOrtoSpellBase&) = delete;

  // The values of the path macros; the system's unless a caller (a test) gives its own.
  void SetMacroValues(MacroValues values) { macro_values_ = std::move(values); }

  // TOrtoConfigOwner.
  TConfigStorage ConfigStorage() const override { return config_storage_; }
  std::string ConfigID() const override { return config_id_; }
  std::string ConfigFilename() const override { return config_filename_; }
  std::string ConfigRegistryKey() const override { return config_registry_key_; }
  std::string ExpandPath(const std::string& path) const override;
  std::string ExpandConfigID(const std::string& text) const override;
  std::vector<std::string> ConfigDefaultMain() const override { return default_main_; }
  std::vector<std::string> ConfigDefaultCustom() const override { return default_custom_; }
  std::string ConfigDefaultActiveCustom() const override { return default_active_custom_; }
  TSpellOptions ConfigDefaultOptions() const override { return default_options_; }
  bool ConfigUseMSWordCustom() const override { return use_msword_custom_; }
  bool ConfigDefaultUseMSWordCustom() const override { return default_use_msword_custom_; }
  std::vector<std::string> GetConfigAvailableMSWord() const override;
  std::string QuoteChars() const override { return quote_chars_; }
  void DoConfigBeforeLoad(bool first_run) override;
  void DoConfigLoaded() override;
  void DoConfigSaved() override;
  void DoConfigReadString(const std::string& section, const std::string& key, std::string& value,
                          const std::string& default_value) override;
  void DoConfigWriteString(const std::string& section, const std::string& key,
                           const std::string& value) override;
  void RefreshDictionaryDirs(bool reopen) override;

  // Property writers; the configuration's identity reloads it.
  void SetConfigStorage(TConfigStorage storage);
  void SetConfigID(const std::string& id);
  void SetConfigFilename(const std::string& file_name);
  void SetConfigDictionaryDir(std::vector<std::string> folders);
  void SetConfigDefaultMain(std::vector<std::string> names) { default_main_ = std::move(names); }
  void SetConfigDefaultCustom(std::vector<std::string> names) { default_custom_ = std::move(names); }
  void SetConfigDefaultActiveCustom(const std::string& name) { default_active_custom_ = name; }
  void SetConfigDefaultOptions(TSpellOptions options) { default_options_ = options; }
  // Custom dictionaries whose name holds one of these (letter case aside) are used but never
  // offered as the one that receives added words.
  const std::vector<std::string>& ConfigDefaultActiveCustomPrevent() const {
    return default_active_custom_prevent_;
  }
  void SetConfigDefaultActiveCustomPrevent(std::vector<std::string> names) {
    default_active_custom_prevent_ = std::move(names);
  }
  void SetQuoteChars(const std::string& quote_chars);
  void SetKeepDictionariesActive(bool keep);
  void SetMappingDictionaryName(const std::string& name);
  void SetSuggestionsLearning(bool learning);
  void SetSuggestionsLearningDict(const std::string& file_name);
  void SetSuggestionsAutoReplace(bool on) { suggestions_auto_replace_ = on; }
  void SetMappingAutoReplace(bool on) { mapping_auto_replace_ = on; }
  void SetUseExcludeWords(bool on) { use_exclude_words_ = on; }
  // A search for the next problem word that lasts more than a second shows the wait cursor.
  void SetUseHourglassCursor(bool on) { use_hourglass_cursor_ = on; }
  void SetUseAutoCorrectFirst(bool on) { use_auto_correct_first_ = on; }
  void SetAllowedCases(TCaseModification cases) { allowed_cases_ = cases; }
  void SetMaxSuggestions(int max) { max_suggestions_ = max; }
  void SetPhoneticSuggestions(bool on) { phonetic_suggestions_ = on; }
  void SetPhoneticMaxDistance(int distance) { phonetics_map_->SetDistanceMaximum(distance); }
  void SetPhoneticDivisor(int divisor) { phonetics_map_->SetDistanceDivisor(divisor); }
  void SetPhoneticDepth(int depth) { phonetics_map_->SetStartDepth(depth); }
  void SetMaxUndo(int max_undo) { max_undo_ = max_undo; }
  void SetRecheckReplacedWords(bool on) { recheck_replaced_words_ = on; }
  void SetSynchronousCheck(bool on) { synchronous_check_ = on; }
  void SetDialogShowImmediate(bool on) { dialog_show_immediate_ = on; }
  void SetDialogInitialPos(TSpellDialogInitialPos position) { dialog_initial_pos_ = position; }
  void SetDialogSelectionAvoid(TSpellDialogAvoidPos avoid) { dialog_selection_avoid_ = avoid; }
  void SetEndMessage(TSpellEndMessage when) { end_message_ = when; }
  void SetEndCursorPosition(TSpellEndPosition position) { end_cursor_position_ = position; }
  void SetEndMessageWordCount(bool on) { end_message_word_count_ = on; }
  void SetUIType(TSpellUI ui) { ui_type_ = ui; }
  // The dialogs component also falls back to the classic dialogs for a language that lacks the
  // Office-style texts.
  virtual void SetUILanguage(TSpellLanguageType language) { ui_language_ = language; }
  TSpellLanguageType UILanguage() const { return ui_language_; }
  void SetResumeFromLastPosition(bool on) { resume_from_last_position_ = on; }
  // The host of the spelling dialog (not owned; none: no dialog and no message boxes).
  void SetDialogHost(TSpellDialogHost* host) { dialog_host_ = host; }

  bool SuggestionsAutoReplace() const { return suggestions_auto_replace_; }
  bool MappingAutoReplace() const { return mapping_auto_replace_; }
  bool UseAutoCorrectFirst() const { return use_auto_correct_first_; }
  int PhoneticMaxDistance() const { return phonetics_map_->DistanceMaximum(); }
  int PhoneticDivisor() const { return phonetics_map_->DistanceDivisor(); }
  int PhoneticDepth() const { return phonetics_map_->StartDepth(); }
  int MaxUndo() const { return max_undo_; }
  bool RecheckReplacedWords() const { return recheck_replaced_words_; }
  bool EndMessageWordCount() const { return end_message_word_count_; }
  const std::vector<std::string>& ConfigDictionaryDir() const { return config_dictionary_dir_; }
  bool KeepDictionariesActive() const { return keep_dictionaries_active_; }
  const std::string& MappingDictionaryName() const { return mapping_dictionary_name_; }
  bool SuggestionsLearning() const { return suggestions_learning_; }
  const std::string& SuggestionsLearningDict() const { return suggestions_learning_dict_; }
  bool UseExcludeWords() const { return use_exclude_words_; }
  bool UseHourglassCursor() const { return use_hourglass_cursor_; }
  TCaseModification AllowedCases() const { return allowed_cases_; }
  bool LiveSpelling() const { return live_spelling_; }
  bool LiveCorrect() const { return live_correct_; }
  bool SynchronousCheck() const { return synchronous_check_; }
  TSpellEndMessage EndMessage() const { return end_message_; }
  TSpellDialogInitialPos DialogInitialPos() const { return dialog_initial_pos_; }
  TSpellDialogAvoidPos DialogSelectionAvoid() const { return dialog_selection_avoid_; }
  bool DialogShowImmediate() const { return dialog_show_immediate_; }
  TSpellUI UIType() const { return ui_type_; }
  TSpellDialogHost* DialogHost() const { return dialog_host_; }

  TOrtoConfig& Config() { return *config_; }
  TCustomDictionary& InternalDictionary() { return *internal_dictionary_; }
  TMainParsingEngine& ParsingEngine() { return *parsing_engine_; }
  TSuggestionsGenerator& SuggestionsGenerator() { return *suggestions_generator_; }

  // Options and ignore rules.
  void ApplyOptions(bool force);
  void AddIgnoreRule(std::unique_ptr<TParserIgnore> rule);
  void ClearIgnoreRules();
  bool InlineIgnore(char c, TControlParser& parser) const;
  bool PreCheckIgnore(const std::string& word, TControlParser& parser) const;
  bool PostCheckIgnore(const std::string& word, TControlParser* parser) const;
  bool LineIgnore(const std::string& line) const;

  // The dictionary set.
  void FindDictionaryFiles(const std::string& extension, std::vector<std::string>& list);
  const std::vector<std::string>& GetConfigAvailableMain();
  const std::vector<std::string>& GetConfigAvailableCustom();
  void OpenDictionaries();
  std::unique_ptr<TMainDictionary> OpenMainDictionary(const std::string& name);
  std::unique_ptr<TCustomDictionary> OpenCustomDictionary(const std::string& name);
  std::unique_ptr<TCustomDictionary> OpenMSWordDictionary(const std::string& path);
  void OptimizeDictionaries();
  void DictionaryDirChanged();
  void ReleaseDictionaries();
  void DictionariesEdited();
  void SetCustomDictionaryUsed(const std::string& name, bool used);
  void SetMSWordDictionaryUsed(const std::string& path, bool used);
  void DeleteCustomDictionary(const std::string& name, bool confirm);
  void NewCustomDictionary(const std::string& name);
  bool RenameCustomDictionary(const std::string& old_name, const std::string& new_name);
  std::uint32_t GetMainLanguage();

  const std::vector<std::unique_ptr<TMainDictionary>>& MainDictionaries() const { return main_; }
  const std::vector<std::unique_ptr<TCustomDictionary>>& CustomDictionaries() const {
    return custom_;
  }
  TCustomDictionary* ActiveCustomDictionary() const { return active_custom_.get(); }
  const std::vector<std::string>& MergedDictionaryDirs() const { return merged_dirs_; }

  // Word checking.
  std::string ModifyCase(const std::string& word) const;
  bool WordInMainDictionaries(const std::string& word);
  bool WordExists(const std::string& word);
  bool WordExcluded(const std::string& word);
  bool WordAcceptable(const std::string& word);
  bool IsPossessiveWord(const std::string& word);
  bool FindReplacement(const std::string& word, std::string& replacement);
  // True when the word is accepted; the replacement is left only for a corrected word.
  bool CheckWord(TControlParser* control, const std::string& word, std::string& replacement);
  void LearnReplacement(const std::string& word, const std::string& replacement);

  // Suggestions: the mapping dictionary's answer alone, or the edit candidates and the
  // phonetic matches ordered by edit distance and by what the user chose before. A max of -1
  // means no limit.
  void GetSuggestionsMax(const std::string& word, int max, std::vector<TScoredSuggestion>& results);
  // With MaxSuggestions as the limit.
  std::vector<std::string> GetSuggestions(const std::string& word);
  // Whether a candidate counts as a word for the suggestions.
  bool SuggestionAcceptable(const std::string& candidate);

  // Check entries. A check stops at each problem word and waits for a dialog command; with
  // SynchronousCheck the entry returns only when the check has ended, handling the GUI
  // thread's messages meanwhile. A check asked for while one runs is dropped.
  // The string is checked and changed in place; it must outlive the check.
  void CheckString(std::string& text);
  void CheckWindowControl(classlib::TEditControl& control, TSpellCheckMode mode);
  // The window's text, or its first child's when it has no lines of its own.
  void CheckWindowHandle(classlib::TEditControl* window, TSpellCheckMode mode);
  // The selection only, placed under the selection, without an end message.
  void CheckWindowSelection(classlib::TEditControl& control);
  // The engine frees the parser when the check ends.
  void CheckParser(std::unique_ptr<TControlParser> parser, TSpellCheckMode mode);
  // Requires: the parser outlives the check.
  void CheckParser(TControlParser& parser, TSpellCheckMode mode);
  void StartSequence();
  void StopSequence();
  void StopCheck(bool canceled);
  void CheckNextWord();
  void CompleteCheck();
  bool CheckRunning() const { return check_running_; }
  bool Canceled() const { return canceled_; }
  int WordsChecked() const { return words_checked_; }
  const std::string& CurrentWord() const { return current_word_; }
  bool CurrentWordRepeated() const { return current_repeated_; }
  TControlParser* CurrentParser() const { return parser_; }

  // Word counts of the selection (mode 0) or the whole text (mode 2); other modes count 0.
  int WordCountOfString(const std::string& text);
  int WordCountOfControl(classlib::TEditControl& control, TSpellCheckMode mode);
  int WordCountOfParser(TControlParser& parser, TSpellCheckMode mode);
  // With check_words, words that are not acceptable and repeated words count as errors.
  void CountWords(TControlParser& parser, TSpellCheckMode mode, bool check_words,
                  bool stop_at_first_error, bool& has_errors, int& errors, int& words);

  // Dialog commands; each does nothing unless a check runs and searches on afterwards.
  void Ignore();
  void IgnoreAll();
  void Change(const std::string& replacement);
  void ChangeAll(const std::string& replacement);
  void Add();
  void AutoCorrect(const std::string& replacement);
  void Undo();
  void IgnoreRepeated();
  void DeleteRepeated();
  void Cancel();
  // The user edited the line around the word; edited differs from the current line.
  void ChangeEdited(const std::string& edited);

  // Changing the checked text, and undo.
  bool IsRepeatedWord(const std::string& word, TControlParser& parser);
  // Fire the events of the same names.
  void DoBeforeChange();
  void DoWordCheck(TControlParser* sender, const std::string& word, TWordCheckType& check_type,
                   std::string& replacement);
  void ReplaceWord(const std::string& replacement, int state);
  void IgnoreWord(int state);
  void UndoParserAction(int undo_state, TSpellAction action, int& data);
  void AddUndo(TSpellAction action, const std::string& replacement, bool edited, bool automatic);
  void UndoLast();
  void ClearUndo() { undo_.clear(); }
  bool CanUndo() const { return !undo_.empty(); }
  const std::vector<TOrtoUndo>& UndoList() const { return undo_; }

  // Hosting of the spelling dialog.
  void ShowSpellDialog();
  void HideSpellDialog();
  void CloseSpellDialog() { HideSpellDialog(); }
  void PromptWord();
  void ResumeCheck();
  void ShowEndMessage();
  // The text in the interface language, as the program's text (characters the program's code
  // page lacks are carried as its escapes, so the views show them), then through OnGetString.
  std::string GetString(TSpellLanguageString number) const;

  // The suggestion popup menu of a flagged word. The result says what the caller does: replace
  // the word by `word` (Replace, Change All, Auto Correct), nothing more (Ignore, Ignore All,
  // Add) or open the dialog; dictionaries are already updated. Cancel while a popup shows.
  std::vector<TSpellPopupEntry> PopupEntries(const std::string& word, TSpellPopupOptions options);
  TSpellPopupOption ShowPopupMenu(TSpellPopupOptions options, std::string& word, int x, int y);

  NotifyEvent OnConfigChanged;
  NotifyEvent OnConfigLoaded;
  NotifyEvent OnConfigSaved;
  NotifyEvent OnDictionariesChanged;
  NotifyEvent OnAddCustomIgnore;
  NotifyEvent OnAdjustPhoneticsMap;
  WordCheckEvent OnWordCheck;
  CaseModificationEvent OnCaseModification;
  CreateCustomDictionaryEvent OnCreateCustomDictionary;
  WordPromptEvent OnPromptWord;
  NotifyEvent OnCompleteCheck;
  NotifyEvent OnBeforeChange;
  NotifyEvent OnShowEndMessage;
  NotifyEvent OnSpellDialogShow;
  NotifyEvent OnSpellDialogHide;
  ReplaceWordEvent OnParserReplaceWord;
  IgnoreWordEvent OnParserIgnoreWord;
  UndoLastEvent OnParserUndoLast;
  GetStringEvent OnGetString;
  PopupDoMenuEvent OnPopupDoMenu;
  PopupResultEvent OnPopupResult;
  // Told the result of every popup.
  TPopupResultEventList popup_result_listeners;
  // Told around every step over a word; before and state are set first.
  TParserIgnoreWordEventList ignore_word_listeners;
  // Told after every change of the configuration (options, dictionaries).
  TEventList config_changed_listeners;

 protected:
  // A synchronous check's wait at its problem words, while the user works with the dialog.
  // Returns when the check has ended, or earlier when the wait could not go on (the loop is
  // ending); the entry then cancels the check. The base handles the program's loop.
  virtual void WaitForCheckEnd();

 private:
  // Folder and name joined with one '/'.
  static std::string JoinPath(const std::string& folder, const std::string& name);
  void RebuildMergedDirs();
  void ClearFileCaches();
  void EnsureConfigLoaded() { config_->EnsureLoaded(); }
  bool CustomListed(const std::string& name) const;
  void DoDictionariesChanged();
  void DoConfigChanged();
  void SwitchPhoneticsMap(std::int32_t lcid);
  void AddPhoneticSuggestions(const std::string& word, std::vector<std::string>& list);
  void StartCheck(TControlParser& parser, std::unique_ptr<TControlParser> owner,
                  TSpellCheckMode mode);
  void CheckSmart(TControlParser& parser);
  // The smart check's passes inside its sequence.
  void CheckSmartPasses(TControlParser& parser);
  TWordCheckType ClassifyWord(const std::string& word, std::string& replacement);
  // Whether an accepted word repeats the previous accepted one; it becomes the previous one.
  bool RepeatsPreviousWord(const std::string& word, TControlParser& parser);
  void StopAtProblemWord(const std::string& word, bool repeated);
  // Places the caret by EndCursorPosition and collapses the selection there.
  void PlaceCaretAtEnd(TControlParser& parser, int start_x, int start_y);
  // Forgets a check that an exception broke off.
  void AbandonCheck();
  // Dialog commands run only while a check waits at a word, and most not at a repeated one.
  bool CommandAllowed(bool at_repeated_word) const;
  // Selects the replacement an entry put in and puts the entry's word back.
  void RevertReplacement(const TOrtoUndo& entry, int state);
  void UndoEntry(const TOrtoUndo& entry);

  MacroValues macro_values_;
  TConfigStorage config_storage_ = csRegistry;
  std::string config_id_ = "%UserName%";
  std::string config_filename_ = "%AppDir%/Spell.cfg";
  std::string config_registry_key_ = "Software/Quillvane Spelling/%AppName%";
  std::vector<std::string> config_dictionary_dir_{"%AppDir%"};
  std::vector<std::string> default_main_{"American.adm"};
  std::vector<std::string> default_custom_{"Autocorrect.adu"};
  std::string default_active_custom_ = "%ConfigID%.adu";
  std::vector<std::string> default_active_custom_prevent_ = {"autocorrect.adu",
                                                            "autocorrect-british.adu"};
  TSpellOptions default_options_ = OptionBit(soLiveSpelling) | OptionBit(soLiveCorrect) |
                                   OptionBit(soInternet) | OptionBit(soAbbreviations) |
                                   OptionBit(soRepeated) | OptionBit(soDUalCaps);
  bool use_msword_custom_ = true;
  bool default_use_msword_custom_ = false;
  std::string quote_chars_ = ">";
  bool keep_dictionaries_active_ = false;
  std::string mapping_dictionary_name_;
  bool mapping_auto_replace_ = true;
  bool suggestions_learning_ = true;
  std::string suggestions_learning_dict_ = "%AppDir%/%UserName%_sp.adl";
  bool suggestions_auto_replace_ = false;
  bool use_exclude_words_ = true;
  bool use_hourglass_cursor_ = true;
  bool use_auto_correct_first_ = true;
  TCaseModification allowed_cases_ = cmInitialCapsOrUpcase;
  int max_suggestions_ = -1;
  bool phonetic_suggestions_ = true;

  // State derived from the options last applied.
  bool options_applied_ = false;
  TSpellOptions applied_options_ = 0;
  bool primary_only_ = false;
  bool repeated_ = true;
  bool dual_caps_ = true;
  bool live_spelling_ = true;
  bool live_correct_ = true;
  bool possessive_ = false;
  int optimize_countdown_ = 100;

  int max_undo_ = -1;
  bool recheck_replaced_words_ = true;
  bool synchronous_check_ = true;
  bool dialog_show_immediate_ = false;
  TSpellDialogInitialPos dialog_initial_pos_ = ipLastUserPos;
  TSpellDialogAvoidPos dialog_selection_avoid_ = saAvoid;
  TSpellEndMessage end_message_ = emExceptCancel;
  TSpellEndPosition end_cursor_position_ = epOriginal;
  bool end_message_word_count_ = false;
  TSpellUI ui_type_ = suiSilent;
  TSpellLanguageType ui_language_ = ltEnglish;
  TSpellDialogHost* dialog_host_ = nullptr;

  // The check.
  bool check_running_ = false;
  bool canceled_ = false;
  bool before_change_fired_ = false;
  TControlParser* parser_ = nullptr;
  std::unique_ptr<TControlParser> parser_owner_;  // set when the engine frees the parser
  std::string current_word_;
  std::string previous_word_;  // the previous accepted word, for repeated words
  bool current_repeated_ = false;
  int start_x_ = 0;  // the caret when the check started
  int start_y_ = 0;
  int words_checked_ = 0;
  int sequence_depth_ = 0;
  bool close_dialog_at_end_ = true;
  bool saved_close_dialog_at_end_ = true;
  bool saved_keep_dictionaries_active_ = false;
  bool dialog_shown_ = false;
  bool dialog_was_shown_ = false;  // during the check or sequence, for emNoDialog
  bool resume_from_last_position_ = true;
  bool popup_showing_ = false;
  std::vector<TOrtoUndo> undo_;

  std::unique_ptr<TCustomDictionary> internal_dictionary_;
  std::unique_ptr<TSuggestionsGenerator> suggestions_generator_;
  std::unique_ptr<TPhoneticsMap> phonetics_map_;
  std::unique_ptr<TMainParsingEngine> parsing_engine_;
  std::vector<std::unique_ptr<TMainDictionary>> main_;
  std::vector<std::unique_ptr<TCustomDictionary>> custom_;
  std::vector<std::unique_ptr<TCustomDictionary>> msword_;
  std::unique_ptr<TCustomDictionary> active_custom_;
  std::unique_ptr<TCustomDictionary> mapping_;
  std::unique_ptr<TCustomDictionary> learning_;
  TIgnoreChain ignore_chain_;
  std::unique_ptr<TOrtoConfig> config_;

  std::vector<std::string> merged_dirs_;
  bool available_main_filled_ = false;
  bool available_custom_filled_ = false;
  std::vector<std::string> available_main_;
  std::vector<std::string> available_custom_;
};

}  // namespace spell
