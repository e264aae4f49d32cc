// TMainForm's start-up: the configuration folders, the start-up timer rule, the delayed
// Initialize with its steps in order, the settings file and the start-up optimisation.
#include "mainwindow/form/main_form.h"

#include "platform/os/clock.h"
#include <stdexcept>

#include "clipstore/clip_store.h"
#include "mainwindow/lifecycle/program_version.h"
#include "mainwindow/settings/options_form.h"
#include "mainwindow/settings/settings_file.h"
#include "platform/classlib/database_error.h"
#include "platform/desktop/clipboard_watch.h"
#include "platform/os/user_folders.h"
#include "update/redirect_file.h"
#include "util/kv_app_folder.h"
#include "util/kv_config_startup.h"
#include "util/kv_existence.h"

namespace mainwindow {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

bool TablesOpen(const clipstore::ClipStore* store) {
  return store != nullptr && store->TableClips.Active() && store->TableGroups.Active();
}

}  // namespace

void TMainForm::SetupConfigFolders() {
  KV_SetCurrentDirToAppDir(nullptr);
  const util::ConfigurationFolder config = util::PrepareConfigurationFolder(AppDir);
  if (config.folder.empty()) {
    throw std::runtime_error(
        "no configuration folder: this user has no home folder (HOME is not set and the user "
        "database names none); set HOME, or put a ConfigDir.ini with PORTABLE or CONFIGDIR "
        "beside the program");
  }
  ConfigDir = config.folder;
  FailedConfigCopies = config.failed_copies;
  PortableMode = config.portable;
  // An installed copy tells the external updater where it lives; a failure changes nothing.
  if (!PortableMode) (void)KV_WriteUpdateRedirectFile("Quillvane", AppDir);
  ToolsDir = AppDir + "Tools";
  SetIniFileLocation();
}

void TMainForm::SetIniFileLocation() { rsStorage.SetFileName(SettingsFilePath(ConfigDir)); }

void TMainForm::NoteOptionsFormCreated(TOptionsForm& options) {
  options_ = &options;
  options.OnDestroy = [this] {
    OperationsLog.SetEchoControl(nullptr);
    options_destroyed_ = true;
  };
  options.OnShow = [this] { OptionsFormShow(); };
  BindHotkeyControls();
  BindOptionsButtons();
  options.SetRuleEditor(*AdvancedRuleForm, [this] { platform_.Beep(); });
  RegisterSavedComponents();
  rsPropSaver1 = MakeMainFormSaver(rsStorage, main_components_, Placement, *this);
  quick_note_saver_ =
      MakeQuickNoteSaver(rsStorage, main_components_, quick_note_placement_, *this);
  savers_ = std::make_unique<TSettingsSavers>(rsStorage, *rsPropSaver1, options.rsPropSaver1,
                                              *quick_note_saver_);
  if (!OptionsFormReady && !StartupPending && !Initialised) HideTimer.SetEnabled(true);
  OptionsFormReady = true;
}

void TMainForm::FormShow() {
  if (StartupPending && OptionsFormReady) HideTimer.SetEnabled(true);
  StartupPending = false;
  if (GridRefreshPending) DoGridRefresh();
}

void TMainForm::HideTimerTimer() {
  HideTimer.SetEnabled(false);
  // Initialize needs the options dialog; its constructor arms the timer again.
  if (!OptionsFormReady || Initialised) return;
  Initialize();
}

void TMainForm::StartupMessage(const std::string& text) {
  if (options_->CheckBoxShowStartupMessages.Checked()) {
    ShowInformationMessage(kApplicationTitle, text, 1);
  }
}

