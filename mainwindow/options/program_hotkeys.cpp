/*
 * Ties each program hotkey's edit and Winkey box in the options dialog to the main window method
 * it runs. The rows hold pointers to members, not objects, so the table can exist before either
 * form does, and a caller applies a row to its own TOptionsForm and TMainForm. Row order is the
 * registration and dispatch order, so moving a row changes which position stands for which hotkey.
 */
#include "mainwindow/options/program_hotkeys.h"

namespace mainwindow {

const std::array<ProgramHotkeyRow, TMainForm::kProgramHotkeyCount>& ProgramHotkeyRows() {
  using F = TOptionsFormControls;
  using M = TMainForm;
  // The static table outlives each call, so the returned reference stays good. Extra rows would
  // not compile, but too few would leave null member pointers at the end.
  static constexpr std::array<ProgramHotkeyRow, TMainForm::kProgramHotkeyCount> kRows{{
      {&F::HotKeyCountCharacters, &F::CheckBox_Winkey_CountCharacters, &M::HotkeyCountCharactersAction},
      {&F::HotKeyEditSpell, &F::CheckBox_Winkey_Spell, &M::HotkeyEditSpellAction},
      {&F::HotKeySpellWinObj, &F::CheckBox_Winkey_SpellWinObj, &M::DoSpellWindowsObject},
      {&F::HotKeyQuickPaste, &F::CheckBox_Winkey_QuickPaste, &M::DoQuickPasteHotkey},
      {&F::HotKeyQuickNote, &F::CheckBox_Winkey_QuickNote, &M::DoAddNoteClip},
      {&F::HotKeyShowQvn, &F::CheckBox_Winkey_ShowQvn, &M::ToggleMainWindow},
      {&F::HotKeyQuickFormat, &F::CheckBox_Winkey_QuickFormat, &M::QuickPopupClickFormatterCustom},
      {&F::HotKeyCopyDisabled, &F::CheckBox_Winkey_CopyDisabled, &M::HotkeyCopyDisabledAction},
      {&F::HotKeyPasteLastAsPlaintext, &F::CheckBox_Winkey_PasteLastAsPlaintext, &M::PasteNewestClipAsPlainText},
      {&F::HotKeyPasteLastUsingTemplate, &F::CheckBox_Winkey_PasteLastUsingTemplate, &M::PasteNewestClipWithTemplate},
      {&F::HotKeyStackPop, &F::CheckBox_Winkey_HotKeyStackPop, &M::StackPopAndPaste},
      {&F::HotKeyStackMarkerStart, &F::CheckBox_Winkey_StackMarkerStart, &M::HotkeyStackMarkerStartAction},
      {&F::HotKeyPrintLastClip, &F::CheckBox_Winkey_PrintLastClip, &M::ItemTrayPrintLastClipClick},
      {&F::HotKeyClipChain, &F::CheckBox_Winkey_ClipChain, &M::ReestablishClipboardChainClick},
      {&F::HotKeyToggle, &F::CheckBox_Winkey_Toggle, &M::ToggleClipboardMonitoring},
      {&F::HotKeyAppend, &F::CheckBox_Winkey_Append, &M::HotkeyAppendAction},
  }};
  return kRows;
}

}  // namespace mainwindow
