// TMainForm's record of the last foreign window in front: its title, program path and names,
// refreshed for every capture and whenever the front window changes, and the application
// lists that decide whether a copy from it is kept.
#include "mainwindow/form/main_form.h"

#include <cstdio>

#include "capture/application_rules.h"
#include "capture/source_app_names.h"
#include "mainwindow/settings/options_form.h"
#include "platform/os/clock.h"
#include "platform/os/code_page.h"
#include "util/file_version.h"
#include "util/kv_byte_size.h"
#include "util/kv_text.h"

namespace mainwindow {
namespace {

constexpr std::size_t kProcessNameBufferSize = 255;
constexpr std::size_t kMaxTitleLength = 253;
constexpr std::uint32_t kPreviousAppMs = 200;
constexpr std::uint32_t kWatcherAfterChangeMs = 333;

}  // namespace

bool TMainForm::TrackActiveWindow(bool forced) {
  const desktop::WindowHandle window = platform_.Windows().ForegroundWindow();
  if (!options_->CheckBoxGrabBrowserURLAsNoteFallback.Checked()) SourceWindow.ActiveBrowserUrl.clear();
  if (InModalSpellCheck || IsOwnApplicationWindow(window)) return false;
  const desktop::WindowHandle before = LastActiveWindow;
  const desktop::WindowHandle previous = PreviousForegroundWindow;
  PreviousForegroundWindow = window;
  if (window == desktop::kNoWindow) {
    // No known front window (a surface the desktop does not show, such as a Wayland program's
    // on XWayland): a capture names no source program rather than the last one seen.
    if (forced) ForgetSourceWindow();
    return true;
  }
  if (!forced && (window == before || window == previous)) return true;
  const bool taken = GrabActiveWindowInfo(window, forced);
  if (window != before && taken) {
    // The watcher slows down again from here.
    TimerWindowWatcher.SetInterval(kWatcherAfterChangeMs);
    HandleSpecialReestablishApps(false);
  }
  return true;
}

bool TMainForm::GrabActiveWindowInfo(desktop::WindowHandle window, bool forced) {
  if (window == desktop::kNoWindow) return false;
  const std::int32_t pid = platform_.Windows().WindowProcessId(window).value_or(0);
  std::string path = ProcessPathOf(pid).substr(0, kProcessNameBufferSize - 1);
  if (path.empty()) {
    char refused[kProcessNameBufferSize];
    std::snprintf(refused, sizeof refused, "Refused process name with pid = %f from handle=%llu",
                  static_cast<double>(pid), static_cast<unsigned long long>(window));
    path = refused;
  }
  SourceWindow.ActiveBrowserUrl.clear();
  const std::string name = capture::SourceFileNamePart(path);
  if (capture::IsRefusedSourceProgram(name)) return false;
  // Only a change of window moves the record on: the capture's forced re-read of the window
  // the front-window notice already recorded must keep the program left just before it, or
  // a copy made in an excluded program right before switching would be kept.
  if (window != LastActiveWindow) {
    PreviousAppFileName = SourceWindow.ActiveAppFileName;
    AppChangeClock = os::TickCountMs();
  }
  SourceWindow.ActiveAppPath = path;
  SourceWindow.ActiveAppFileName = name;
  SourceIconWindows[path] = window;
  LastActiveWindow = window;
  SourceWindow.ActiveWindowTitle =
      std::string(os::Cp1252HeadBytes(platform_.Windows().WindowText(window), kMaxTitleLength));
  CFileVersion version_file;
  const bool opened = version_file.Open(SourceWindow.ActiveAppPath);
  capture::SourceAppVersion version;
  if (opened) {
    version = {version_file.GetFileDescription(), version_file.GetFileVersion(),
               version_file.GetInternalName(),    version_file.GetCompanyName(),
               version_file.GetProductName(),     version_file.GetProductVersion()};
  }
  const capture::SourceAppNames names = capture::BuildSourceAppNames(opened, version, name);
  SourceWindow.ActiveAppDescription = names.version.description;
  SourceWindow.ActiveAppFileVersion = names.version.file_version;
  SourceWindow.ActiveAppInternalName = names.version.internal_name;
  SourceWindow.ActiveAppCompany = names.version.company;
  SourceWindow.ActiveAppProductName = names.version.product_name;
  SourceWindow.ActiveAppVersionString = names.version.version_string;
  SourceWindow.ActiveAppNiceName = names.nice_name;
  // Browsers here answer no questions about their page; only the shell's own rule applies.
  if (forced && options_->CheckBoxGrabBrowserURLAsNoteFallback.Checked() &&
      KV_ToLower(name) == "explorer.exe") {
    SourceWindow.ActiveWindowTitle.clear();
    SourceWindow.ActiveAppFileName = "Desktop";
  }
  BuildActiveWindowInfoText();
  return true;
}

void TMainForm::ForgetSourceWindow() {
  // No switch of program is recorded: the rules judge the copy as from no program, and the
  // program in front before it counts for them only as it did (within 200 ms of a real
  // switch).
  SourceWindow = {};
  LastActiveWindow = desktop::kNoWindow;
  BuildActiveWindowInfoText();
}

bool TMainForm::IsExcludedByApplicationRules() {
  std::string previous = PreviousAppFileName;
  if (!previous.empty() && os::TickCountMs() - AppChangeClock > kPreviousAppMs) previous.clear();
  return capture::IsExcludedByApplicationLists(SourceWindow.ActiveAppFileName, previous,
                                               options_->MemoAppExcludes.Lines(),
                                               options_->MemoAppOnly.Lines());
}

void TMainForm::BuildActiveWindowInfoText() {
  // The options dialog's application page shows it when its window comes.
  LastAppInfoText = "%filename% = " + SourceWindow.ActiveAppFileName +
                    "\n%windowtitle% = " + SourceWindow.ActiveWindowTitle +
                    "\n%fullfilename% = " + SourceWindow.ActiveAppPath +
                    "\n%description% = " + SourceWindow.ActiveAppDescription +
                    "\n%fileversion% = " + SourceWindow.ActiveAppFileVersion +
                    "\n%ActiveWindowInternalName% = " + SourceWindow.ActiveAppInternalName +
                    "\n%ActiveWindowHandle% = " + std::to_string(LastActiveWindow) +
                    "\n%company% = " + SourceWindow.ActiveAppCompany +
                    "\n%productname% = " + SourceWindow.ActiveAppProductName +
                    "\n%versionstring% = " + SourceWindow.ActiveAppVersionString +
                    "\n%nicename% = " + SourceWindow.ActiveAppNiceName +
                    "\n%ActiveWindowBrowserUrl% = " + SourceWindow.ActiveBrowserUrl +
                    "\nPrevious active window filename = " + PreviousAppFileName;
  CopyActiveWindowHint =
      "copy clip to last active window if possible (" + SourceWindow.ActiveAppFileName + ")";
}

void TMainForm::ShowClipSizeInStatusBar(std::uint32_t bytes, std::int32_t lines) {
  std::string text = Kvb_FormatByteSize(bytes, false);
  if (lines > 1) text += " / " + std::to_string(lines) + "L";
  SetStatusPanelText(1, text);
}

}  // namespace mainwindow
