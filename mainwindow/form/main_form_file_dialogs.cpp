// The main window's file dialogs (through the desktop's) and the file-name question of paste as
// file.
#include <vector>

#include "mainwindow/form/main_form.h"

namespace mainwindow {

std::optional<std::string> TMainForm::RunFileDialog(const desktop::FileDialogRequest& request) {
  return platform_.FileDialogAccess().Run(request);
}

TGetFilenameForm& TMainForm::GetFilenameForm() {
  if (!get_filename_form_) get_filename_form_ = std::make_unique<TGetFilenameForm>(Views(), Loop());
  return *get_filename_form_;
}

bool TMainForm::AskForPasteFilename(std::string& name, bool image) {
  // The desktop gives no pointer position: the dialog goes by the middle of the first
  // monitor's work area.
  const std::vector<desktop::Monitor> monitors = platform_.ScreenInfo().Monitors();
  const desktop::Rect area = monitors.empty() ? desktop::Rect{0, 0, 800, 600} : monitors.front().work_area;
  TGetFilenameForm& form = GetFilenameForm();
  if (!form.AskForFilename(name, "", image, area.left + area.Width() / 2, area.top + area.Height() / 2,
                           area)) {
    return false;
  }
  name = form.ChosenFileName();
  return true;
}

}  // namespace mainwindow
