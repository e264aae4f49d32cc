// The compact options dialog: set-up from the controller, the option boxes, the main
// dictionary rows and the custom dictionary, each click written to the configuration at once.
#include "spell_config_dialog_classic.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ansi_text.h"
#include "main_dictionary.h"
#include "orto_config.h"

namespace spell {
namespace {

// Option numbers run from 0 to 14, which is more than the ten boxes, so FillOptions has to stop at
// whichever runs out first.
constexpr int kLastOption = 14;
// A main dictionary that does not open is still listed.
constexpr const char* kUnknownTitle = "???";

}  // namespace

// Only wires the controls. Texts, visibility and list contents wait for ConfigurationAvailable,
// which the controller calls through the callback set on the last line.
TSpellCheckConfigDialog::TSpellCheckConfigDialog(classlib::TViewFactory* views,
                                                 classlib::MessageLoop& loop)
    : TForm("TSpellCheckConfigDialog", views, loop) {
  Placement.Width = 320;
  Placement.Height = kClientHeight;
  OK.Default = true;
  OK.OnClick = [this](classlib::TComponent&) {
    ModalResult = classlib::mrOk;
    Hide();
  };
  // With -1 in its slot a box stands for no option, and OptionClick ignores it until FillOptions
  // has given it one.
  option_of_.fill(-1);
  for (int box = 0; box < kOptionBoxes; ++box) {
    classlib::TCheckBox& check = Options[static_cast<std::size_t>(box)];
    check.OnClick = [this, box](classlib::TComponent&) { OptionClick(box); };
    components_.Add(check);
  }
  MainDictionaries.Checkboxes = true;
  // The list never shows a selection.
  MainDictionaries.OnSelectItem = [](classlib::TListView& list, int) { list.SetItemIndex(-1); };
  MainDictionaries.OnItemChecked = [this](classlib::TListView&, int row) {
    MainDictionaryChecked(row);
  };
  // A click on a dictionary's name works as a click on its box.
  MainDictionaries.OnClickCaption = [](classlib::TListView& list, int row) {
    list.ToggleCheck(row);
  };
  CustomCombo.OnClick = [this](classlib::TComponent&) {
    const int item = CustomCombo.ItemIndex();
    // filling_ is set while FillCustomCombo replaces the items, so that a selection made by the
    // program is not written back as a user's choice. An index below 0 means nothing is selected.
    if (filling_ || item < 0) return;
    if (TOrtoConfig* config = DialogControl.SpellConfig()) {
      config->SetActiveCustom(CustomCombo.Items()[static_cast<std::size_t>(item)]);
    }
  };
  DictionariesButton.OnClick = [this](classlib::TComponent&) {
    DialogControl.ShowCustomDictionariesDialog();
    // The combo is read anew because the dialog just shown works on the same custom dictionaries
    // the combo lists.
    FillCustomCombo();
  };
  ResetButton.OnClick = [this](classlib::TComponent&) { ResetClick(); };
  HelpButton.OnClick = [this](classlib::TComponent&) { DialogControl.ShowConfigHelp(); };
  for (classlib::TControl* control :
       std::initializer_list<classlib::TControl*>{&MainDictionaries, &CustomLabel, &CustomCombo,
                                                   &DictionariesButton, &ResetButton,
                                                   &HelpButton, &OK}) {
    components_.Add(*control);
  }
  CustomCombo.SetBeside(&CustomLabel);
  DialogControl.OnConfigurationAvailable = [this] { ConfigurationAvailable(); };
}

void TSpellCheckConfigDialog::ConfigurationAvailable() {
  const auto text = [this](TSpellLanguageString number) { return DialogControl.GetString(number); };
  SetCaption(text(lsSpellingOptions));
  MainDictionaries.SetCaption(text(lsDlgDictionariesLabel));
  CustomLabel.SetCaption(text(lsDlgCustomDictionary));
  DictionariesButton.SetCaption(text(lsDlgDictionaries));
  ResetButton.SetCaption(text(lsDlgResetDefaults));
  HelpButton.SetCaption(text(lsDlgHelp));
  OK.SetCaption(text(lsDlgOK));

  // Visible and enabled are two separate command sets: a button can be shown but greyed.
  const TSpellDialogCommands visible = DialogControl.GetVisibleCommands();
  const TSpellDialogCommands enabled = DialogControl.GetEnabledCommands();
  DictionariesButton.SetVisible(HasCommand(visible, sdcCustomDictionaries));
  CustomCombo.SetVisible(HasCommand(visible, sdcCustomDictionary));
  CustomLabel.SetVisible(HasCommand(visible, sdcCustomDictionary));
  ResetButton.SetVisible(HasCommand(visible, sdcResetDefaults));
  OK.SetVisible(HasCommand(visible, sdcConfigOK));
  // Help needs a topic as well as the command: with a help context of 0 the button stays hidden.
  HelpButton.SetVisible(HasCommand(visible, sdcHelp) && DialogControl.GetConfigHelpContext() != 0);
  DictionariesButton.SetEnabled(HasCommand(enabled, sdcCustomDictionaries));
  CustomCombo.SetEnabled(HasCommand(enabled, sdcCustomDictionary));
  ResetButton.SetEnabled(HasCommand(enabled, sdcResetDefaults));
  OK.SetEnabled(HasCommand(enabled, sdcConfigOK));
  HelpButton.SetEnabled(HasCommand(enabled, sdcHelp));

  FillMainDictionaries();
  FillCustomCombo();
  // The height is worked out from the full height, not from the current one, so running this again
  // does not shrink the form twice. With seven options shown, three boxes are unused and the
  // height is 397 - 3 * 16 = 349.
  Placement.Height = kClientHeight - FillOptions() * kOptionStep;
}

// Packs the shown options into the boxes from the top, in order of their numbers. If options 0, 3
// and 5 are shown, boxes 0, 1 and 2 take them, the other seven are hidden and 7 is returned.
// Without a configuration the boxes are filled but unchecked.
int TSpellCheckConfigDialog::FillOptions() {
  TOrtoConfig* config = DialogControl.SpellConfig();
  const TSpellOptions options = config != nullptr ? config->GetOptions() : 0;
  const TSpellOptions shown = DialogControl.ShownOptions();
  // Setting a check below must not count as a click, or OptionClick would act on boxes that are
  // only half set up.
  filling_ = true;
  int box = 0;
  for (int option = 0; option <= kLastOption && box < kOptionBoxes; ++option) {
    if (!HasOption(shown, static_cast<TSpellOption>(option))) continue;
    classlib::TCheckBox& check = Options[static_cast<std::size_t>(box)];
    option_of_[static_cast<std::size_t>(box)] = option;
    check.SetCaption(DialogControl.GetOptionText(option));
    check.SetChecked(HasOption(options, static_cast<TSpellOption>(option)));
    check.SetVisible(true);
    ++box;
  }
  // Taken before the loop below, which moves box on to ten.
  const int unused = kOptionBoxes - box;
  for (; box < kOptionBoxes; ++box) {
    option_of_[static_cast<std::size_t>(box)] = -1;
    Options[static_cast<std::size_t>(box)].SetVisible(false);
  }
  filling_ = false;
  return unused;
}

// Writes a single bit: the options are read afresh from the configuration and the others,
// including those without a box, are kept as they are.
void TSpellCheckConfigDialog::OptionClick(int box) {
  const int option = OptionOf(box);
  TOrtoConfig* config = DialogControl.SpellConfig();
  if (filling_ || option < 0 || config == nullptr) return;
  const TSpellOptions options = config->GetOptions();
  const TSpellOptions bit = OptionBit(static_cast<TSpellOption>(option));
  const bool checked = Options[static_cast<std::size_t>(box)].Checked();
  // A box that agrees with the configuration changes nothing.
  if (checked && (options & bit) == 0) config->SetOptions(options | bit);
  if (!checked && (options & bit) != 0) config->SetOptions(options & ~bit);
}

// Rebuilds the rows from the controller's file list and checks those the configuration uses.
// Without a list or a configuration the old rows stay.
void TSpellCheckConfigDialog::FillMainDictionaries() {
  const std::vector<std::string>* listed = DialogControl.GetMainDictionaryFiles();
  TOrtoConfig* config = DialogControl.SpellConfig();
  if (listed == nullptr || config == nullptr) return;
  // Works on a copy, so the loop does not depend on the controller's list staying unchanged while
  // dictionaries are opened.
  const std::vector<std::string> names = *listed;
  filling_ = true;
  MainDictionaries.Clear();
  const std::vector<std::string>& used = config->GetMainDictionaries();
  for (const std::string& name : names) {
    // Opened just to read its title; it is released at the end of each round.
    std::unique_ptr<TMainDictionary> dictionary = DialogControl.OpenMainDictionary(name);
    const bool checked = ContainsIgnoringCase(used, name);
    // The sub-item carries the file name, which MainDictionaryChecked reads back. The number
    // repeats the check state, so that a later notice can be told from a real change.
    MainDictionaries.Add({dictionary != nullptr ? dictionary->Title() : kUnknownTitle,
                          {name},
                          checked ? 1 : 0,
                          checked});
  }
  // Remembered for MainDictionaryChecked, which knows this row only by its being the last one. It
  // must therefore be added after the dictionaries.
  has_locate_row_ = HasCommand(DialogControl.GetVisibleCommands(), sdcMainDictFolderBrowse);
  if (has_locate_row_) {
    MainDictionaries.Add({DialogControl.GetString(lsDlgBrowseForMain), {""}, 0, false});
  }
  filling_ = false;
  MainDictionaries.Changed();
}

void TSpellCheckConfigDialog::MainDictionaryChecked(int row) {
  TOrtoConfig* config = DialogControl.SpellConfig();
  if (filling_ || config == nullptr || row < 0 || row >= MainDictionaries.Count()) return;
  classlib::TListItem& item = MainDictionaries.Item(row);
  // Data holds the state last acted on. A row with Data 0 that is now checked goes on; a second
  // notice for it finds Data 1 and ends here.
  if (item.Checked == (item.Data != 0)) return;
  if (has_locate_row_ && row == MainDictionaries.Count() - 1) {
    // Never stays checked: it asks for a folder and the list is filled anew.
    item.Checked = false;
    // The refill clears the rows, so the item reference must not be used after these two calls.
    DialogControl.ShowAddDictionaryDir();
    FillMainDictionaries();
    return;
  }
  item.Data = item.Checked ? 1 : 0;
  const std::string& name = item.SubItems.front();
  const std::vector<std::string>& used = config->GetMainDictionaries();
  const bool listed = ContainsIgnoringCase(used, name);
  if (item.Checked && !listed) {
    // The new name goes to the end, so a first entry already there keeps its place; the
    // Office-style dialog takes the first entry as the language.
    std::vector<std::string> list = used;
    list.push_back(name);
    config->SetMainDictionaries(std::move(list));
  } else if (!item.Checked && listed) {
    std::vector<std::string> list = used;
    RemoveIgnoringCase(list, name);
    config->SetMainDictionaries(std::move(list));
  }
}

// Selects the active custom dictionary by a comparison that ignores case. If there is no active
// name, or it is not in the list, chosen stays -1 and the combo shows no selection.
void TSpellCheckConfigDialog::FillCustomCombo() {
  const std::vector<std::string>* custom = DialogControl.GetCustomDictionaryFiles();
  TOrtoConfig* config = DialogControl.SpellConfig();
  if (custom == nullptr || config == nullptr) return;
  const std::string active = config->GetActiveCustom();
  int chosen = -1;
  for (std::size_t i = 0; i < custom->size() && !active.empty(); ++i) {
    if (SameTextIgnoringCase((*custom)[i], active)) {
      chosen = static_cast<int>(i);
      break;
    }
  }
  filling_ = true;
  CustomCombo.SetItems(classlib::TStringLines(custom->begin(), custom->end()), chosen);
  filling_ = false;
}

// The form keeps its height: the options are filled anew into the boxes it has.
void TSpellCheckConfigDialog::ResetClick() {
  TOrtoConfig* config = DialogControl.SpellConfig();
  if (config == nullptr) return;
  // The reset comes before the three fills, since they read their checks and selection from the
  // configuration.
  config->ResetDefaults();
  FillMainDictionaries();
  FillCustomCombo();
  FillOptions();
}

}  // namespace spell
