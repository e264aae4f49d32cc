// TMainForm's steps that belong to parts of the program not built yet. Each notes itself in
// the simulated desktop's trace and does nothing else; each moves to its own file when its
// part is built.
#include "mainwindow/form/main_form.h"

namespace mainwindow {

// The spelling hotkey's action over another program's window.
void TMainForm::DoSpellWindowsObject() { Trace("TMainForm::DoSpellWindowsObject"); }

}  // namespace mainwindow
