// TMainForm and the options whose change acts on the window at once: row colours by owner,
// the current group's recycled and recursive contents, hiding the recycle bin in the tree
// (with its View menu twin), the automatic copy's dependent controls and the temporary folder.
// Loading the settings at start-up sets every box, so the handlers wait until start-up has
// loaded them; afterwards a Cancel that reloads the settings passes through them again.
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/desktop/message_box.h"

namespace mainwindow {

void TMainForm::BindOptionsHandlers() {
  TOptionsForm& o = *options_;
  const auto on_click = [](std::function<void()> action) {
    return [action = std::move(action)](classlib::TComponent&) { action(); };
  };
  o.CheckBoxAutoCopy.OnClick = on_click([this] {
    if (Initialised) options_->CheckBoxAutoCopyClick();
  });
  o.CheckboxColorRowBasedOnOwner.OnClick = on_click([this] { CheckboxColorRowBasedOnOwnerClick(); });
  for (classlib::TCheckBox* box :
       {&o.CheckBoxShowRecycleOnAll, &o.CheckBoxShowRecursive, &o.CheckboxWatchWindows}) {
    box->OnClick = on_click([this] { CheckBoxShowRecycleClick(); });
  }
  o.CheckBoxHideRecyleBin.OnClick = on_click([this] { CheckBoxHideRecyleBinClick(); });
  o.ComboBoxWhereTempFiles.OnClick = on_click([this] { ComboBoxWhereTempFilesClick(); });
}

void TMainForm::RerunOptionHandlers() {
  options_->CheckBoxAutoCopyClick();
  options_->CheckBoxMonitorClipboardClick();
  CheckboxColorRowBasedOnOwnerClick();
}

void TMainForm::ApplyGroupViewOptions() {
  if (classlib::TMenuItem* item = MainMenuToolbar.Find("CheckboxMenuItem_HideRecycleBin")) {
    item->Checked = options_->CheckBoxHideRecyleBin.Checked();
  }
  if (clip_store_ == nullptr || !clip_store_->TableGroups.Active()) return;
  clip_store_->Update_TreeSqlFilter();
  RememberFocusedGridRow();
  clip_store_->UpdateCurrentGroup();
  RequestFilterUpdate(200, true);
}

void TMainForm::CheckboxColorRowBasedOnOwnerClick() {
  if (!Initialised) return;
  ColorRowsByOwner = options_->CheckboxColorRowBasedOnOwner.Checked();
  // The rows are drawn again in their new colours.
  tvClips.Reload();
}

void TMainForm::CheckBoxShowRecycleClick() {
  if (!Initialised || clip_store_ == nullptr || !clip_store_->TableGroups.Active()) return;
  RememberFocusedGridRow();
  clip_store_->UpdateCurrentGroup();
  RequestFilterUpdate(200, true);
}

void TMainForm::CheckBoxHideRecyleBinClick() {
  if (!Initialised) return;
  if (classlib::TMenuItem* item = MainMenuToolbar.Find("CheckboxMenuItem_HideRecycleBin")) {
    item->Checked = options_->CheckBoxHideRecyleBin.Checked();
  }
  if (clip_store_ != nullptr && clip_store_->TableGroups.Active()) {
    clip_store_->Update_TreeSqlFilter();
  }
}

void TMainForm::CheckboxMenuItem_HideRecycleBinClick() {
  const classlib::TMenuItem* item = MainMenuToolbar.Find("CheckboxMenuItem_HideRecycleBin");
  if (item != nullptr) options_->CheckBoxHideRecyleBin.SetChecked(item->Checked);
}

void TMainForm::ComboBoxWhereTempFilesClick() {
  if (!Initialised) return;
  OptionsUpdateTempDirLabel();
  desktop::ShowMessageBox("ATTN: Note you must restart Quillvane to use this new temp directory.",
                          "", desktop::MessageBoxButtons::kOk);
}

}  // namespace mainwindow
