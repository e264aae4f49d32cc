// TMainForm and the clipboard monitor: switching capture on and off, and leaving and
// re-joining the watch on command, periodically and once for each new source window, with the
// clock resets that keep the join's own notice from becoming a clip.
#include "mainwindow/form/main_form.h"

#include "mainwindow/settings/options_form.h"
#include "platform/os/clock.h"
#include "util/kv_text.h"

namespace mainwindow {

void TMainForm::SetupCapture() {
  zqClipboardMonitor =
      std::make_unique<capture::TzqClipboardMonitor>(platform_.ClipboardChanges(), Loop());
  // Stored disabled: start-up engages it once the database is open.
  zqClipboardMonitor->SetEnabled(false);
  zqClipboardMonitor->OnChange = [this](capture::TzqClipboardMonitor&,
                                        const desktop::ClipboardChange& change) {
    zqClipboardMonitorChange(change);
  };
  zqClipboardMonitor->OnHolderGone = [this](capture::TzqClipboardMonitor&) {
    ClipboardHolderGone();
  };
  TimerDelayedClipboardEvent.SetEnabled(false);
  TimerDelayedClipboardEvent.SetInterval(200);
  TimerDelayedClipboardEvent.SetOnTimer([this] { TimerDelayedClipboardEventTimer(); });
  TimerIgnoreCapture.SetEnabled(false);
  TimerIgnoreCapture.SetInterval(1000);
  TimerIgnoreCapture.SetOnTimer([this] { TimerIgnoreCaptureTimer(); });
  icSwav_Capture = platform_.MakeSoundPlayer();
  icSwavC_Utility = platform_.MakeSoundPlayer();
  ProcessNames.LoadPsapi();
  ProcessPathOf = [this](std::int32_t pid) {
    std::string path;
    ProcessNames.GetProcessNameByPid(pid, path, 255, true);
    return path;
  };
}

void TMainForm::SetClipboardMonitoring(bool on) {
  if (!Initialised) return;
  MonitoringOn = on;
  UpdateTrayIconState();
  // The watcher is needed only while capturing with another program in front.
  const bool in_background =
      IsHiddenOrMinimized() || !IsOwnFormWindow(platform_.Windows().ForegroundWindow());
  TimerWindowWatcher.SetEnabled(on && in_background);
  if (on) ResetCaptureClocks();
  zqClipboardMonitor->SetEnabled(on);
  options_->CheckBoxMonitorClipboard.SetChecked(on);
}

void TMainForm::DoReestablishClipChain(const std::string& reason, bool reset_clocks) {
  Trace("TMainForm::DoReestablishClipChain " + reason);
  zqClipboardMonitor->SetEnabled(false);
  AppProcessMessages(reason);
  if (reset_clocks) ResetCaptureClocks();
  zqClipboardMonitor->SetEnabled(true);
}

void TMainForm::ReestablishClipboardChainClick() {
  if (MonitoringOn) DoReestablishClipChain("DoReestablishClipChain", true);
}

bool TMainForm::HandleSpecialReestablishApps(bool during_capture) {
  if (!options_->CheckBoxRestablishNewApps.Checked()) return false;
  const std::string name = KV_ToLower(SourceWindow.ActiveAppFileName);
  if (!IsSpecialReestablishApp(name)) return false;
  if (!during_capture && !IsChainBreakingApp(name)) return false;
  if (ReestablishedWindows.count(LastActiveWindow) != 0) return false;
  CaptureJoin.Rejoined(os::TickCountMs());
  ReestablishedWindows.insert(LastActiveWindow);
  DoReestablishClipChain("HandleSpecialReestablishApps1", false);
  return true;
}

bool TMainForm::IsSpecialReestablishApp(const std::string&) { return true; }

bool TMainForm::IsChainBreakingApp(const std::string& lower_file_name) {
  return lower_file_name == "soffice.exe" || lower_file_name == "soffice.bin";
}

}  // namespace mainwindow
