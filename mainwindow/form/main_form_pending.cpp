// TMainForm's steps that belong to parts of the program not built yet (formatting presets,
// hotkeys, option handlers). Each notes itself in the simulated desktop's trace and
// does nothing else; each moves to its own file when its part is built.
#include "mainwindow/form/main_form.h"

namespace mainwindow {

// Members of the quick-paste, hotkey-action and formatting parts that the hotkey dispatcher
// calls.
void TMainForm::DoQuickPasteHotkey() { Trace("TMainForm::DoQuickPasteHotkey"); }
void TMainForm::PopupMainQuickPasteMenu() { Trace("TMainForm::PopupMainQuickPasteMenu"); }
bool TMainForm::FillQuickPaste_GroupString(const std::string& groupList) { Trace("TMainForm::FillQuickPaste_GroupString " + groupList); return false; }
void TMainForm::QuickPopupClickFormatterCustom() { Trace("TMainForm::QuickPopupClickFormatterCustom"); }
void TMainForm::CountClipboardCharacters() { Trace("TMainForm::CountClipboardCharacters"); }
void TMainForm::EditViewSpellClipboard() { Trace("TMainForm::EditViewSpellClipboard"); }
void TMainForm::DoSpellWindowsObject() { Trace("TMainForm::DoSpellWindowsObject"); }
void TMainForm::PasteNewestClipAsPlainText() { Trace("TMainForm::PasteNewestClipAsPlainText"); }
void TMainForm::PasteNewestClipWithTemplate() { Trace("TMainForm::PasteNewestClipWithTemplate"); }
void TMainForm::ToggleClipboardMonitoring() { Trace("TMainForm::ToggleClipboardMonitoring"); }
bool TMainForm::SleepTillLastActiveWindow() { Trace("TMainForm::SleepTillLastActiveWindow"); return true; }

bool TMainForm::CheckForUpdates(const std::string&) {
  Trace("TMainForm::CheckForUpdates");
  LastUpdateCheckStarted = GetCurrentDateTime();
  LastUpdateCheckWasBuiltIn = true;
  return false;
}

}  // namespace mainwindow
