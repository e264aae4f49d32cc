/*
 * Builds the modal dialog that chooses the parts of a view preset and passes the choice on; it
 * writes no file itself. The owner sets ConfigSaveDialog, Save and InitialFolder after
 * construction and before the dialog is shown. A click on the save button runs the file dialog,
 * then calls Save with the chosen path and the three check marks as they stand at that moment.
 */
#include "mainwindow/layouts/preset_save_form.h"

#include <initializer_list>
#include <optional>

namespace mainwindow {

TPresetSaveForm::TPresetSaveForm(classlib::TViewFactory* views, classlib::MessageLoop& loop)
    : TForm("PresetSaveForm", views, loop),
      MemoInfo("MemoInfo",
               {"You can save various kinds of configuration information for each preset.  Only ",
                "those options you save will be restored when selecting the Preset in the future.",
                "", "Hint: Uncheck all to delete an existing preset."}) {
  SetCaption("Save a Preset Configuration View of Docks+Grid Columns");
  Placement = classlib::TFormPlacement{0, 0, 460, 300, classlib::wsNormal};
  MemoInfo.SetEnabled(false);
  CheckBoxSaveDock.SetCaption("Save Docking Configuration (window/panel arrangements)");
  CheckBoxSaveColumns.SetCaption("Save Grid Column Configuration (visibility, sorting, order)");
  CheckBoxSaveTree.SetCaption("Save Group Tree Node States (open or closed, current group)");
  ButtonSave.SetCaption("Save Now As..");
  ButtonSave.Default = true;
  ButtonSave.OnClick = [this](classlib::TComponent&) { ButtonSaveClick(); };
  ButtonDone.SetCaption("Done.");
  // ModalResult is set before Hide, so the result is already in place when the form disappears.
  ButtonDone.OnClick = [this](classlib::TComponent&) {
    ModalResult = classlib::mrOk;
    Hide();
  };
  for (classlib::TComponent* part : std::initializer_list<classlib::TComponent*>{
           &MemoInfo, &CheckBoxSaveDock, &CheckBoxSaveColumns, &CheckBoxSaveTree, &ButtonSave,
           &ButtonDone}) {
    components_.Add(*part);
  }
}

void TPresetSaveForm::ButtonSaveClick() {
  desktop::FileDialogRequest request;
  request.kind = desktop::FileDialogKind::kSave;
  request.title = "Save Preset as..";
  request.default_ext = "preset";
  request.filter = "view preset configuration files (*.preset)|*.preset|all files(*.*)|*.*";
  request.initial_dir = InitialFolder;
  const std::optional<std::string> file =
      ConfigSaveDialog != nullptr ? ConfigSaveDialog->Run(request) : std::nullopt;
  // A cancelled file dialog, a null ConfigSaveDialog and an empty Save all end here with nothing
  // saved; calling an empty std::function would throw.
  if (!file || !Save) return;
  Save(*file, CheckBoxSaveDock.Checked(), CheckBoxSaveColumns.Checked(),
       CheckBoxSaveTree.Checked());
}

}  // namespace mainwindow
