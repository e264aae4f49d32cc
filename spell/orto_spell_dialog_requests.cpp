// The spell component's answers to the requests for its other dialogs: the options, the custom
// dictionaries, the edit of one custom dictionary, each shown modally and freed afterwards, and
// the folder picker for one more dictionary folder.
#include <memory>
#include <string>

#include "custom_dictionaries_dialog.h"
#include "custom_dictionary_edit_dialog.h"
#include "orto_spell_dialogs.h"
#include "platform/desktop/file_dialog.h"
#include "spell_config_dialog_classic.h"
#include "spell_config_dialog_office.h"
#include "spell_dialog_form.h"
#include "spell_texts.h"

namespace spell {
namespace {

// The controller of a form of the component's dialog classes; null for any other form.
TConfigurationDialogCtrl* DialogCtrlOf(classlib::TForm& form) {
  if (auto* dialog = dynamic_cast<TSpellCheckConfigDialogV4*>(&form)) return &dialog->DialogControl;
  if (auto* dialog = dynamic_cast<TSpellCheckConfigDialog*>(&form)) return &dialog->DialogControl;
  if (auto* dialog = dynamic_cast<TCustomDictionariesDialog*>(&form)) return &dialog->DialogControl;
  if (auto* dialog = dynamic_cast<TCustomDictionaryEditDialog*>(&form)) {
    return &dialog->DialogControl;
  }
  if (auto* dialog = dynamic_cast<TSpellDialogForm*>(&form)) return &dialog->DialogControl;
  return nullptr;
}

}  // namespace

void TOrtoSpellDialogs::DoCreateOrtoDialog(classlib::TForm* owner,
                                           std::unique_ptr<classlib::TForm>& form,
                                           TOrtoDialog dialog) {
  if (OnCreateOrtoDialog) OnCreateOrtoDialog(*this, owner, dialog, form);
}

void TOrtoSpellDialogs::DoBrowseForFolder(classlib::TForm* owner,
                                          desktop::FileDialogRequest& browse_info,
                                          std::string& new_folder, bool& canceled) {
  if (OnBrowseForFolder) OnBrowseForFolder(*this, owner, browse_info, new_folder, canceled);
}

// The steps the three modal requests share, between the application's chance to supply the
// form and what each request does after the form is gone (the form is freed on every way out).
void TOrtoSpellDialogs::ShowModalDialog(const TModalDialogRequest& request) {
  std::unique_ptr<classlib::TForm> form;
  DoCreateOrtoDialog(request.owner, form, request.kind);
  if (!form) form = request.make_default();
  ApplyUILanguageFonts(form.get(), request.text_fonts_for_lists);
  if (TConfigurationDialogCtrl* control = DialogCtrlOf(*form)) {
    control->BindSpell(this);
    if (request.dictionary != nullptr) control->BindDictionary(request.dictionary);
  }
  form->HelpFile = HelpFile;
  form->HelpContext = request.help_context;
  form->PopupParent = request.owner;
  const classlib::TModalResult result = form->ShowModal();
  // A view's own accept button counts as OK; closing any other way writes nothing.
  if (auto* options = dynamic_cast<TSpellCheckConfigDialogV4*>(form.get());
      options != nullptr && result == classlib::mrOk && !options->ClosedByButton()) {
    options->OK.Click();
  }
  if (request.after_modal) request.after_modal();
}

void TOrtoSpellDialogs::DoShowConfigDialog(classlib::TForm* owner) {
  if (OnShowConfigDialog) {
    OnShowConfigDialog();
    return;
  }
  ShowModalDialog({owner, adSpellConfigurationDialog, false, nullptr, HelpCtxConfigDialog,
                   [this]() -> std::unique_ptr<classlib::TForm> {
                     // The classic dialog has no OK: every click has reached the configuration.
                     if (DialogTypeConfiguration == sdOffice) {
                       return std::make_unique<TSpellCheckConfigDialogV4>(views_, loop_);
                     }
                     return std::make_unique<TSpellCheckConfigDialog>(views_, loop_);
                   },
                   nullptr});
  OptimizeDictionaries();
}

void TOrtoSpellDialogs::DoShowCustomDictionariesDialog(classlib::TForm* owner) {
  if (OnShowCustomDictionariesDialog) {
    OnShowCustomDictionariesDialog();
    return;
  }
  ShowModalDialog({owner, adSpellCustomDictionariesDialog, false, nullptr,
                   HelpCtxDictionariesDialog,
                   [this] { return std::make_unique<TCustomDictionariesDialog>(views_, loop_); },
                   nullptr});
}

void TOrtoSpellDialogs::DoShowEditCustomDictionaryDialog(classlib::TForm* owner,
                                                        TCustomDictionary* dictionary) {
  if (OnShowEditCustomDictionaryDialog) {
    OnShowEditCustomDictionaryDialog(dictionary);
    RefreshDictionaryDirs(true);
    return;
  }
  if (dictionary == nullptr) {
    RefreshDictionaryDirs(true);
    return;
  }
  ShowModalDialog({owner, adSpellCustomDictionaryEditDialog, true, dictionary,
                   HelpCtxDictionaryEditDialog,
                   [this] { return std::make_unique<TCustomDictionaryEditDialog>(views_, loop_); },
                   [this] { RefreshDictionaryDirs(true); }});
}

void TOrtoSpellDialogs::DoShowAddDictionaryDir(classlib::TForm* owner) {
  desktop::FileDialogRequest browse_info;
  browse_info.kind = desktop::FileDialogKind::kFolder;
  browse_info.title = GetString(lsDlgBrowseForMainTitle);
  std::string new_folder;
  bool canceled = false;
  DoBrowseForFolder(owner, browse_info, new_folder, canceled);
  if (new_folder.empty() && !canceled && FolderDialogs != nullptr) {
    new_folder = FolderDialogs->Run(browse_info).value_or(std::string());
  }
  if (new_folder.empty()) return;
  // Loaded first: a configuration loaded later would start its list afresh.
  Config().GetNewPaths();
  Config().AddNewPath(new_folder);
}

}  // namespace spell
