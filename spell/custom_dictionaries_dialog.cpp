// The custom dictionaries dialog: filling the rows, using, renaming, deleting, creating and
// editing dictionaries.
#include "custom_dictionaries_dialog.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "ansi_text.h"
#include "custom_dictionary.h"
#include "new_custom_dictionary.h"
#include "orto_config.h"
#include "platform/desktop/message_box.h"
#include "spell_files.h"

namespace spell {
// Lists the dictionaries as rows with check boxes and passes what the user does on to the spell
// component through DialogControl. Fill builds the captions and entries_ side by side, so one row
// number indexes both, and the row handlers test it with ValidRow before use. The constructor only
// wires the callbacks; the rows appear once the configuration has arrived and the form has been
// shown. Deleting or creating a dictionary runs Fill again, while checking and renaming change the
// one entry in place.
TCustomDictionariesDialog::TCustomDictionariesDialog(classlib::TViewFactory* views,
                                                     classlib::MessageLoop& loop)
    : TForm("TCustomDictionariesDialog", views, loop) {
  Placement.Width = 312;
  Placement.Height = 206;
  OK.Default = true;
  OK.OnClick = [this](classlib::TComponent&) {
    ModalResult = classlib::mrOk;
    Hide();
  };
  HelpButton.OnClick = [this](classlib::TComponent&) { DialogControl.ShowDictionariesHelp(); };
  EditButton.OnClick = [this](classlib::TComponent&) { EditClick(); };
  DeleteButton.OnClick = [this](classlib::TComponent&) { DeleteClick(); };
  NewButton.OnClick = [this](classlib::TComponent&) { NewClick(); };
  CustomDictionaries.OnClick = [this](classlib::TComponent&) {
    SelectRow(CustomDictionaries.ItemIndex());
  };
  CustomDictionaries.ItemChecked = [this](int row) { return RowChecked(row); };
  CustomDictionaries.OnCheckItem = [this](int row, bool checked) { CheckRow(row, checked); };
  CustomDictionaries.CanEditItem = [this](int row) { return CanEditCaption(row); };
  CustomDictionaries.OnEditItem = [this](int row, const std::string& text) {
    EditCaption(row, text);
  };
  for (classlib::TControl* control :
       std::initializer_list<classlib::TControl*>{&CustomDictionaries, &EditButton, &DeleteButton,
                                                   &NewButton, &HelpButton, &OK}) {
    components_.Add(*control);
  }
  // This and OnShow may come in either order: each records its own half, and the one that finds
  // the other already done calls Fill.
  DialogControl.OnConfigurationAvailable = [this] { ConfigurationAvailable(); };
  // The rows are filled once the window exists.
  OnShow = [this] {
    shown_ = true;
    if (populate_pending_) Fill();
  };
}

void TCustomDictionariesDialog::ConfigurationAvailable() {
  // The flag is not cleared after filling, so showing the form again also refills the rows from
  // the current configuration.
  populate_pending_ = true;
  if (shown_) Fill();
}

void TCustomDictionariesDialog::Fill() {
  const auto text = [this](TSpellLanguageString number) { return DialogControl.GetString(number); };
  SetCaption(text(lsDictionaries));
  EditButton.SetCaption(text(lsDlgEdit));
  DeleteButton.SetCaption(text(lsDlgDelete));
  NewButton.SetCaption(text(lsDlgNew));
  HelpButton.SetCaption(text(lsDlgHelp));
  OK.SetCaption(text(lsDlgOK));
  // Help needs both the command and a help context; a context of 0 hides the button even when the
  // command is visible.
  HelpButton.SetVisible(HasCommand(DialogControl.GetVisibleCommands(), sdcHelp) &&
                        DialogControl.GetDictionariesHelpContext() != 0);
  HelpButton.SetEnabled(HasCommand(DialogControl.GetEnabledCommands(), sdcHelp));
  // Both buttons stay off after a refill until SelectRow turns them on for a row.
  EditButton.SetEnabled(false);
  DeleteButton.SetEnabled(false);
  const std::vector<std::string>* custom = DialogControl.GetCustomDictionaryFiles();
  TOrtoConfig* config = DialogControl.SpellConfig();
  // Without a file list or a configuration the captions above are set, but the rows and entries_
  // keep their earlier contents.
  if (custom == nullptr || config == nullptr) return;
  const std::vector<std::string> custom_files = *custom;
  const std::vector<std::string> word_files = DialogControl.GetWordDictionaryFiles();
  // From here each push to rows is paired with one to entries_, in the order session, custom,
  // Word. A push to only one of them would make later rows act on the wrong file.
  entries_.clear();
  classlib::TStringLines rows;
  TCustomDictionary* session = DialogControl.GetSessionDictionary();
  if (session != nullptr && HasCommand(DialogControl.GetVisibleCommands(), sdcInternalEdit) &&
      (session->GetIgnoreCount() > 0 || session->GetAutoCorrectCount() > 0)) {
    rows.push_back(text(lsIgnoreAllChangeAll));
    entries_.push_back({true, true, false, false, ""});
  }
  for (const std::string& name : custom_files) {
    const std::string caption = FileNamePart(name);
    rows.push_back(caption);
    // Only a name without a directory part can be renamed: "user.adu" equals its own caption,
    // while "/dicts/user.adu" has the caption "user.adu" and so stays fixed. The box is checked
    // when the configuration lists the name, whatever its case.
    entries_.push_back(
        {ContainsIgnoringCase(config->GetCustomDictionaries(), name), false, false, caption == name, name});
  }
  for (const std::string& path : word_files) {
    rows.push_back(FileNamePart(path));
    entries_.push_back({ContainsIgnoringCase(config->GetMSWordCustomDictionaries(), path), false, true, false, path});
  }
  // entries_ has to be complete by now, because the list asks RowChecked and CanEditCaption about
  // its rows.
  CustomDictionaries.SetItems(std::move(rows));
  Changed();
}

bool TCustomDictionariesDialog::RowChecked(int row) const {
  return ValidRow(row) && entries_[static_cast<std::size_t>(row)].was_checked;
}

bool TCustomDictionariesDialog::IsSessionRow(int row) const {
  return ValidRow(row) && entries_[static_cast<std::size_t>(row)].is_session;
}

// Takes any number: a row out of range, such as -1, leaves both buttons off. The session row and
// Word rows never enable Delete.
void TCustomDictionariesDialog::SelectRow(int row) {
  CustomDictionaries.SetItemIndex(row);
  const bool selected = ValidRow(row);
  EditButton.SetEnabled(selected);
  const ListEntry* entry = selected ? &entries_[static_cast<std::size_t>(row)] : nullptr;
  DeleteButton.SetEnabled(entry != nullptr && !entry->is_session && !entry->is_word);
  Changed();
}

void TCustomDictionariesDialog::CheckRow(int row, bool checked) {
  if (!ValidRow(row)) return;
  // An unchanged state returns early, so a repeated notification does not reach the spell
  // component again.
  ListEntry& entry = entries_[static_cast<std::size_t>(row)];
  // The session dictionary is always used.
  if (entry.is_session || entry.was_checked == checked) return;
  // Stored before SelectRow, so that a view reading RowChecked after its Changed call sees the new
  // state.
  entry.was_checked = checked;
  SelectRow(row);
  if (entry.is_word) {
    DialogControl.SetMSWordDictionaryUsed(entry.file_name, checked);
  } else {
    DialogControl.SetCustomDictionaryUsed(entry.file_name, checked);
  }
}

bool TCustomDictionariesDialog::CanEditCaption(int row) const {
  return ValidRow(row) && entries_[static_cast<std::size_t>(row)].can_rename;
}

void TCustomDictionariesDialog::EditCaption(int row, const std::string& text) {
  if (!CanEditCaption(row)) return;
  ListEntry& entry = entries_[static_cast<std::size_t>(row)];
  // The rename comes first; when it is refused, neither the entry nor the caption has been
  // touched.
  if (!DialogControl.RenameCustomDictionary(entry.file_name, text)) return;
  // The file got the typed name's plain ".adu" form; the row names that file, so that Edit
  // and Delete still find it.
  entry.file_name = CustomDictionaryFileName(text);
  classlib::TStringLines rows = CustomDictionaries.Items();
  rows[static_cast<std::size_t>(row)] = entry.file_name;
  // SetItems replaces the whole list, so the selection is read before it and put back after it.
  const int selected = CustomDictionaries.ItemIndex();
  CustomDictionaries.SetItems(std::move(rows));
  CustomDictionaries.SetItemIndex(selected);
  Changed();
}

void TCustomDictionariesDialog::DeleteClick() {
  const int row = CustomDictionaries.ItemIndex();
  if (!ValidRow(row)) return;
  // A copy, since Fill clears entries_ and a reference into it would then dangle.
  const ListEntry entry = entries_[static_cast<std::size_t>(row)];
  if (entry.is_session || entry.is_word) return;
  if (!desktop::AskYesNo(DialogControl.GetString(lsRemoveCustomDict),
                         DialogControl.GetString(lsConfirmation), desktop::MessageBoxIcon::kWarning)) {
    return;
  }
  // This dialog asked; the shell asks nothing more.
  DialogControl.DeleteCustomDictionary(entry.file_name, false);
  // Builds the rows again from the component's list rather than erasing one, which also turns Edit
  // and Delete off.
  Fill();
}

void TCustomDictionariesDialog::NewClick() {
  TNewCustomDictionary prompt(Views(), Loop());
  // The prompt gets the same spell component as this dialog, and must have it before it is shown.
  prompt.DialogControl.BindSpell(DialogControl.SpellComponent());
  if (prompt.ShowModal() != classlib::mrOk) return;
  const std::string name = prompt.DictionaryName();
  // Reads the list's items at each call, so the same search serves before the creation and again
  // after the refill.
  const auto find = [this, &name] {
    const auto& rows = CustomDictionaries.Items();
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const std::string& caption) {
      return SameTextIgnoringCase(caption, name);
    });
    return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
  };
  // A name that is already listed, in whatever case, selects its row and creates nothing.
  if (const int existing = find(); existing >= 0) {
    SelectRow(existing);
    return;
  }
  DialogControl.NewCustomDictionary(name);
  Fill();
  // The refill may have moved rows, so the new one is looked up by caption; if it is not there,
  // find gives -1 and SelectRow turns the buttons off.
  SelectRow(find());
}

void TCustomDictionariesDialog::EditClick() {
  const int row = CustomDictionaries.ItemIndex();
  if (!ValidRow(row)) return;
  const ListEntry entry = entries_[static_cast<std::size_t>(row)];
  if (entry.is_session) {
    // The session dictionary is edited as the live object and is not owned here, unlike a file's
    // dictionary, which is opened just for the editor.
    DialogControl.ShowEditCustomDictionaryDialog(DialogControl.GetSessionDictionary());
  } else if (!entry.is_word) {
    // Freed after the editor closed, which writes its changes.
    std::unique_ptr<TCustomDictionary> dictionary = DialogControl.OpenCustomDictionary(entry.file_name);
    if (dictionary) DialogControl.ShowEditCustomDictionaryDialog(dictionary.get());
  }
}

}  // namespace spell
