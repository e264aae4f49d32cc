// The options dialog's command buttons: each on its page with its caption, on the line of the
// option it acts on where it has one.
#include <string_view>

#include "mainwindow/settings/options_form.h"

namespace mainwindow {

// One table drives the whole placement: each row names a button, its page, its caption and the
// control it shares a line with, and the loop applies all rows alike. A new button needs only a
// row here, besides its member in the form.
void TOptionsForm::PlaceButtons() {
  struct Place {
    classlib::TButton* button;
    classlib::TControl* sheet;
    std::string_view caption;
    // Null for a button that has no option's line to sit on.
    classlib::TControl* beside;
  };
  // Rows are registered with components_ in this order. Several buttons may name the same
  // neighbour, as Preview and Browse do with EditSoundFile.
  const Place places[] = {
      {&ButtonApply, nullptr, "Apply", nullptr},
      {&ButtonHelp, nullptr, "&Help", nullptr},
      {&OpenBackupFolderButton, &TabSheetBackups, "Browse", &acEditBackupDirectory},
      {&DoNowBackupButton, &TabSheetBackups, "Now", &acNumberEditBackupDays},
      {&DoNowRecycleAgedButton, &TabSheetBackups, "Now", &acNumberEditRecycleDays},
      {&DoNowMoveClipsOldButton, &TabSheetBackups, "Now", &acNumberEditMoveOldHours},
      {&ButtonOldRecycleNow, &TabSheetBackups, "Now", &acNumberEditMoveOldToRecycleDays},
      {&ButtonRestoreBackup, &TabSheetBackups, "Restore Database Backup..", nullptr},
      {&ButtonRepair, &TabSheetBackups, "Verify, Repair, Optimize Database..", nullptr},
      {&ButtonExportDatabase, &TabSheetBackups, "Export Clip Database..", nullptr},
      {&ButtonPreviewSound, &TabSheetInterface, "Preview", &EditSoundFile},
      {&ButtonBrowseSoundFile, &TabSheetInterface, "Browse", &EditSoundFile},
      {&ButtonPreviewSound_Utility, &TabSheetInterface, "Preview", &EditUtilitySoundPath},
      {&ButtonBrowsePath_UtilitySound, &TabSheetInterface, "Browse", &EditUtilitySoundPath},
      {&ButtonSpellOptions, &TabSheetExternalTools,
       "Modify Spellcheck Engine Options (dictionaries, livespell, etc.)", nullptr},
      {&CustomDateButton, &TabSheetClipboard, "Custom Date (click for help):", &CustomDateEdit},
      {&CustomDateHelpButton, &TabSheetClipboard, "Formatting Help ", &CustomDateEdit},
      {&ButtonBrowseImageDir, &TabSheetImageCaptureOptions, "Open Folder", &acEditExternalFilePath},
  };
  for (const Place& place : places) {
    place.button->SetParent(place.sheet);
    place.button->SetCaption(std::string(place.caption));
    // The neighbours are handed over as pointers to the form's own members.
    place.button->SetBeside(place.beside);
    components_.Add(*place.button);
  }
  // Apply and Help belong to no page (their sheet is null) and are hidden, yet they stay
  // registered in components_ like the others.
  ButtonApply.SetVisible(false);
  ButtonHelp.SetVisible(false);
}

}  // namespace mainwindow
