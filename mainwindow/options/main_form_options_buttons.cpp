// TMainForm and the options dialog's command buttons: the backup folder and sound file pickers,
// the maintenance "Now" buttons, restoring a backup, repair, export, the sound previews, the
// custom date help, the spelling options and the font buttons; and the custom appearance
// applied as its controls change.
#include "mainwindow/form/main_form.h"

#include "actions/strftime_date.h"
#include "mainwindow/settings/options_form.h"
#include "platform/desktop/message_box.h"
#include "spell/orto_spell.h"
#include "util/kv_existence.h"
#include "util/kv_paths.h"

namespace mainwindow {
namespace {

constexpr char kConfirmCaption[] = "Confirmation Request/Warning..";

}  // namespace

// The options dialog must exist by now, since options_ is used unchecked. The handlers capture the
// main form, so it must outlive any click or change in the dialog.
void TMainForm::BindOptionsButtons() {
  TOptionsForm& o = *options_;
  // Wraps an action without arguments in the event's signature. The action is moved into the
  // handler, so it lives on after this local helper is gone.
  const auto bind = [](classlib::TButton& button, std::function<void()> action) {
    button.OnClick = [action = std::move(action)](classlib::TComponent&) { action(); };
  };
  // Applying does not save. Cancel therefore still reloads the settings written when the dialog
  // opened, and OptionsItemClick applies those again.
  bind(o.ButtonApply, [this] { ApplyOptions(); });
  bind(o.OpenBackupFolderButton, [this] { OptionsBackupFolderButtonClick(); });
  bind(o.DoNowBackupButton, [this] { BackupDatabaseNow(true); });
  bind(o.DoNowRecycleAgedButton, [this] { DoRecycleBinMaintenance(); });
  bind(o.DoNowMoveClipsOldButton, [this] { DoClipboardGroupMaintenanceNewToOld(); });
  bind(o.ButtonOldRecycleNow, [this] { DoClipboardGroupMaintenanceOldToRecycle(); });
  bind(o.ButtonRestoreBackup, [this] { OptionsButtonRestoreBackupClick(); });
  bind(o.ButtonRepair, [this] { DoVerifyAndRepairDatabase(); });
  bind(o.ButtonExportDatabase, [this] { ExportWholeDatabase(); });
  bind(o.ButtonPreviewSound, [this] { PlayCaptureSound(); });
  bind(o.ButtonPreviewSound_Utility, [this] { PlayUtilitySound(); });
  bind(o.ButtonBrowseSoundFile, [this] { OptionsBrowseSoundFile(options_->EditSoundFile, true); });
  bind(o.ButtonBrowsePath_UtilitySound,
       [this] { OptionsBrowseSoundFile(options_->EditUtilitySoundPath, false); });
  bind(o.ButtonSpellOptions, [this] { OptionsButtonSpellOptionsClick(); });
  bind(o.CustomDateButton, [this] { OptionsCustomDateButtonClick(); });
  bind(o.CustomDateHelpButton, [this] { OptionsCustomDateButtonClick(); });
  bind(o.ButtonBrowseImageDir, [this] { ButtonBrowseImageDirClick(); });
  BindOptionsHandlers();
  // Capture is a privacy switch: the box engages or leaves the watch as it changes (and as
  // Cancel reloads it), not at the next start.
  o.CheckBoxMonitorClipboard.OnClick = [this](classlib::TComponent&) {
    // Start-up ticks or clears the box while loading the settings, and that must not switch the
    // capture by itself.
    if (!Initialised) return;
    options_->CheckBoxMonitorClipboardClick();
    const bool on = options_->CheckBoxMonitorClipboard.Checked();
    // The hotkey can switch monitoring as well, so the box is compared with the real state. With
    // monitoring on and the box cleared, the call passes false; when both already agree, nothing
    // is switched a second time.
    if (on != MonitoringOn) SetClipboardMonitoring(on);
  };

  // A font chosen for the window's texts shows at once; the printing font waits for a print.
  for (classlib::TFontButton* font :
       {&o.Button_GroupTreeFont, &o.Button_GridFont, &o.Button_MemoFont, &o.Button_PasteMenuFont}) {
    // ApplyColorsAndFonts uses the tree, grid and memo fonts only while the custom fonts box is
    // ticked, so a font chosen with the box off does not change those texts yet.
    font->OnFontChosen = [this](classlib::TComponent&) { ApplyColorsAndFonts(); };
  }
  // The custom appearance follows its controls once start-up has loaded them.
  const classlib::TNotifyEvent appearance_changed = [this](classlib::TComponent&) {
    // Each event rebuilds the whole look, grid layout included, so running it during loading would
    // do that once per control with half of the values still unset.
    if (Initialised) ApplyColorsAndFonts();
  };
  // The casts give the braced list a single element type; pointers to the group boxes and to the
  // plain check box would not deduce to one.
  for (classlib::TCheckBox* box : {static_cast<classlib::TCheckBox*>(&o.acCheckGroupBoxCustomizeFonts),
                                   static_cast<classlib::TCheckBox*>(&o.acCheckGroupBoxCustomizeBackgrounds),
                                   static_cast<classlib::TCheckBox*>(&o.acCheckGroupBox_CustomGridAppearance),
                                   &o.CheckBoxAutoFitColumnHeaders}) {
    box->OnClick = appearance_changed;
  }
  o.acNumberEditCustomGridRowHeight.OnChange = appearance_changed;
  for (classlib::TColorPickCombo* color :
       {&o.ColorPickCombo_GridBackground, &o.ColorPickCombo_GroupTreeBackground, &o.ColorPickCombo_MemoBackground,
        &o.ColorPickCombo_CustomGridFontChild, &o.ColorPickCombo_CustomGridFontVirtual,
        &o.ColorPickComboCustomGridLineColor, &o.ColorPickCombo_CustomGridSelectionColor,
        &o.ColorPickCombo_PasteMenuBackground}) {
    color->OnChange = appearance_changed;
  }
}

// Two questions come first, and they treat No differently: at the first it ends the whole
// operation, at the second it only skips the safety backup and the restore goes on.
void TMainForm::OptionsButtonRestoreBackupClick() {
  if (!desktop::AskYesNo("Restoring a backup will overwrite all current data.\r\nAre you sure you want to do this?",
                         kConfirmCaption, desktop::MessageBoxIcon::kWarning)) {
    return;
  }
  if (desktop::AskYesNo("Would you like to backup current database first before the restore attempt?",
                        kConfirmCaption, desktop::MessageBoxIcon::kQuestion)) {
    std::string backup;
    // DoBackupMove fills in the path shown below. If it fails, the restore is dropped, so the
    // current data is not overwritten without the backup the user asked for.
    if (!DoBackupMove(backup)) return;
    desktop::ShowMessageBox("Your current database has been successfully backed up to:\r\n " + backup +
                                ".\r\n\r\nIn the next dialog you will select the older backup to RESTORE from.",
                            "Information..", desktop::MessageBoxButtons::kOk,
                            desktop::MessageBoxIcon::kInformation);
  }
  DoRestore();
}

void TMainForm::OptionsBackupFolderButtonClick() {
  // The edit may hold a folder relative to the configuration folder: the picker starts where
  // the backups really go.
  desktop::FileDialogRequest request;
  request.kind = desktop::FileDialogKind::kFolder;
  request.title = "Browse for the Folder to Store Backups";
  request.initial_dir = GetBackupFolder();
  const std::optional<std::string> folder = RunFileDialog(request);
  // A cancelled picker returns no value and leaves the edit as it was.
  if (folder) options_->acEditBackupDirectory.SetText(*folder);
}

// Splits the edit's path into a start folder and a file name for the picker. "Sounds/ding.wav"
// starts in Sounds under AppDir with "ding.wav" filled in; a bare "ding.wav" has no folder part
// and falls back to AppDir's Sounds folder.
void TMainForm::OptionsBrowseSoundFile(classlib::TEdit& edit, bool capture_sound) {
  std::string name = edit.Text();
  // Works on a copy, so the edit keeps the user's own separators, and the search below needs to
  // look for '/' only.
  KV_NormalizePathSeparators(name);
  const std::size_t slash = name.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash);
  // Must come before the existence test, which would otherwise look for a relative folder under
  // the process's current directory.
  if (!folder.empty() && KV_IsRelativePath(folder.c_str())) folder = util::JoinPath(AppDir, folder);
  // Also covers a folder that has since been deleted or renamed. The plain concatenation relies on
  // AppDir ending in a separator.
  if (folder.empty() || !KV_FolderExists(folder.c_str())) folder = AppDir + "Sounds";
  const std::optional<std::string> chosen = RunFileDialog(desktop::FileDialogRequest{
      .kind = desktop::FileDialogKind::kOpen,
      .title = "Browse to Wave File to Play On Clipboard Capture",
      .filter = "Wav File (*.wav)|*.wav|All Files (*.*)|*.*",
      .default_ext = "wav",
      .initial_dir = folder,
      .file_name = slash == std::string::npos ? name : name.substr(slash + 1)});
  if (!chosen) return;
  edit.SetText(*chosen);
  // Picking a capture sound also turns that sound on. The utility sound's picker passes false and
  // leaves the check boxes alone.
  if (capture_sound) options_->CheckBoxPlaySound.SetChecked(true);
}

void TMainForm::OptionsCustomDateButtonClick() {
  desktop::ShowMessageBox(actions::GetCustomDateFormatHelp(), "Quillvane", desktop::MessageBoxButtons::kOk);
}

void TMainForm::OptionsButtonSpellOptionsClick() {
  // Without a spelling object the button does nothing.
  if (OrtoSpell != nullptr) OrtoSpell->DoShowConfigDialog();
}

void TMainForm::ExportWholeDatabase() { ExportClipsWithDialog(true, ""); }

}  // namespace mainwindow
