// The main window's spelling: the spell component's dictionary folders and files, the clip
// memo watched for live spelling, and the spelling command over the clip memo.
#include <memory>

#include "mainwindow/form/main_form.h"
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
}

void TMainForm::ShutdownSpelling() {
  if (!OrtoSpell) return;
  // A watched memo must outlive its registration.
  OrtoSpell->UnregisterControl(ClipPanel.MemoRichEdit);
  OrtoSpell.reset();
}

void TMainForm::SpellCheckItemClick() {
  if (!OrtoSpell || OrtoSpell->CheckRunning()) return;
  classlib::TRichMemo& memo = ClipPanel.MemoRichEdit;
  // The memo follows the checked copy as the check goes: the presented word selected, each
  // change shown at once. Every exit puts back the flag and the component's own handlers.
  struct CheckScope {
    TMainForm& form;
    spell::TOrtoSpellBase::WordPromptEvent prompt;
    spell::TOrtoSpellBase::ReplaceWordEvent replace;
    explicit CheckScope(TMainForm& f)
        : form(f), prompt(f.OrtoSpell->OnPromptWord), replace(f.OrtoSpell->OnParserReplaceWord) {
      form.InModalSpellCheck = true;
    }
    ~CheckScope() {
      form.OrtoSpell->OnPromptWord = std::move(prompt);
      form.OrtoSpell->OnParserReplaceWord = std::move(replace);
      form.InModalSpellCheck = false;
    }
  } scope(*this);
  const auto show_copy = [this, &memo] {
    if (SpellCheckEdit.Text() != memo.Text()) memo.SetText(SpellCheckEdit.Text());
    int start = 0;
    int end = 0;
    SpellCheckEdit.GetSel(start, end);
    memo.SetSelStart(start);
    memo.SetSelLength(end - start);
  };
  OrtoSpell->OnPromptWord = [&scope, show_copy](spell::TControlParser* sender,
                                                const std::string& word, bool repeated) {
    show_copy();
    if (scope.prompt) scope.prompt(sender, word, repeated);
  };
  OrtoSpell->OnParserReplaceWord = [&scope, show_copy](bool before, const std::string& text,
                                                       int state) {
    if (!before) show_copy();
    if (scope.replace) scope.replace(before, text, state);
  };
  // The engine checks an edit control: the memo's text and selection go into one, and what
  // the check changed comes back into the memo as the user's edit.
  SpellCheckEdit.SetText(memo.Text());
  SpellCheckEdit.SetSel(memo.SelStart(), memo.SelStart() + memo.SelLength());
  // Synchronous: returns once the check has ended, the dialog's buttons running meanwhile.
  OrtoSpell->CheckWindowControl(SpellCheckEdit, spell::scmSmart);
  if (SpellCheckEdit.Text() != memo.Text()) memo.SetText(SpellCheckEdit.Text());
}

}  // namespace mainwindow
