// TMainForm's steps that belong to parts of the program not built yet (formatting presets,
// hotkeys, option handlers). Each notes itself in the simulated desktop's trace and
// does nothing else; each moves to its own file when its part is built.
#include "mainwindow/form/main_form.h"

namespace mainwindow {

bool TMainForm::CheckForUpdates(const std::string&) {
  Trace("TMainForm::CheckForUpdates");
  LastUpdateCheckStarted = GetCurrentDateTime();
  LastUpdateCheckWasBuiltIn = true;
  return false;
}

}  // namespace mainwindow
