// The main window's file dialogs (through the desktop's) and the file-name question of paste as
// file.
#include "mainwindow/form/main_form.h"
#include "mainwindow/form/pointer_place.h"

namespace mainwindow {

std::optional<std::string> TMainForm::RunFileDialog(const desktop::FileDialogRequest& request) {
  return platform_.FileDialogAccess().Run(request);
}

TGetFilenameForm& TMainForm::GetFilenameForm() {
  if (!get_filename_form_) get_filename_form_ = std::make_unique<TGetFilenameForm>(Views(), Loop());
  return *get_filename_form_;
}

bool TMainForm::AskForPasteFilename(std::string& name, bool image) {
  const TPointerPlace place = PointerPlace(platform_.ScreenInfo());
  TGetFilenameForm& form = GetFilenameForm();
  if (!form.AskForFilename(name, "", image, place.pointer.x, place.pointer.y, place.work_area)) {
    return false;
  }
  name = form.ChosenFileName();
  return true;
}

}  // namespace mainwindow
