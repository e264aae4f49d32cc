// TOptionsForm's "Start automatically when you log in": the main window's login-start entry
// follows the box.
#include <system_error>

#include "mainwindow/settings/options_form.h"

namespace mainwindow {

void TOptionsForm::SetAutoRunComponent(classlib::TacAppAutoRun& auto_run,
                                       std::function<void(const std::string&)> report) {
  auto_run_ = &auto_run;
  report_auto_run_error_ = std::move(report);
  CheckBoxStartWithWindows.OnClick = [this](classlib::TComponent&) {
    CheckBoxStartWithWindowsClick();
  };
  CheckBoxStartWithWindowsClick();
}

void TOptionsForm::CheckBoxStartWithWindowsClick() {
  if (auto_run_ == nullptr) return;
  try {
    auto_run_->SetAutoRun(CheckBoxStartWithWindows.Checked());
  } catch (const std::system_error& error) {
    if (report_auto_run_error_) report_auto_run_error_(error.what());
  }
}

}  // namespace mainwindow
