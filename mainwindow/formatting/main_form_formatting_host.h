// What the formatting dialog reaches of the main window: folders, the options' custom date,
// the beep, help and the preset menus. Owned by the main window, which it must not outlive.
#pragma once

#include <optional>
#include <string>

#include "actions/formatting/formatting_host.h"

namespace mainwindow {

class TMainForm;

class TMainFormFormattingHost final : public formatting::TFormattingHost {
 public:
  explicit TMainFormFormattingHost(TMainForm& main) : main_(main) {}

  bool GetInitialized() const override;
  void Beep() override;
  std::string GetConfigFolder() const override;
  std::string GetAppDirectory() const override;
  std::string GetCustomDateText() const override;
  void BuildFormattingPresetMenus() override;
  void ShowHelp() override;
  // The desktop's file dialog.
  std::optional<std::string> ChooseFile(const desktop::FileDialogRequest& request) override;

 private:
  TMainForm& main_;
};

}  // namespace mainwindow
