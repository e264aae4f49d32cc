// TMainForm's steps that belong to parts of the program not built yet (layouts and presets,
// printing, hotkeys, option handlers). Each notes itself in the simulated desktop's trace and
// does nothing else; each moves to its own file when its part is built.
#include "mainwindow/form/main_form.h"

namespace mainwindow {

void TMainForm::CheckBoxItemBandBoxViewClick() { Trace("TMainForm::CheckBoxItemBandBoxViewClick"); }
void TMainForm::FillViewPresetMenu() { Trace("TMainForm::FillViewPresetMenu"); }
void TMainForm::ItemPreset_LastClick() { Trace("TMainForm::ItemPreset_LastClick"); }
void TMainForm::SelectPrinterByName(const std::string&) { Trace("TMainForm::SelectPrinterByName"); }
void TMainForm::SaveLastViewPreset() { Trace("TMainForm::SaveLastViewPreset"); }
void TMainForm::UnregisterHotkeys() { Trace("TMainForm::UnregisterHotkeys"); }

bool TMainForm::CheckForUpdates(const std::string&) {
  Trace("TMainForm::CheckForUpdates");
  LastUpdateCheckStarted = GetCurrentDateTime();
  LastUpdateCheckWasBuiltIn = true;
  return false;
}

}  // namespace mainwindow
