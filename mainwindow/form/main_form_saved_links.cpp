// TMainForm's saved properties that belong to no component of the window: the "Band Config" and
// "Stay On Top" check marks and the CSV export dialog's folder, published under the names the
// settings file keeps them by.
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
  for (classlib::TComponent* link : {static_cast<classlib::TComponent*>(&band_box_link_),
                                     static_cast<classlib::TComponent*>(&on_top_link_),
                                     static_cast<classlib::TComponent*>(&export_dialog_link_)}) {
    main_components_.Add(*link);
  }
}

}  // namespace mainwindow
