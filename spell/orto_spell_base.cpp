// The engine component: construction, properties, the configuration's callbacks, the option
// set and the ignore rules.
#include "orto_spell_base.h"

namespace spell {

// The engine's callbacks capture this, which holds because the component can be neither copied nor
// assigned. They ask the ignore chain anew at each call, so rules rebuilt later apply without
// connecting the callbacks again.
TOrtoSpellBase::TOrtoSpellBase()
    : macro_values_(SystemMacroValues()),
      internal_dictionary_(std::make_unique<TCustomDictionary>()),
      suggestions_generator_(std::make_unique<TSuggestionsGenerator>()),
      phonetics_map_(std::make_unique<TPhoneticsMap>()),
      parsing_engine_(std::make_unique<TMainParsingEngine>()),
      config_(std::make_unique<TOrtoConfig>()) {
  parsing_engine_->inline_ignore = [this](char c, TControlParser& parser, bool& skip) {
    skip = InlineIgnore(c, parser);
  };
  parsing_engine_->pre_check_ignore = [this](const std::string& word, TControlParser& parser,
                                             bool& skip) { skip = PreCheckIgnore(word, parser); };
  config_->SetOwner(this);
  RebuildMergedDirs();
}

TOrtoSpellBase::~TOrtoSpellBase() {
  // The configuration saves itself while the component it calls back is still whole.
  config_.reset();
}

std::string TOrtoSpellBase::ExpandPath(const std::string& path) const {
  // The path's macros are expanded first and %ConfigID% is replaced in the result, by an ID whose
  // own macros are expanded separately. With the default ID %UserName% and a user name of ann,
  // "%ConfigID%.adu" becomes "ann.adu".
  return ExpandConfigID(ExpandMacros(path, macro_values_));
}

std::string TOrtoSpellBase::ExpandConfigID(const std::string& text) const {
  return ReplaceMacro("%ConfigID%", ExpandMacros(config_id_, macro_values_), text);
}

std::vector<std::string> TOrtoSpellBase::GetConfigAvailableMSWord() const {
  // Word's custom dictionaries are found through the Windows registry, which this platform
  // does not have: there are none to offer.
  return {};
}

void TOrtoSpellBase::DoConfigBeforeLoad(bool) {}

void TOrtoSpellBase::DoConfigLoaded() {
  if (OnConfigLoaded) OnConfigLoaded();
}

void TOrtoSpellBase::DoConfigSaved() {
  if (OnConfigSaved) OnConfigSaved();
}

// The base keeps no strings of its own: a read yields the default and a write is dropped, so a
// descendant that stores them must override both.
void TOrtoSpellBase::DoConfigReadString(const std::string&, const std::string&, std::string& value,
                                        const std::string& default_value) {
  value = default_value;
}

void TOrtoSpellBase::DoConfigWriteString(const std::string&, const std::string&,
                                         const std::string&) {}

void TOrtoSpellBase::DoConfigChanged() {
  // The component's own handler runs before the listeners, so they see whatever it has changed.
  if (OnConfigChanged) OnConfigChanged();
  config_changed_listeners.Fire(this);
}

void TOrtoSpellBase::DoDictionariesChanged() {
  if (OnDictionariesChanged) OnDictionariesChanged();
}

void TOrtoSpellBase::SetConfigStorage(TConfigStorage storage) {
  config_storage_ = storage;
  config_->Reload();
}

void TOrtoSpellBase::SetConfigID(const std::string& id) {
  config_id_ = id;
  config_->Reload();
}

void TOrtoSpellBase::SetConfigFilename(const std::string& file_name) {
  config_filename_ = file_name;
  // With any other storage the name is only remembered; SetConfigStorage reloads when the storage
  // is switched to csFile.
  if (config_storage_ == csFile) config_->Reload();
}

void TOrtoSpellBase::SetConfigDictionaryDir(std::vector<std::string> folders) {
  config_dictionary_dir_ = std::move(folders);
  DictionaryDirChanged();
}

void TOrtoSpellBase::SetQuoteChars(const std::string& quote_chars) {
  quote_chars_ = quote_chars;
  // Forced, because the quote characters are not part of the option set: with unchanged options
  // ApplyOptions would return early and the chain would keep the old characters.
  ApplyOptions(true);
}

void TOrtoSpellBase::SetKeepDictionariesActive(bool keep) {
  keep_dictionaries_active_ = keep;
  if (!keep) ReleaseDictionaries();
}

void TOrtoSpellBase::SetMappingDictionaryName(const std::string& name) {
  if (name == mapping_dictionary_name_) return;
  mapping_dictionary_name_ = name;
  mapping_.reset();
  // Reopened only when main dictionaries are open; otherwise the new name waits for the next
  // opening.
  if (!main_.empty()) OpenDictionaries();
}

void TOrtoSpellBase::SetSuggestionsLearning(bool learning) {
  if (learning == suggestions_learning_) return;
  suggestions_learning_ = learning;
  // The open learning dictionary is dropped in both directions, and opening again needs a loaded
  // configuration.
  learning_.reset();
  if (learning && config_->Loaded()) OpenDictionaries();
}

void TOrtoSpellBase::SetSuggestionsLearningDict(const std::string& file_name) {
  if (file_name == suggestions_learning_dict_) return;
  suggestions_learning_dict_ = file_name;
  // Without an open learning dictionary there is nothing to exchange, and the stored name serves a
  // later opening.
  if (learning_ && suggestions_learning_) {
    learning_.reset();
    OpenDictionaries();
  }
}

// Before the configuration is loaded this returns without recording anything, so a later call
// still applies the options.
void TOrtoSpellBase::ApplyOptions(bool force) {
  if (!config_->Loaded()) return;
  const TSpellOptions options = config_->GetOptions();
  // options_applied_ tells the first call from a repeated one. A first configuration with no
  // option set equals the initial applied_options_ of 0; without the flag it would be skipped, and
  // repeated_, dual_caps_ and the live switches would stay at their initial true.
  if (options_applied_ && options == applied_options_ && !force) return;
  // Recorded before the event below, so a handler that calls ApplyOptions(false) with the same
  // options returns early instead of recursing.
  options_applied_ = true;
  applied_options_ = options;
  ignore_chain_.BuildFromOptions(options, quote_chars_);
  primary_only_ = HasOption(options, soPrimaryOnly);
  repeated_ = HasOption(options, soRepeated);
  dual_caps_ = HasOption(options, soDUalCaps);
  live_spelling_ = HasOption(options, soLiveSpelling);
  live_correct_ = HasOption(options, soLiveCorrect);
  // Fired after the chain is built, so rules a handler adds with AddIgnoreRule land in the new
  // chain. It does not fire on the early returns above.
  if (OnAddCustomIgnore) OnAddCustomIgnore();
}

// The chain takes ownership of the rule, so the caller's pointer is empty afterwards.
void TOrtoSpellBase::AddIgnoreRule(std::unique_ptr<TParserIgnore> rule) {
  ignore_chain_.AddIgnoreRule(std::move(rule));
}

void TOrtoSpellBase::ClearIgnoreRules() { ignore_chain_.ClearIgnoreRules(); }

bool TOrtoSpellBase::InlineIgnore(char c, TControlParser& parser) const {
  return ignore_chain_.InlineIgnore(c, parser);
}

bool TOrtoSpellBase::PreCheckIgnore(const std::string& word, TControlParser& parser) const {
  return ignore_chain_.PreCheckIgnore(word, parser);
}

bool TOrtoSpellBase::PostCheckIgnore(const std::string& word, TControlParser* parser) const {
  return ignore_chain_.PostCheckIgnore(word, parser);
}

bool TOrtoSpellBase::LineIgnore(const std::string& line) const {
  return ignore_chain_.LineIgnore(line);
}

}  // namespace spell
