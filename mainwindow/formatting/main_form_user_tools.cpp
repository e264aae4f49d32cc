// TMainForm's side of the user tools: the formatting dialog's tools list read from and written
// to "Quillvane_UserTools.ini" in the configuration folder, with the settings.
#include <system_error>

#include "mainwindow/form/main_form.h"

namespace mainwindow {
namespace {

constexpr char kUserToolsFileName[] = "Quillvane_UserTools.ini";

}  // namespace

void TMainForm::LoadUserTools() {
  formatting::TFormattingForm& form = FormattingForm();
  form.INIMenuStorage.FileName = MakeConfigPath(kUserToolsFileName);
  form.ToolsManager.Load();
  UserToolsLoaded = true;
}

void TMainForm::SaveUserTools() {
  if (!UserToolsLoaded || !formatting_form_) return;
  try {
    formatting_form_->ToolsManager.Save();
  } catch (const std::system_error& error) {
    ShowStatusMessageError("Error saving user tools: " + std::string(error.what()), false, false,
                           false);
  }
}

}  // namespace mainwindow
