// TMainForm's tracking of the window in front before the program's own (where captures come
// from and pastes go): activation and deactivation of the main window, the desktop's
// front-window notices (the shell hook), and the window watcher that polls while the program
// is in the background, slowing from 100 ms to 500 ms, and resting at its slowest while the
// notices tell every change. Also the stay-on-top state around
// modal dialogs and the test for the program's own windows.
#include "mainwindow/form/main_form.h"

#include <unistd.h>

#include "mainwindow/settings/options_form.h"

namespace mainwindow {
namespace {

constexpr std::uint32_t kWatcherStartMs = 100;
constexpr std::uint32_t kWatcherStepMs = 200;
constexpr std::uint32_t kWatcherSlowestMs = 500;
// A private message number for the desktop's front-window notices, posted to the main window
// so they are handled from the loop like every other event.
constexpr std::uint32_t kShellHookMessage = classlib::WM_USER + 0x7F01;

}  // namespace

void TMainForm::FormActivate() {
  if (ApplyAppearanceOnActivate && Visible()) {
    ApplyAppearanceOnActivate = false;
    ApplyColorsAndFonts();
  }
  TrackActiveWindow(false);
  TimerWindowWatcher.SetEnabled(false);
}

void TMainForm::FormDeactivate() {
  TrackActiveWindow(false);
  if (!Initialised) return;
  UpdateWindowWatcherTimer();
}

void TMainForm::UpdateWindowWatcherTimer() {
  if (!options_->CheckboxWatchWindows.Checked()) {
    TimerWindowWatcher.SetEnabled(false);
    return;
  }
  TimerWindowWatcher.SetInterval(kWatcherStartMs);
  TimerWindowWatcher.SetEnabled(MonitoringOn);
}

void TMainForm::TimerWindowWatcherTimer() {
  if (!Initialised || WantsQuit) return;
  TrackActiveWindow(false);
  if (TimerWindowWatcher.Interval() < kWatcherSlowestMs) {
    TimerWindowWatcher.SetInterval(TimerWindowWatcher.Interval() + kWatcherStepMs);
    return;
  }
  // From here on each tick only repeats what a notice would tell: an idle program sleeps.
  if (FrontWindowNoticesComplete()) TimerWindowWatcher.SetEnabled(false);
}

bool TMainForm::FrontWindowNoticesComplete() {
  desktop::ForegroundWatch* watch = platform_.ForegroundChanges();
  return ShellHookActive && watch != nullptr && watch->AnnouncesEveryChange();
}

void TMainForm::JvShellHookShellMessage(std::uint32_t code) {
  switch (code) {
    case kShellWindowCreated:
    case kShellWindowActivated:
    case kShellRudeAppActivated:
      TrackActiveWindow(false);
      break;
    default:
      break;
  }
}

void TMainForm::SetShellHookActive(bool active) {
  ShellHookActive = active;
  desktop::ForegroundWatch* watch = platform_.ForegroundChanges();
  if (watch == nullptr) return;
  if (!active) {
    watch->SetForegroundChangeHandler({});
    // A watcher resting on the notices looks for changes itself again.
    if (Initialised && !WantsQuit && !OwnWindowInFront && !TimerWindowWatcher.Enabled()) {
      UpdateWindowWatcherTimer();
    }
    return;
  }
  watch->SetForegroundChangeHandler([this] {
    // The program's own windows coming to the front activate it; any other deactivates it.
    PostMessage(kShellHookMessage, kShellWindowActivated, 0);
  });
}

void TMainForm::DispatchShellHook(classlib::TMessage& message) {
  if (!ShellHookActive || WantsQuit) return;
  const bool was_active = OwnWindowInFront;
  OwnWindowInFront = IsOwnFormWindow(platform_.Windows().ForegroundWindow());
  if (OwnWindowInFront && !was_active) {
    FormActivate();
  } else if (!OwnWindowInFront && was_active) {
    FormDeactivate();
  }
  JvShellHookShellMessage(static_cast<std::uint32_t>(message.WParam));
}

bool TMainForm::IsShellHookMessage(std::uint32_t msg) { return msg == kShellHookMessage; }

void TMainForm::SuspendStayOnTop() {
  if (StayOnTop()) SetStayOnTop(false);
}

void TMainForm::ResumeStayOnTop() {
  if (OptionsDialogVisible()) return;
  Item_OnTopToggleClick();
}

void TMainForm::Item_OnTopToggleClick() {
  if (!Initialised) return;
  const classlib::TMenuItem* item = MainMenuToolbar.Find("Item_OnTopToggle");
  SetStayOnTop(item != nullptr && item->Checked);
}

bool TMainForm::IsOwnFormWindow(desktop::WindowHandle window) const {
  if (InModalSpellCheck) return true;
  if (window == desktop::kNoWindow) return false;
  // Every form of the program (the main window and each dialog) is a window of this process.
  const auto pid = platform_.Windows().WindowProcessId(window);
  return pid && *pid == static_cast<std::int32_t>(getpid());
}

bool TMainForm::IsOwnApplicationWindow(desktop::WindowHandle window) const {
  return IsOwnFormWindow(window);
}

}  // namespace mainwindow
