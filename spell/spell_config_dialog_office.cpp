// The Office-style options dialog: set-up from the configuration, the dictionary lists, the
// working copies and what OK writes.
#include "spell_config_dialog_office.h"

#include <algorithm>
#include <initializer_list>

#include "ansi_text.h"
#include "custom_dictionary.h"
#include "main_dictionary.h"
#include "new_custom_dictionary.h"
#include "macros.h"
#include "orto_config.h"
#include "orto_spell.h"
#include "util/kv_text.h"

namespace spell {
namespace {


}  // namespace

// Builds the control tree and wires the handlers. The lists and texts are filled later by
// ConfigurationAvailable, and the custom dictionary is opened only when its page is shown.
TSpellCheckConfigDialogV4::TSpellCheckConfigDialogV4(classlib::TViewFactory* views,
                                                     classlib::MessageLoop& loop)
    : TForm("TSpellCheckConfigDialogV4", views, loop) {
  Placement.Width = 436;
  Placement.Height = 468;
  OK.Default = true;
  CancelButton.Cancel = true;
  OptionsTabs.SetActivePage(&SpellingOptionsPage);
  EditCustomTabs.SetActivePage(&AddedWordsSheet);
  for (classlib::TButton* button : {&AddedWords.AddButton, &AddedWords.DeleteButton,
                                    &AutoCorrectWords.AddAutoCorrectButton,
                                    &AutoCorrectWords.DeleteAutoCorrectButton,
                                    &ExcludedWords.AddButton, &ExcludedWords.DeleteButton}) {
    button->SetEnabled(false);
  }
  // Both buttons close with OK; only OK writes.
  OK.OnClick = [this](classlib::TComponent&) {
    closed_by_button_ = true;
    // The working copies are written before the form is hidden, so whoever waits for the dialog
    // finds the configuration already changed.
    OKClick();
    ModalResult = classlib::mrOk;
    Hide();
  };
  CancelButton.OnClick = [this](classlib::TComponent&) {
    closed_by_button_ = true;
    ModalResult = classlib::mrOk;
    Hide();
  };
  // Gives the controls their parent and also registers them with the form. Group boxes go through
  // it twice in different roles: first as controls of a page, then as the parent of their own
  // controls.
  const auto place = [this](classlib::TControl& page,
                            std::initializer_list<classlib::TControl*> controls) {
    for (classlib::TControl* control : controls) {
      control->SetParent(&page);
      components_.Add(*control);
    }
  };
  components_.Add(OptionsTabs);
  for (classlib::TButton* button : {&OK, &CancelButton, &HelpButton}) components_.Add(*button);
  place(SpellingOptionsPage, {&GeneralOptionsGroupBox, &IgnoreOptionsGroupBox});
  place(GeneralOptionsGroupBox,
        {&LiveSpellCheckbox, &AutoCorrectCheckbox, &DUalCapsCheckbox, &RepeatedWordsCheckbox,
         &UserCheckBox1, &UserCheckBox2, &UserCheckBox3, &UserCheckBox4, &SpellingErrorsEdit});
  place(IgnoreOptionsGroupBox,
        {&UPPERCASECheckbox, &NumbersCheckbox, &HTMLCheckbox, &InternetAddressCheckbox,
         &AbbreviationsCheckbox, &QuotedLineCheckbox, &QuotedLineEdit});
  place(LanguageOptionsPage,
        {&LanguageSettingsGroupBox, &AdditionalDictionariesGroupBox, &LearningLabel, &DownloadLabel});
  place(LanguageSettingsGroupBox, {&LanguageSelectLabel, &LanguageSelectCombo});
  place(AdditionalDictionariesGroupBox, {&AdditionalDictionariesLabel, &AdditionalDictionariesList,
                                         &LocateDictionariesButton, &EditAdditionalButton});
  LanguageSelectLabel.FocusControl = &LanguageSelectCombo;
  AdditionalDictionariesLabel.FocusControl = &AdditionalDictionariesList;
  AdditionalDictionariesList.Checkboxes = true;
  AdditionalDictionariesList.ShowColumnHeaders = false;
  AdditionalDictionariesList.GreySubItems = true;
  EditAdditionalButton.SetBeside(&LocateDictionariesButton);
  SpellingErrorsEdit.SetBeside(&LiveSpellCheckbox);
  // The sample starts hidden; SetUpLiveSample shows it if the component supports live spelling.
  SpellingErrorsEdit.SetEnabled(false);
  SpellingErrorsEdit.SetVisible(false);
  LearningLabel.OnClick = [this](classlib::TComponent&) { OpenLink(true); };
  DownloadLabel.OnClick = [this](classlib::TComponent&) { OpenLink(false); };
  place(CustomDictionaryOptionsPage, {&EditCustomGroupBox});
  place(EditCustomGroupBox,
        {&ChooseCustomLabel, &ChooseCustomCombo, &NewCustomButton, &ModifyCustomLabel,
         &EditCustomTabs});
  ChooseCustomCombo.SetBeside(&ChooseCustomLabel);
  PlaceWordSheets(components_, {&AddedWordsSheet, &AutoCorrectWordsSheet, &ExcludedWordsSheet},
                  AddedWords, AutoCorrectWords, ExcludedWords);
  // The handler passes on the state the list already has; CheckAdditional compares it with its own
  // record to see whether it is a change.
  AdditionalDictionariesList.OnItemChecked = [this](classlib::TListView& list, int row) {
    CheckAdditional(row, list.Item(row).Checked);
  };
  QuotedLineEdit.SetBeside(&QuotedLineCheckbox);
  HelpButton.OnClick = [this](classlib::TComponent&) { DialogControl.ShowConfigHelp(); };
  LocateDictionariesButton.OnClick = [this](classlib::TComponent&) {
    DialogControl.ShowAddDictionaryDir();
    // Rebuilding takes in dictionaries from a new folder. Choices made so far survive, as
    // BuildLists takes its checks and selections from the working copies.
    BuildLists();
  };
  EditAdditionalButton.OnClick = [this](classlib::TComponent&) {
    // With no row selected the index is out of range and EditAdditional returns without doing
    // anything.
    EditAdditional(AdditionalDictionariesList.ItemIndex());
  };
  AdditionalDictionariesList.OnDblClickItem = [this](classlib::TListView&, int row) {
    EditAdditional(row);
  };
  LanguageSelectCombo.OnClick = [this](classlib::TComponent&) {
    ChooseLanguage(LanguageSelectCombo.ItemIndex());
  };
  ChooseCustomCombo.OnClick = [this](classlib::TComponent&) {
    ChooseCustom(ChooseCustomCombo.ItemIndex());
  };
  NewCustomButton.OnClick = [this](classlib::TComponent&) { NewCustomClick(); };
  // Opening the dictionary waits until this page comes to the front, so a user who never goes
  // there does not cause it to be opened.
  OptionsTabs.OnChange = [this](classlib::TComponent&) {
    if (OptionsTabs.ActivePage() == &CustomDictionaryOptionsPage) ShowCustomPage();
  };
  // ShowCustomPage also calls this handler directly, to refresh the sheet in front without a
  // change of tab.
  EditCustomTabs.OnChange = [this](classlib::TComponent&) {
    classlib::TTabSheet* page = EditCustomTabs.ActivePage();
    if (page == &AddedWordsSheet) AddedWords.Show();
    if (page == &AutoCorrectWordsSheet) AutoCorrectWords.Show();
    if (page == &ExcludedWordsSheet) ExcludedWords.Show();
  };
  DialogControl.OnConfigurationAvailable = [this] { ConfigurationAvailable(); };
  // The three word sheets edit one and the same dictionary, so they are bound together whenever
  // the controller reports one.
  DialogControl.OnCustomDictionaryAvailable = [this] {
    AddedWords.Bind(DialogControl.EditedDictionary());
    AutoCorrectWords.Bind(DialogControl.EditedDictionary());
    ExcludedWords.Bind(DialogControl.EditedDictionary());
  };
}

TSpellCheckConfigDialogV4::~TSpellCheckConfigDialogV4() {
  // The view goes first: it lets go of the live sample while the sample still exists.
  SetView(nullptr);
  // The controller holds a plain pointer to the opened dictionary, so it must let go before the
  // members are destroyed.
  DialogControl.BindDictionary(nullptr);
  // The cast gives null when there is no component or it is not a live one; then the sample was
  // never registered.
  if (auto* live = dynamic_cast<TOrtoSpell*>(DialogControl.SpellComponent())) {
    live->UnregisterControl(SpellingErrorsEdit);
  }
}

// The sample is a plain edit of the live component, set to manual with live spelling on.
void TSpellCheckConfigDialogV4::SetUpLiveSample() {
  auto* live = dynamic_cast<TOrtoSpell*>(DialogControl.SpellComponent());
  SpellingErrorsEdit.SetText(DialogControl.GetString(lsConfigSpellingErrorsEdit));
  // The sample goes with the live spelling box: it is shown only if that box is visible and a live
  // component exists.
  SpellingErrorsEdit.SetVisible(LiveSpellCheckbox.Visible() && live != nullptr);
  // The text and visibility above are renewed on each call, but sample_watched_ lets the
  // registration happen only once, even if the configuration becomes available again.
  if (live == nullptr || !SpellingErrorsEdit.Visible() || sample_watched_) return;
  sample_watched_ = true;
  live->RegisterControl(SpellingErrorsEdit, TLiveControlKind::kPlainEdit);
  if (TOrtoLiveRichEdit* sample = live->SetControlAutomatic(SpellingErrorsEdit, false)) {
    sample->SetFollowConfig(false);
    sample->SetLiveSpelling(true);
  }
}

// True opens the address for editing dictionaries, false the one for downloading them. Macros are
// expanded at the click, and an empty address does nothing.
void TSpellCheckConfigDialogV4::OpenLink(bool learning) {
  const TOrtoSpellDialogs* spell = DialogControl.SpellComponent();
  if (spell == nullptr) return;
  const std::string& address =
      learning ? spell->URLEditDictionaries : spell->URLDownloadDictionaries;
  if (!address.empty()) spell->OpenAddress(ExpandMacros(address));
}

// Shortens a name to its file part and softens names written all in capitals: CUSTOM.DIC is shown
// as custom.dic, while Custom.dic stays as it is.
std::string TSpellCheckConfigDialogV4::DisplayName(const std::string& name) {
  const std::string file = FileNamePart(name);
  if (!file.empty() && AnsiUpper(file) == file) return AnsiLower(file);
  return file;
}

// The one table that pairs boxes with option numbers. SetUpOptions reads through it and OKClick
// writes through it, so a new box needs a row here to be both loaded and saved.
std::vector<std::pair<classlib::TCheckBox*, int>> TSpellCheckConfigDialogV4::OptionBoxes() {
  return {{&LiveSpellCheckbox, soLiveSpelling},     {&AutoCorrectCheckbox, soLiveCorrect},
          {&DUalCapsCheckbox, soDUalCaps},          {&RepeatedWordsCheckbox, soRepeated},
          {&UserCheckBox1, soUser1},                {&UserCheckBox2, soUser2},
          {&UserCheckBox3, soUser3},                {&UserCheckBox4, soUser4},
          {&UPPERCASECheckbox, soUpcase},           {&NumbersCheckbox, soNumbers},
          {&HTMLCheckbox, soHTML},                  {&InternetAddressCheckbox, soInternet},
          {&AbbreviationsCheckbox, soAbbreviations}, {&QuotedLineCheckbox, soQuoted}};
}

void TSpellCheckConfigDialogV4::ConfigurationAvailable() {
  TOrtoConfig* config = DialogControl.SpellConfig();
  rebuilding_ = false;
  // From here on the dialog edits these four copies, and OKClick writes them back. They are taken
  // before BuildLists, which works out checks and selections from them.
  pending_main_ = config->GetMainDictionaries();
  pending_custom_ = config->GetCustomDictionaries();
  pending_word_ = config->GetMSWordCustomDictionaries();
  pending_active_custom_ = config->GetActiveCustom();
  const auto text = [this](TSpellLanguageString number) { return DialogControl.GetString(number); };
  SetCaption(text(lsSpellingOptions));
  SpellingOptionsPage.SetCaption(text(lsConfigSpellingOptions));
  LanguageOptionsPage.SetCaption(text(lsConfigLanguageOptions));
  CustomDictionaryOptionsPage.SetCaption(text(lsConfigCustomDictionaryOptions));
  const TSpellDialogCommands visible = DialogControl.GetVisibleCommands();
  const TSpellDialogCommands enabled = DialogControl.GetEnabledCommands();
  HelpButton.SetCaption(text(lsDlgHelp));
  HelpButton.SetVisible(HasCommand(visible, sdcHelp) && DialogControl.GetConfigHelpContext() != 0);
  HelpButton.SetEnabled(HasCommand(enabled, sdcHelp));
  CancelButton.SetCaption(text(lsDlgCancel));
  CancelButton.SetVisible(HasCommand(visible, sdcConfigCancel));
  CancelButton.SetEnabled(HasCommand(enabled, sdcConfigCancel));
  OK.SetCaption(text(lsDlgOK));
  OK.SetVisible(HasCommand(visible, sdcConfigOK));
  OK.SetEnabled(HasCommand(enabled, sdcConfigOK));
  SetUpOptions();
  LanguageSettingsGroupBox.SetCaption(text(lsConfigLanguageSettings));
  LanguageSelectLabel.SetCaption(text(lsConfigChooseLanguage));
  AdditionalDictionariesGroupBox.SetCaption(text(lsConfigAdditionalDictionaries));
  AdditionalDictionariesLabel.SetCaption(text(lsConfigChooseAdditional));
  LocateDictionariesButton.SetCaption(text(lsDlgBrowseForMainButton));
  LocateDictionariesButton.SetVisible(HasCommand(visible, sdcMainDictFolderBrowse));
  EditAdditionalButton.SetCaption(text(lsDlgEdit));
  EditAdditionalButton.SetVisible(HasCommand(visible, sdcConfigEditDictionaryButton));
  LearningLabel.SetCaption(text(lsConfigLearnAboutMaking));
  LearningLabel.SetVisible(HasCommand(visible, sdcConfigLearningLink));
  DownloadLabel.SetCaption(text(lsConfigDownloadAdditional));
  DownloadLabel.SetVisible(HasCommand(visible, sdcConfigDownloadLink));
  EditCustomGroupBox.SetCaption(text(lsEditCustomDictionaryLabel));
  NewCustomButton.SetCaption(text(lsConfigNewCustomDictionary));
  ModifyCustomLabel.SetCaption(text(lsConfigModifyCustomDictionaryLabel));
  ChooseCustomLabel.SetCaption(text(lsConfigChooseCustomDictionary));
  CaptionWordSheets(DialogControl, AddedWords, AutoCorrectWords, ExcludedWords);
  AddedWordsSheet.SetCaption(text(lsDlgAddedWords));
  AutoCorrectWordsSheet.SetCaption(text(lsDlgAutoCorrectPairs));
  ExcludedWordsSheet.SetCaption(text(lsDlgExcludedWords));
  AddedWordsSheet.SetTabVisible(HasCommand(visible, sdcAddedEdit));
  AutoCorrectWordsSheet.SetTabVisible(HasCommand(visible, sdcAutoCorrectEdit));
  // The excluded words sheet needs two things: the feature in use and the command visible.
  ExcludedWordsSheet.SetTabVisible(DialogControl.GetExcludeWordsUsed() &&
                                   HasCommand(visible, sdcExcludedEdit));
  // Comes last, as it fills the lists from the working copies taken at the top.
  BuildLists();
}

void TSpellCheckConfigDialogV4::SetUpOptions() {
  GeneralOptionsGroupBox.SetCaption(DialogControl.GetString(lsConfigGeneralOptions));
  IgnoreOptionsGroupBox.SetCaption(DialogControl.GetString(lsConfigIgnoreOptions));
  const TSpellOptions options = DialogControl.SpellConfig()->GetOptions();
  const TSpellOptions shown = DialogControl.ShownOptions();
  for (auto [box, option] : OptionBoxes()) {
    box->SetCaption(DialogControl.GetOptionText(option));
    // An option's number is its bit position: options of 5, binary 101, check the boxes of options
    // 0 and 2.
    box->SetChecked((options & (1u << option)) != 0);
    // A hidden box still holds its check, which is how OKClick keeps the value of an option the
    // user cannot see.
    box->SetVisible((shown & (1u << option)) != 0);
  }
  // The ignore rules' captions are texts of their own, not the option texts.
  UPPERCASECheckbox.SetCaption(DialogControl.GetString(lsConfigIgnoreUppercase));
  NumbersCheckbox.SetCaption(DialogControl.GetString(lsConfigIgnoreNumbers));
  HTMLCheckbox.SetCaption(DialogControl.GetString(lsConfigIgnoreHTML));
  InternetAddressCheckbox.SetCaption(DialogControl.GetString(lsConfigIgnoreInternet));
  AbbreviationsCheckbox.SetCaption(DialogControl.GetString(lsConfigIgnoreAbbreviations));
  QuotedLineCheckbox.SetCaption(DialogControl.GetString(lsConfigIgnoreQuoted));
  QuotedLineEdit.SetVisible(QuotedLineCheckbox.Visible());
  QuotedLineEdit.SetText(DialogControl.SpellConfig()->GetQuoteChars());
  // Must follow the loop above, since the sample's visibility depends on that of the live spelling
  // box.
  SetUpLiveSample();
}

// Tells whether a custom dictionary is barred from being chosen as the one that receives words. An
// entry matches anywhere in the name, whatever the case: "shared" bars "MySHARED.dic". Without a
// component nothing is barred.
bool TSpellCheckConfigDialogV4::ActivePrevented(const std::string& listed_name) const {
  const auto* spell = DialogControl.SpellComponent();
  if (spell == nullptr) return false;
  const std::string lower = AnsiLower(listed_name);
  for (const std::string& prevented : spell->ConfigDefaultActiveCustomPrevent()) {
    if (lower.find(AnsiLower(prevented)) != std::string::npos) return true;
  }
  return false;
}

// Rebuilds the additional list and both combos from the files on offer and the working copies. Two
// index rules hold the result together: entries_ runs parallel to the list's rows, and
// language_names_ to the language combo. The language and the active custom dictionary are
// selected in their combos and get no row.
void TSpellCheckConfigDialogV4::BuildLists() {
  const std::vector<std::string>* main = DialogControl.GetMainDictionaryFiles();
  if (main == nullptr) return;
  // While this is set, CheckAdditional, ChooseLanguage and ChooseCustom return at once, so filling
  // the controls cannot alter the working copies.
  rebuilding_ = true;
  const std::vector<std::string> main_files = *main;
  const std::vector<std::string> custom_files = *DialogControl.GetCustomDictionaryFiles();
  const std::vector<std::string> word_files = DialogControl.GetWordDictionaryFiles();
  std::vector<classlib::TListItem> rows;
  classlib::TStringLines languages;
  classlib::TStringLines customs;
  int language_index = -1;
  int custom_index = -1;
  entries_.clear();
  language_names_.clear();
  // A row for the entry just appended: its data is the entry's index, its check the entry's.
  const auto Row = [this](const std::string& caption, TSpellLanguageString information) {
    classlib::TListItem row;
    row.Caption = caption;
    row.SubItems = {DialogControl.GetString(information)};
    // The entry has to be appended before its row is made: with three entries the new row gets 2,
    // the index of the last.
    row.Data = static_cast<std::int64_t>(entries_.size()) - 1;
    row.Checked = entries_.back().was_checked;
    return row;
  };
  for (const std::string& name : main_files) {
    const std::unique_ptr<TMainDictionary> dictionary = DialogControl.OpenMainDictionary(name);
    // Skipped before either language list grows, so titles and names stay in step. The working
    // copy is not touched, so a dictionary that fails to open is not dropped from the
    // configuration.
    if (!dictionary) continue;
    languages.push_back(dictionary->Title());
    language_names_.push_back(name);
    // The first main dictionary is the language. With working copy {en, de} and files en, de and
    // fr, the combo lists all three with en selected, and the rows are de, checked, and fr,
    // unchecked.
    if (!pending_main_.empty() && SameTextIgnoringCase(pending_main_.front(), name)) {
      language_index = static_cast<int>(languages.size()) - 1;
      continue;
    }
    // The values are the check, whether it is a Word dictionary, whether it is a custom one, and
    // the file name. A main dictionary has both kinds false.
    entries_.push_back({ContainsIgnoringCase(pending_main_, name), false, false, name});
    rows.push_back(Row(dictionary->Title(), lsConfigLanguageDictionary));
  }
  for (const std::string& name : custom_files) {
    const std::string shown = DisplayName(name);
    customs.push_back(shown);
    // The active name may be a display name, as picked from the combo, or a name as the
    // configuration has it, so both forms are compared.
    if (pending_active_custom_ == shown || pending_active_custom_ == name) {
      custom_index = static_cast<int>(customs.size()) - 1;
      continue;
    }
    entries_.push_back({ContainsIgnoringCase(pending_custom_, name), false, true, name});
    rows.push_back(Row(shown, lsConfigCustomDictionary));
    // Such a dictionary can be used but never receives words.
    if (ActivePrevented(name)) customs.pop_back();
  }
  for (const std::string& path : word_files) {
    entries_.push_back({ContainsIgnoringCase(pending_word_, path), true, false, path});
    rows.push_back(Row(DisplayName(path), lsConfigMSWordCustomDictionary));
  }
  AdditionalDictionariesList.Clear();
  for (classlib::TListItem& row : rows) AdditionalDictionariesList.Add(std::move(row));
  AdditionalDictionariesList.Changed();
  LanguageSelectCombo.SetItems(std::move(languages), language_index);
  ChooseCustomCombo.SetItems(std::move(customs), custom_index);
  // Cleared before the change is announced, so the handlers work again from that point.
  rebuilding_ = false;
  Changed();
}

// Answers from entries_, the dialog's own record; a row out of range counts as unchecked.
bool TSpellCheckConfigDialogV4::AdditionalChecked(int row) const {
  return row >= 0 && row < static_cast<int>(entries_.size()) &&
         entries_[static_cast<std::size_t>(row)].was_checked;
}

// Brings entry, list row and working copy to the same state. It can be called from the list's
// handler or directly, so it sets the row's check itself.
void TSpellCheckConfigDialogV4::CheckAdditional(int row, bool checked) {
  if (rebuilding_ || row < 0 || row >= static_cast<int>(entries_.size())) return;
  ListEntry& entry = entries_[static_cast<std::size_t>(row)];
  // Ends repeated notices. The entry is updated before the row, so a notice caused by setting the
  // row would stop here as well.
  if (entry.was_checked == checked) return;
  entry.was_checked = checked;
  if (row < AdditionalDictionariesList.Count()) AdditionalDictionariesList.Item(row).Checked = checked;
  AdditionalDictionariesList.SetItemIndex(row);
  // Each kind of dictionary has its own working copy; an entry that is neither Word nor custom is
  // a main dictionary.
  std::vector<std::string>& list =
      entry.is_word ? pending_word_ : entry.is_custom ? pending_custom_ : pending_main_;
  if (checked) {
    // Keeps the copy free of names that differ only in case.
    if (!ContainsIgnoringCase(list, entry.file_name)) list.push_back(entry.file_name);
  } else {
    // The language dictionary (the first main entry) is never a row of its own.
    RemoveIgnoringCase(list, entry.file_name);
  }
  if (EditAdditionalButton.Visible()) EditAdditionalButton.SetEnabled(entry.is_custom || entry.is_word);
  Changed();
}

// Acts on custom dictionaries alone; main and Word rows are left as they are. The name also leaves
// the working copy, or OK would write it back to the configuration.
void TSpellCheckConfigDialogV4::AdditionalDeleteKey(int row) {
  if (row < 0 || row >= static_cast<int>(entries_.size())) return;
  // A copy, so the name stays valid whatever the calls below do to entries_.
  const ListEntry entry = entries_[static_cast<std::size_t>(row)];
  if (!entry.is_custom) return;
  DialogControl.DeleteCustomDictionary(entry.file_name, true);
  RemoveIgnoringCase(pending_custom_, entry.file_name);
  BuildLists();
}

void TSpellCheckConfigDialogV4::EditAdditional(int row) {
  if (row < 0 || row >= static_cast<int>(entries_.size())) return;
  const ListEntry entry = entries_[static_cast<std::size_t>(row)];
  if (!entry.is_custom) return;  // a Word dictionary is another program's file
  std::unique_ptr<TCustomDictionary> dictionary = DialogControl.OpenCustomDictionary(entry.file_name);
  // The dialog borrows the dictionary; it is destroyed when this method returns.
  if (dictionary) DialogControl.ShowEditCustomDictionaryDialog(dictionary.get());
}

// Puts the chosen dictionary first in the main list. From {en, de, fr}, choosing de drops en,
// removes de from its old place and inserts it in front, giving {de, fr}; en then turns up as an
// unchecked row.
void TSpellCheckConfigDialogV4::ChooseLanguage(int item) {
  if (rebuilding_ || item < 0 || item >= static_cast<int>(language_names_.size())) return;
  const std::string name = language_names_[static_cast<std::size_t>(item)];
  // Choosing the present language again must stop here, or the steps below would rebuild the lists
  // for nothing.
  if (!pending_main_.empty() && SameTextIgnoringCase(pending_main_.front(), name)) return;
  // The former language is neither the language nor an additional dictionary any more.
  if (!pending_main_.empty()) pending_main_.erase(pending_main_.begin());
  // The new language may have been checked as an additional dictionary; without this it would be
  // listed twice.
  RemoveIgnoringCase(pending_main_, name);
  pending_main_.insert(pending_main_.begin(), name);
  BuildLists();
}

void TSpellCheckConfigDialogV4::ChooseCustom(int item) {
  if (rebuilding_ || item < 0 || item >= static_cast<int>(ChooseCustomCombo.Items().size())) return;
  // Copied because BuildLists replaces the combo's items. It is the display name, which from now
  // on serves as the active name.
  const std::string chosen = ChooseCustomCombo.Items()[static_cast<std::size_t>(item)];
  if (chosen == pending_active_custom_) return;
  pending_active_custom_ = chosen;
  // The former active dictionary becomes a row again and the new one loses its row, so the lists
  // are rebuilt before the page is shown.
  BuildLists();
  ShowCustomPage();
}

// Swaps the edited dictionary for the active one. The order matters: the controller lets go, the
// old dictionary is released, the new one is opened, and only then is it bound.
void TSpellCheckConfigDialogV4::ShowCustomPage() {
  // Coming back to the page keeps the dictionary that is already open. If the last attempt to open
  // it failed, it is tried again.
  if (opened_dictionary_ && opened_dictionary_name_ == pending_active_custom_) return;
  opened_dictionary_name_ = pending_active_custom_;
  DialogControl.BindDictionary(nullptr);
  opened_dictionary_.reset();  // writes its changes
  opened_dictionary_ = DialogControl.OpenCustomDictionary(pending_active_custom_);
  AddedWords.Bind(nullptr);
  AutoCorrectWords.Bind(nullptr);
  ExcludedWords.Bind(nullptr);
  // The controller gets a plain pointer; opened_dictionary_ stays the owner. The sheets get the
  // dictionary through OnCustomDictionaryAvailable.
  DialogControl.BindDictionary(opened_dictionary_.get());
  const bool open = opened_dictionary_ != nullptr;
  EditCustomTabs.SetVisible(open);
  EditCustomTabs.SetEnabled(open);
  ModifyCustomLabel.SetVisible(open);
  ModifyCustomLabel.SetEnabled(open);
  // Text typed for the former dictionary must not be left over to be added to the new one.
  for (classlib::TEdit* edit : {&AddedWords.Edit, &AutoCorrectWords.ReplaceEdit,
                                &AutoCorrectWords.WithEdit, &ExcludedWords.Edit}) {
    edit->SetText("");
  }
  // ChooseSheet uses the dictionary without a check, so a failed open has to leave before it.
  if (!open) return;
  ChooseSheet();
  // Called by hand so that the sheet in front shows the new words even if ChooseSheet left it
  // where it was.
  if (EditCustomTabs.OnChange) EditCustomTabs.OnChange(EditCustomTabs);
  Changed();
}

// Moves off an empty sheet to the one with the most entries. With 0 added words, 5 pairs and 2
// exclusions, the added words sheet gives way to the pairs. A tie for the most goes to the added
// words sheet.
void TSpellCheckConfigDialogV4::ChooseSheet() {
  TCustomDictionary& dictionary = *opened_dictionary_;
  const int added = dictionary.GetIgnoreCount();
  const int pairs = dictionary.GetAutoCorrectCount();
  const int excluded = dictionary.GetExcludeCount();
  classlib::TTabSheet* active = EditCustomTabs.ActivePage();
  const bool empty = (active == &AddedWordsSheet && added == 0) ||
                     (active == &AutoCorrectWordsSheet && pairs == 0) ||
                     (active == &ExcludedWordsSheet && excluded == 0);
  // A sheet that has entries stays in front, even if another has more.
  if (!empty) return;
  if (pairs > added && pairs > excluded) {
    EditCustomTabs.SetActivePage(&AutoCorrectWordsSheet);
  } else if (excluded > added && excluded > pairs) {
    EditCustomTabs.SetActivePage(&ExcludedWordsSheet);
  } else {
    EditCustomTabs.SetActivePage(&AddedWordsSheet);
  }
}

// Asks for a name and makes it the active dictionary. The controller is told at once, while the
// active choice and the list of used dictionaries wait in the working copies for OK.
void TSpellCheckConfigDialogV4::NewCustomClick() {
  TNewCustomDictionary prompt(Views(), Loop());
  prompt.DialogControl.BindSpell(DialogControl.SpellComponent());
  if (prompt.ShowModal() != classlib::mrOk) return;
  const std::string name = prompt.DictionaryName();
  const auto& items = ChooseCustomCombo.Items();
  const auto listed = std::find_if(items.begin(), items.end(), [&](const std::string& item) {
    // Case is ignored, so a name that differs from a listed one only in its letters' case does not
    // make a second dictionary.
    return SameTextIgnoringCase(item, name);
  });
  if (listed != items.end()) {
    // Only the combo's selection moves; the working choice stays.
    ChooseCustomCombo.SetItems(items, static_cast<int>(listed - items.begin()));
    Changed();
    return;
  }
  // Goes before BuildLists, which asks the controller for the custom files.
  DialogControl.NewCustomDictionary(name);
  pending_active_custom_ = name;
  if (!ContainsIgnoringCase(pending_custom_, name)) pending_custom_.push_back(name);
  BuildLists();
  ShowCustomPage();
}

void TSpellCheckConfigDialogV4::OKClick() {
  TOrtoConfig* config = DialogControl.SpellConfig();
  if (config == nullptr) return;
  // A list is set only if it differs, so an unchanged one is not written again. Order counts: {en,
  // de} against {de, en} is a change, as the first entry is the language.
  if (pending_main_ != config->GetMainDictionaries()) config->SetMainDictionaries(pending_main_);
  if (pending_custom_ != config->GetCustomDictionaries()) {
    config->SetCustomDictionaries(pending_custom_);
  }
  if (pending_word_ != config->GetMSWordCustomDictionaries()) {
    config->SetMSWordCustomDictionaries(pending_word_);
  }
  config->SetActiveCustom(pending_active_custom_);
  // Built from nothing out of the boxes, hidden ones included; they still hold the values
  // SetUpOptions gave them. Boxes for options 0 and 2 checked give 1 + 4 = 5.
  TSpellOptions options = 0;
  for (auto [box, option] : OptionBoxes()) {
    if (box->Checked()) options |= static_cast<TSpellOptions>(1u << option);
  }
  config->SetOptions(options);
  config->SetQuoteChars(util::TrimSpaceAndControls(QuotedLineEdit.Text()));
  // Saved last, so that all the values set above are part of it.
  config->Save();
}

}  // namespace spell
