#include "mainwindow/form/main_form.h"
#include "spell/orto_spell.h"

#include "clipstore/clip_store.h"
#include "mainwindow/database/clip_store_host_impl.h"
#include "mainwindow/lifecycle/program_version.h"
#include "mainwindow/settings/options_form.h"
#include "mainwindow/settings/settings_file.h"
#include "platform/classlib/date_time.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/os/program.h"

#include <climits>
#include <cstdlib>
#include <system_error>

namespace mainwindow {
namespace {

constexpr std::uint32_t kHideTimerMs = 2;
constexpr std::uint32_t kMaintenanceTimerMs = 60000;
constexpr std::uint32_t kFlushTimerMs = 60000;
constexpr char kInstanceLockFileName[] = "Quillvane.lock";

// Panel 0 carries every status message; panel 1 the clipboard text's size.
std::vector<classlib::TStatusPanel> StatusPanels() {
  classlib::TStatusPanel message;
  message.AutoSize = true;
  message.MinWidth = 100;
  classlib::TStatusPanel size;
  size.Width = 80;
  size.Alignment = classlib::TPanelAlignment::kRight;
  return {message, size};
}

void ArmTimer(classlib::TTimer& timer, std::uint32_t interval_ms, bool enabled,
              std::function<void()> handler) {
  timer.SetEnabled(false);
  timer.SetInterval(interval_ms);
  timer.SetOnTimer(std::move(handler));
  timer.SetEnabled(enabled);
}

}  // namespace

TMainForm::TMainForm(desktop::Platform& platform, std::string app_dir,
                     classlib::MessageLoop& loop)
    : TForm("MainForm", platform.Views(), loop),
      StatusBar(StatusPanels()),
      ToastPopUpInfo(platform.Views(), loop),
      HideTimer(loop),
      MaintenanceTimer(loop),
      TimerFlushTableClipsBuffer(loop),
      acAppAutoRun(kApplicationTitle, os::ProgramPath(), "/autorun", platform.LoginStartFolder()),
      PasteBlob(platform.Formats(), platform.ClipboardAccess(), *this),
      CurrentClipBlob(platform.Formats(), platform.ClipboardAccess(), *this),
      CaptureBlob(platform.Formats(), platform.ClipboardAccess(), *this),
      TimerDelayedClipboardEvent(loop),
      TimerIgnoreCapture(loop),
      platform_(platform),
      AppDir(std::move(app_dir)) {
  ExitProcess = [](int status) { std::exit(status); };
  // The form's design: centred on the screen, at least 332 x 200.
  SetCaption(kApplicationTitle);
  MinWidth = 332;
  MinHeight = 200;
  Placement = classlib::TFormPlacement{0, 0, 800, 560, classlib::wsNormal};
  OnShow = [this] { FormShow(); };
  OnCloseQuery = [this](bool& can_close) { FormCloseQuery(can_close); };
  OnClose = [this](classlib::TCloseAction& action) { FormClose(action); };
  ArmTimer(HideTimer, kHideTimerMs, false, [this] { HideTimerTimer(); });
  ArmTimer(MaintenanceTimer, kMaintenanceTimerMs, true, [this] { MaintenanceTimerTimer(); });
  ArmTimer(TimerFlushTableClipsBuffer, kFlushTimerMs, false,
           [this] { TimerFlushTableClipsBufferTimer(); });
  BuildMenus();
  // The preset menus are made before any view, which builds its menu bar from the menus there
  // are; start-up fills them.
  ItemPresets();
  ModifyFormatCaseItem();
  AddBandConfigMenuItem();
  SetupDockMenus();
  SetupToast();
  SetupClipList();
  SetupGroupTree();
  SetupCapture();
  SetupClipPanel();
  SetupFormatViews();
  SetupClipPanelCommands();
  SetupKeys();
  SetupSpelling();

  // The constructor's steps.
  CaptureBusy = false;
  MonitoringOn = true;
  SetupTrayIcon();
  BuildClipOperationMenus();
  BuildClipListPopup();
  BuildDatabaseMenuItems();
  BuildStackMarkerMenuItems();
  SetupWindowState();
  UpdateTrayIconState();
  acTrayIcon.SetVisible(true);
  SetupConfigFolders();
  SetupSpellDictionaries();
  platform_.KeepFormatTableIn(ConfigDir + kFormatTableFileName);
  TakeSingleInstanceLock();
  platform_.SetSessionHandler([this](desktop::Platform::SessionEvent event) { OnSessionEvent(event); });
  ResetCaptureClocks();
  const classlib::TDateTime now = GetCurrentDateTime();
  LastRecycleMoveTime = LastBackupMoveTime = LastClipboardMoveTime = LastClipboardMoveTime2 = now;
  HideTimer.SetEnabled(true);
}

TMainForm::~TMainForm() {
  // The desktop and the loop outlive the window: they must not call back into it.
  ShellHookActive = false;
  if (desktop::ForegroundWatch* watch = platform_.ForegroundChanges()) {
    watch->SetForegroundChangeHandler({});
  }
  platform_.SetSessionHandler(nullptr);
  if (options_ != nullptr && !options_destroyed_) options_->OnDestroy = nullptr;
  if (doorbell_) Loop().UnwatchDescriptor(doorbell_->ReadFd());
  ShutdownSpelling();
  // The log goes last, writing its closing banner.
  clip_store_.reset();
  OperationsLog.Shutdown();
}

void TMainForm::TakeSingleInstanceLock() {
  // One instance per configuration folder, whichever session or runtime folder starts it: the
  // lock file lives in the folder itself. A folder where it cannot be made falls back to a lock
  // in the runtime folder named after the folder's real path; without either the program runs
  // unguarded (the database's own lock file still keeps a second writer out).
  const std::string native = os::ToNativePath(ConfigDir);
  char resolved[PATH_MAX];
  const std::string key = realpath(native.c_str(), resolved) != nullptr ? resolved : native;
  const auto runtime = os::UserRuntimeFolder();
  try {
    instance_lock_ = os::InstanceLock::TryAcquireFile(key + "/" + kInstanceLockFileName);
  } catch (const std::system_error&) {
    if (!runtime) return;
    try {
      instance_lock_ = os::InstanceLock::TryAcquire(*runtime, key);
    } catch (const std::system_error&) {
      return;
    }
  }
  if (instance_lock_) {
    if (runtime) ListenForLaterStarts(*runtime, key);
    return;
  }
  // The second still finishes its construction and ends at its first pass through the loop,
  // after asking the first to show itself.
  instance_refused_ = true;
  Trace("single instance: another instance holds the configuration folder");
  if (runtime && os::InstanceDoorbell::Ring(*runtime, key)) {
    Trace("single instance: asked the running instance to show itself");
  }
  classlib::MessageLoop& loop = Loop();
  loop.Post([&loop] { loop.Terminate(); });
}

void TMainForm::ResetCaptureClocks() {
  const std::uint32_t now = os::TickCountMs();
  CaptureJoin.Reset(now);
  LastClipEventClock = now;
}

classlib::TDateTime TMainForm::GetCurrentDateTime() const { return classlib::Now(); }

}  // namespace mainwindow
