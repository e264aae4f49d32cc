// TMainForm's steps that belong to parts of the program not built yet (tray behaviour, the
// group tree's view state, layouts and presets, printing, hotkeys,
// option handlers). Each notes itself in the simulated desktop's trace and does nothing else,
// except the tray's hide and show, which the window needs now; each moves to its own file
// when its part is built.
#include "mainwindow/form/main_form.h"

namespace mainwindow {

void TMainForm::MinimizeToTray() {
  Trace("TMainForm::MinimizeToTray");
  Hide();
}

void TMainForm::RestoreFromTray() {
  Trace("TMainForm::RestoreFromTray");
  Show();
}

void TMainForm::UpdateTrayIconState() { Trace("TMainForm::UpdateTrayIconState"); }
void TMainForm::CheckBoxItemBandBoxViewClick() { Trace("TMainForm::CheckBoxItemBandBoxViewClick"); }
void TMainForm::RestoreGroupTreeState() { Trace("TMainForm::RestoreGroupTreeState"); }
void TMainForm::SaveGroupTreeState() { Trace("TMainForm::SaveGroupTreeState"); }
void TMainForm::FormDeactivate() { Trace("TMainForm::FormDeactivate"); }
void TMainForm::FillViewPresetMenu() { Trace("TMainForm::FillViewPresetMenu"); }
void TMainForm::BuildFormattingPresetMenus() { Trace("TMainForm::BuildFormattingPresetMenus"); }
void TMainForm::ItemPreset_LastClick() { Trace("TMainForm::ItemPreset_LastClick"); }
void TMainForm::SelectPrinterByName(const std::string&) { Trace("TMainForm::SelectPrinterByName"); }
void TMainForm::TrimWorkingSetIfHidden() { Trace("TMainForm::TrimWorkingSetIfHidden"); }
void TMainForm::ApplyOptions() {
  Trace("TMainForm::ApplyOptions");
  ApplyCaptureOptions();
}
void TMainForm::SaveLastViewPreset() { Trace("TMainForm::SaveLastViewPreset"); }
void TMainForm::UnregisterHotkeys() { Trace("TMainForm::UnregisterHotkeys"); }
void TMainForm::RestartTrayIconUpdater() { Trace("TMainForm::RestartTrayIconUpdater"); }

bool TMainForm::CheckForUpdates(const std::string&) {
  Trace("TMainForm::CheckForUpdates");
  LastUpdateCheckStarted = GetCurrentDateTime();
  LastUpdateCheckWasBuiltIn = true;
  return false;
}

}  // namespace mainwindow
