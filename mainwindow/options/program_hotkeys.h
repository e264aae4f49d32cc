// The sixteen program hotkeys in registration and dispatch order: the options dialog's hotkey
// edit and "Winkey" box of each, and the main window's action it runs.
#pragma once

#include <array>

#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"

namespace mainwindow {

struct ProgramHotkeyRow {
  classlib::THotKey TOptionsFormControls::*hot_key;
  classlib::TCheckBox TOptionsFormControls::*win_key;
  void (TMainForm::*action)();
};

const std::array<ProgramHotkeyRow, TMainForm::kProgramHotkeyCount>& ProgramHotkeyRows();

}  // namespace mainwindow
