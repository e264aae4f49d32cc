// TMainForm's saved properties that belong to no component of the window: the "Band Config" and
// "Stay On Top" check marks, the CSV export dialog's folder and the quick-note window's
// favourite box and size (that window is made at its first use), published under the names
// the settings file keeps them by.
#include "mainwindow/form/main_form.h"

namespace mainwindow {

void TMainForm::RegisterSavedComponents() {
  if (main_components_.FindComponent(band_box_link_.Name()) != nullptr) return;
  band_box_link_.PublishBool("Checked", CheckBoxItemBandBoxView.Checked);
  // The menu item is looked up at each use: the menu owns it.
  on_top_link_.Publish(
      "Checked",
      [this] {
        const classlib::TMenuItem* item = MainMenuToolbar.Find("Item_OnTopToggle");
        return classlib::TPropertyValue{item != nullptr && item->Checked};
      },
      [this](const classlib::TPropertyValue& value) {
        classlib::TMenuItem* item = MainMenuToolbar.Find("Item_OnTopToggle");
        const bool* on = std::get_if<bool>(&value);
        if (item == nullptr || on == nullptr) return false;
        item->Checked = *on;
        return true;
      });
  export_dialog_link_.PublishText("InitialDir", SaveDialogExportClips.initial_dir);
  quick_note_fave_link_.Publish(
      "Checked",
      [this] {
        return classlib::TPropertyValue{quick_note_form_ ? quick_note_form_->CheckBoxMarkQuickAddAsFave.Checked()
                                                         : quick_note_fave_};
      },
      [this](const classlib::TPropertyValue& value) {
        const bool* on = std::get_if<bool>(&value);
        if (on == nullptr) return false;
        quick_note_fave_ = *on;
        if (quick_note_form_) quick_note_form_->CheckBoxMarkQuickAddAsFave.SetChecked(*on);
        return true;
      });
  for (classlib::TPropertyLink* link : {&band_box_link_, &on_top_link_, &export_dialog_link_, &quick_note_fave_link_}) {
    main_components_.Add(*link);
  }
}

void TMainForm::AdoptQuickNoteSettings(TQuickNoteForm& form) {
  if (quick_note_placement_.Width > 0 && quick_note_placement_.Height > 0) {
    form.Placement.Width = quick_note_placement_.Width;
    form.Placement.Height = quick_note_placement_.Height;
  }
  form.CheckBoxMarkQuickAddAsFave.SetChecked(quick_note_fave_);
  if (quick_note_saver_) quick_note_saver_->SetPlacement(form.Placement, classlib::ppSize);
}

}  // namespace mainwindow
