// The main window's spelling: the spell component's dictionary folders and files, the clip
// memo watched for live spelling, and the spelling command over the clip memo.
#include <memory>

#include "mainwindow/form/main_form.h"
#include "spell/orto_spell.h"
#include "util/kv_key_value_file.h"

namespace mainwindow {
namespace {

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
  OrtoSpell = std::make_unique<spell::TOrtoSpell>(platform_.Views(), &platform_.ScreenInfo());
  // The clip memo is always watched; the configuration's live-spelling option decides whether
  // it is underlined.
  OrtoSpell->RegisterControl(ClipPanel.MemoRichEdit);
  MainMenuToolbar.Insert(1, "EditMenu", "&Edit")
      .Add("SpellCheckItem", "S&pellcheck", [this] { SpellCheckItemClick(); });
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
}

void TMainForm::ShutdownSpelling() {
  if (!OrtoSpell) return;
  // A watched memo must outlive its registration.
  OrtoSpell->UnregisterControl(ClipPanel.MemoRichEdit);
  OrtoSpell.reset();
}

void TMainForm::SpellCheckItemClick() {
  if (!OrtoSpell || OrtoSpell->CheckRunning()) return;
  InModalSpellCheck = true;
  try {
    // The engine checks an edit control: the memo's text and selection go into one, and
    // what the check changed comes back into the memo as the user's edit.
    classlib::TRichMemo& memo = ClipPanel.MemoRichEdit;
    SpellCheckEdit.SetText(memo.Text());
    SpellCheckEdit.SetSel(memo.SelStart(), memo.SelStart() + memo.SelLength());
    OrtoSpell->CheckWindowControl(SpellCheckEdit, spell::scmSmart);
    // The command returns when the check has ended: the dialog's buttons run meanwhile.
    while (OrtoSpell->CheckRunning() && !Loop().Terminated()) Loop().HandleMessage();
    if (SpellCheckEdit.Text() != memo.Text()) memo.SetText(SpellCheckEdit.Text());
  } catch (...) {
    InModalSpellCheck = false;
    throw;
  }
  InModalSpellCheck = false;
}

}  // namespace mainwindow
