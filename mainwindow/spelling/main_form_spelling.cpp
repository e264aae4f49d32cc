// The main window's spelling: the spell component's dictionary folders and files, the clip
// memo watched for live spelling, and the spelling command over the clip memo.
#include <memory>

#include "mainwindow/form/main_form.h"
#include "util/flag_scope.h"
#include "spell/memo_check_copy.h"
#include "spell/orto_spell.h"
#include "util/kv_key_value_file.h"

namespace mainwindow {
namespace {

// The dictionary pages the spelling options' two links open; the component puts the
// program's name in for the placeholder.
constexpr char kDownloadDictionariesAddress[] =
    "https://www.quillvane.net/lexicon/download?app=%AppName%";
constexpr char kEditDictionariesAddress[] =
    "https://www.quillvane.net/lexicon/making-dictionaries?app=%AppName%";

std::vector<std::string> SplitDictionaryDirs(const std::string& value) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= value.size()) {
    const std::size_t end = value.find(';', start);
    pieces.push_back(value.substr(start, end == std::string::npos ? std::string::npos
                                                                   : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return pieces;
}

}  // namespace

void TMainForm::SetupSpelling() {
  OrtoSpell =
      std::make_unique<spell::TOrtoSpell>(platform_.Views(), &platform_.ScreenInfo(), Loop());
  OrtoSpell->URLDownloadDictionaries = kDownloadDictionariesAddress;
  OrtoSpell->URLEditDictionaries = kEditDictionariesAddress;
  // The dialogs show the desktop's font; the interface fonts stay off for English.
  OrtoSpell->ParentFont = true;
  // Further dictionary folders are picked with the desktop's folder picker.
  OrtoSpell->FolderDialogs = &platform_.FileDialogAccess();
  // The component's own default store is a registry this platform lacks: without the file the
  // spelling options would be lost at every exit.
  OrtoSpell->SetConfigStorage(spell::csFile);
  // Into the Edit menu the window's parts made.
  classlib::TMenuItem* edit = MainMenuToolbar.Find("TBXSubmenuItemEditClip");
  if (edit == nullptr) edit = &MainMenuToolbar.Insert(1, "TBXSubmenuItemEditClip", "&Edit");
  edit->Add("SpellCheckItem", "S&pellcheck", [this] { SpellCheckItemClick(); });
}

void TMainForm::SetupSpellDictionaries() {
  const std::string folder = ConfigDir + "Dictionaries";
  std::vector<std::string> folders;
  std::string listed;
  if (KV_ReadKeyValueFromFile(AppDir + "ConfigDir.ini", "DICTIONARYDIR", listed) &&
      !listed.empty()) {
    folders = SplitDictionaryDirs(listed);
  }
  OrtoSpell->SetConfigFilename(folder + "/Spell.cfg");
  OrtoSpell->SetSuggestionsLearningDict(folder + "/SuggestionsLearning.cfg");
  folders.push_back(folder);
  folders.push_back(AppDir + "Dictionaries");
  OrtoSpell->SetConfigDictionaryDir(std::move(folders));
  // Watching reads the configuration's live-spelling option, which loads the configuration:
  // only now that its file and folders are known. The option decides whether the memo is
  // underlined.
  OrtoSpell->RegisterControl(ClipPanel.MemoRichEdit);
  SetupInlineSpellToggle();
}

void TMainForm::ShutdownSpelling() {
  if (!OrtoSpell) return;
  // A watched memo must outlive its registration.
  OrtoSpell->UnregisterControl(ClipPanel.MemoRichEdit);
  if (quick_note_form_) OrtoSpell->UnregisterControl(quick_note_form_->RichEditNote);
  OrtoSpell.reset();
}

void TMainForm::SpellCheckItemClick() {
  if (!OrtoSpell || OrtoSpell->CheckRunning()) return;
  util::FlagScope modal(InModalSpellCheck);
  // The memo is this window's: the dialog stays above it.
  OrtoSpell->SpellDialogOwner = this;
  // The memo follows the checked copy as the check goes; what the check changed comes back
  // into the memo as the user's edit.
  spell::TMemoCheckCopy check(*OrtoSpell, ClipPanel.MemoRichEdit, SpellCheckEdit);
  check.CheckSmart();
}

}  // namespace mainwindow