void TMainForm::Initialize() {
  Trace("TMainForm::Initialize");
  StartupPending = false;
  CreateOperationsLog();
  LoadSettings();
  MinimizeToTray();
  DatabaseTempDir = GetDatabaseTempDir();
  StartupMessage("Starting up database, please wait..");
  StartupErrorBoxMark = ErrorBoxCount;
  DatabaseInitialize();
  // The data sources belong to the clip store, which DatabaseInitialize makes.
  RunStartupStep([this] { EnableClipStoreDataSources(); });
  // The clip table's events come after them: what the events start reads the grid.
  RunStartupStep([this] { BindClipTableEvents(); });
  if (TablesOpen(Store())) RunStartupStep([this] { RecallNewestClip(); });
  RunStartupStep([this] { ItemFilterClearClick(); });
  Initialised = true;
  Trace("Initialised");
  options_->SetAutoRunComponent(acAppAutoRun, [this](const std::string& error) {
    ShowStatusMessageError(error, false, false, false);
  });
  // The options that act on the window take their loaded values.
  RerunOptionHandlers();
  // The restored states of the View menu's and the memo toolbar's check items apply now.
  WordWrapToggleItemClick();
  Item_OnTopToggleClick();
  RunStartupStep([this] { StartupOptimize(); });
  RunStartupStep([this] { RefreshGroupTree(); });
  // Its statements would only fail again on a table that did not open, each with a box.
  if (TablesOpen(Store())) {
    RunStartupStep([this] { DoScheduledMaintenance(/*skip_backup=*/true, /*force_aging=*/true); });
  }
  RunStartupStep([this] { CheckBoxItemBandBoxViewClick(); });
  RunStartupStep([this] { RefreshCurrentGroup(); });
  RunStartupStep([this] { AppProcessMessages("Initialize"); });
  // A quit taken while messages were pumped has closed the database: start-up goes no further
  // (a backup of the closed database would stop the way down with an error box).
  if (WantsQuit || SessionEnding) return;
  RunStartupStep([this] { RestoreGroupTreeState(); });
  // Before any backup of this run is written: a ".part" now is a killed run's.
  RunStartupStep([this] { RemoveStaleBackupParts(); });
  if (ErrorBoxCount == 0) {
    std::string backup_message;
    if (options_->CheckBoxBackupOnStart.Checked()) {
      backup_message = "Perfoming database backup at startup..";
    } else if (options_->EditLastVersion.Text() != kProgramVersion) {
      backup_message = "Perfoming database backup for new version..";
    }
    if (!backup_message.empty()) {
      StartupMessage(backup_message);
      // Written in the background: the window and the capture do not wait for it.
      RunStartupStep([this] { StartBackupMove(); });
    }
  }
  options_->EditLastVersion.SetText(kProgramVersion);
  // The window is hidden to the tray since step 5, so it is not the front window here: the
  // previous front window is tracked.
  FormDeactivate();
  RunStartupStep([this] { FillViewPresetMenu(); });
  RunStartupStep([this] { BuildFormattingPresetMenus(); });
  if (options_->CheckBoxRestoreLast.Checked()) RunStartupStep([this] { ItemPreset_LastClick(); });
  SetClipboardMonitoring(options_->CheckBoxMonitorClipboard.Checked());
  // The window showed while the program started: a copy made since then, before the watch
  // began, is the user's and is captured, as a copy made after the join is.
  if (MonitoringOn && platform_.ClipboardChanges().ChangedSinceCreated()) {
    zqClipboardMonitorChange(desktop::ClipboardChange{.SetBeforeWatching = false});
  }
  // Without a notification area a window started minimised could never be reached again.
  if (options_->CheckBoxStartMinimized.Checked() && platform_.HasTray()) {
    MinimizeToTray();
  } else {
    RestoreFromTray();
  }
  SelectPrinterByName(LastPrinterName);
  TrimWorkingSetIfHidden();
  StartupComplete = true;
  RunStartupStep([this] { ApplyOptions(); });
  if (options_->CheckBoxCheckForUpdatesOnStartup.Checked()) {
    StartupMessage("Checking for updates...");
    CheckForUpdates("-shownew -nothingexit -dontofferfhupdaterpage -silenterror");
  }
  SetShellHookActive(true);
  StartupMessage("Ready and activated.");
}

void TMainForm::RunStartupStep(const std::function<void()>& step) {
  // One box a start: after an earlier one, or after the question whether to repair a damaged
  // table was declined, a step's failure goes to the status line and the log only.
  const bool quiet =
      ErrorBoxCount > StartupErrorBoxMark || (Store() != nullptr && Store()->DamageFound());
  try {
    step();
  } catch (const classlib::EDatabaseError& error) {
    ShowStatusMessageError(
        "Error EX4 for db file " + ConfigDir + "Database/" + clipstore::kDatabaseName + " : " +
            error.Message(),
        true, false, quiet);
  } catch (const classlib::Exception& error) {
    ShowStatusMessageError("Error EX5: " + error.Message(), true, false, quiet);
  }
}

std::string TMainForm::GetDatabaseTempDir() const {
  const std::string own = ConfigDir + "Database/Temp";
  const std::string system = os::UserFolderPath(os::UserFolder::kTemporary);
  switch (options_->ComboBoxWhereTempFiles.ItemIndex()) {
    case 0: return own;
    case 1: return KV_FolderExists(system.c_str()) ? system : own;
    case 2: return system;
    default: return {};
  }
}

void TMainForm::StartupOptimize() {
  if (options_->CheckBoxRepairOnStart.Checked()) {
    const std::int64_t last = options_->acNumberEditLastOptimizationDate.Value();
    const std::int64_t every_days = options_->acNumberEditOptimizeDays.Value();
    const std::int64_t days = (os::UnixSecondsNow() - last) / kSecondsPerDay;
    if (days >= every_days || days < 0 || last == 0 || every_days == 0) {
      StartupMessage("Optimizing database, please wait..");
      OptimizeTables();
      StampLastOptimizationDate();
    }
  }
}

void TMainForm::LoadSettings() {
  savers_->Load();
  LoadUserTools();
  if (StartupComplete) ApplyOptions();
}

void TMainForm::SaveSettings() {
  SaveGroupTreeState();
  try {
    savers_->Save();
  } catch (const std::system_error& error) {
    ShowStatusMessageError("Error saving settings: " + std::string(error.what()), false, false,
                           false);
  }
  SaveUserTools();
}

void TMainForm::SaveAllSettings() {
  if (!DatabaseEngineActive()) return;
  SaveSettings();
  if (ErrorBoxCount == 0) SaveLastViewPreset();
}

void TMainForm::RestartFlushTimer() {
  TimerFlushTableClipsBuffer.SetEnabled(false);
  TimerFlushTableClipsBuffer.SetEnabled(true);
}

void TMainForm::TimerFlushTableClipsBufferTimer() {
  TimerFlushTableClipsBuffer.SetEnabled(false);
  FlushTableClipsBuffers();
}

}  // namespace mainwindow
