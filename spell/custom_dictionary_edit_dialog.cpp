// The custom dictionary editor: captions, which sheets show, and the sheet shown first.
#include "custom_dictionary_edit_dialog.h"

#include "ansi_text.h"
#include "custom_dictionary.h"

namespace spell {
// Shows one dictionary's added words, auto-correct pairs and excluded words on three tab sheets.
// The constructor wires the controls, the configuration callback sets the general captions, and
// DictionaryAvailable then binds the dictionary to the lists and picks a sheet. The configuration
// has to come before the dictionary, because the session dictionary replaces two of the sheet
// captions, which would otherwise be overwritten.
TCustomDictionaryEditDialog::TCustomDictionaryEditDialog(classlib::TViewFactory* views,
                                                         classlib::MessageLoop& loop)
    : TForm("TCustomDictionaryEditDialog", views, loop) {
  Placement.Width = 340;
  Placement.Height = 377;
  OK.Default = true;
  // One button is both the default and the cancel button, so either way of closing gives mrOk.
  OK.Cancel = true;
  OK.OnClick = [this](classlib::TComponent&) {
    ModalResult = classlib::mrOk;
    Hide();
  };
  HelpButton.OnClick = [this](classlib::TComponent&) { DialogControl.ShowDictionaryEditHelp(); };
  // Chosen before OnChange is assigned, so this cannot run ShowActiveSheet while no dictionary is
  // bound.
  EditCustomTabs.SetActivePage(&AddedWordsSheet);
  EditCustomTabs.OnChange = [this](classlib::TComponent&) { ShowActiveSheet(); };
  components_.Add(EditCustomTabs);
  PlaceWordSheets(components_, {&AddedWordsSheet, &AutoCorrectWordsSheet, &ExcludedWordsSheet},
                  AddedWords, AutoCorrectWords, ExcludedWords);
  components_.Add(HelpButton);
  components_.Add(OK);
  DialogControl.OnConfigurationAvailable = [this] {
    CaptionWordSheets(DialogControl, AddedWords, AutoCorrectWords, ExcludedWords);
    AddedWordsSheet.SetCaption(DialogControl.GetString(lsDlgAddedWords));
    AutoCorrectWordsSheet.SetCaption(DialogControl.GetString(lsDlgAutoCorrectPairs));
    ExcludedWordsSheet.SetCaption(DialogControl.GetString(lsDlgExcludedWords));
    HelpButton.SetCaption(DialogControl.GetString(lsDlgHelp));
    OK.SetCaption(DialogControl.GetString(lsDlgOK));
  };
  DialogControl.OnCustomDictionaryAvailable = [this] { DictionaryAvailable(); };
}

void TCustomDictionaryEditDialog::DictionaryAvailable() {
  TCustomDictionary* dictionary = DialogControl.EditedDictionary();
  // The session dictionary is recognised by being the same object, not by its name.
  const bool session = dictionary == DialogControl.GetSessionDictionary();
  const TSpellDialogCommands visible = DialogControl.GetVisibleCommands();
  AddedWordsSheet.SetTabVisible(HasCommand(visible, sdcAddedEdit));
  AutoCorrectWordsSheet.SetTabVisible(HasCommand(visible, sdcAutoCorrectEdit));
  // The sheet needs all three: excluded words in use, the command visible, and a dictionary other
  // than the session's.
  ExcludedWordsSheet.SetTabVisible(DialogControl.GetExcludeWordsUsed() &&
                                   HasCommand(visible, sdcExcludedEdit) && !session);
  if (session) {
    SetCaption(DialogControl.GetString(lsIgnoreAllChangeAllTitle));
    AddedWordsSheet.SetCaption(DialogControl.GetString(lsDlgIgnoreAll));
    AutoCorrectWordsSheet.SetCaption(DialogControl.GetString(lsDlgChangeAll));
  } else {
    SetCaption(FileNamePart(dictionary->FileName()));
  }
  HelpButton.SetVisible(HasCommand(visible, sdcHelp) &&
                        DialogControl.GetDictionaryEditHelpContext() != 0);
  HelpButton.SetEnabled(HasCommand(DialogControl.GetEnabledCommands(), sdcHelp));
  // All three lists get the dictionary, including those on hidden sheets, before any of them is
  // shown.
  AddedWords.Bind(dictionary);
  AutoCorrectWords.Bind(dictionary);
  ExcludedWords.Bind(dictionary);
  // When the active sheet would be empty, the one with strictly the longest list.
  const int added = dictionary->GetIgnoreCount();
  const int pairs = dictionary->GetAutoCorrectCount();
  const int excluded = dictionary->GetExcludeCount();
  classlib::TTabSheet* active = EditCustomTabs.ActivePage();
  // Only an active sheet without entries is left; one with entries stays in front even if another
  // list is longer.
  const bool empty = (active == &AddedWordsSheet && added == 0) ||
                     (active == &AutoCorrectWordsSheet && pairs == 0) ||
                     (active == &ExcludedWordsSheet && excluded == 0);
  if (empty) {
    // With 0 added, 5 pairs and 2 excluded the pairs win. With 0, 3 and 3 neither is strictly
    // longest, so the added words are shown; the same happens when all lists are empty.
    if (pairs > added && pairs > excluded) {
      EditCustomTabs.SetActivePage(&AutoCorrectWordsSheet);
    } else if (excluded > added && excluded > pairs) {
      EditCustomTabs.SetActivePage(&ExcludedWordsSheet);
    } else {
      EditCustomTabs.SetActivePage(&AddedWordsSheet);
    }
  }
  // Called directly, because the active page may not have changed, and its list still has to show
  // the newly bound dictionary.
  ShowActiveSheet();
  Changed();
}

void TCustomDictionaryEditDialog::ShowActiveSheet() {
  // Shows just the list on the active page; the others wait until OnChange reports that their tab
  // was chosen.
  classlib::TTabSheet* page = EditCustomTabs.ActivePage();
  if (page == &AddedWordsSheet) AddedWords.Show();
  if (page == &AutoCorrectWordsSheet) AutoCorrectWords.Show();
  if (page == &ExcludedWordsSheet) ExcludedWords.Show();
}

}  // namespace spell
