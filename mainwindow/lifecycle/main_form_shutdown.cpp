// TMainForm's message map, its close paths and the shutdown sequence: closing the window only
// hides it to the tray unless an exit flag is set; the exit paths set one and close it.
#include "mainwindow/form/main_form.h"

#include "clipstore/clip_store.h"
#include "spell/orto_spell.h"

namespace mainwindow {
namespace {

// The private close and quit requests other programs (and the program's own helpers) send.
constexpr std::uint64_t kQuitWParam = 98;
constexpr std::int64_t kQuitLParam = 99;
constexpr std::uint64_t kFocusSearchWParam = 445;

}  // namespace

void TMainForm::Dispatch(classlib::TMessage& message) {
  switch (message.Msg) {
    case classlib::WM_CLOSE: WMClose(message); break;
    case classlib::WM_QUERYENDSESSION: WMQueryEndSession(message); break;
    case classlib::WM_ENDSESSION: WMEndSession(message); break;
    case classlib::WM_USER: WMUser(message); break;
    default:
      if (IsShellHookMessage(message.Msg)) {
        DispatchShellHook(message);
      } else {
        TForm::Dispatch(message);
      }
      break;
  }
}

void TMainForm::WMClose(classlib::TMessage& message) {
  if (message.WParam == kQuitWParam) {
    if (message.LParam == kQuitLParam) {
      WantsQuit = true;
      Close();
    }
    return;  // 98 with any other lParam is not a request at all
  }
  TForm::Dispatch(message);  // an ordinary close request: hides to the tray
}

void TMainForm::WMUser(classlib::TMessage& message) {
  if (message.WParam == kQuitWParam && message.LParam == kQuitLParam) {
    // A quit the program asked for itself waits until the modal shows it closed have returned:
    // their callers still run below the nested loop and must not find the database gone.
    if (quit_requested_ && platform_.ModalShowRunning()) {
      PostMessage(classlib::WM_USER, kQuitWParam, kQuitLParam);
      return;
    }
    // The spelling dialog waits in a loop of its own, not as a modal show: its check ends as
    // Cancel, and the quit waits until the spelling command below the wait has returned.
    if (quit_requested_ && InModalSpellCheck) {
      if (OrtoSpell && OrtoSpell->CheckRunning()) OrtoSpell->Cancel();
      PostMessage(classlib::WM_USER, kQuitWParam, kQuitLParam);
      return;
    }
    WantsQuit = true;
    Close();
  } else if (message.WParam == kFocusSearchWParam) {
    DoSetFocusToSearchField();
  }
}

void TMainForm::WMQueryEndSession(classlib::TMessage& message) {
  WantsQuit = true;
  SessionEnding = true;
  message.Result = 1;
}

void TMainForm::WMEndSession(classlib::TMessage&) {
  WantsQuit = true;
  SessionEnding = true;
}

void TMainForm::FormCloseQuery(bool& can_close) {
  can_close = WantsQuit || SessionEnding;
  if (!can_close) HideOrMinimize();
}

void TMainForm::FormClose(classlib::TCloseAction&) { shutdown(); }

void TMainForm::RequestQuit(const std::string& reason) {
  if (quit_requested_) return;
  quit_requested_ = true;
  Trace("TMainForm::RequestQuit " + reason);
  // A box or dialog up now (a failed backup's box, a question) must not hold the end off: it
  // closes as cancelled, and any later one answers so unseen.
  platform_.EndModalShows();
  PostMessage(classlib::WM_USER, kQuitWParam, kQuitLParam);
}

void TMainForm::EndWithoutDisplay() {
  if (display_lost_) return;
  display_lost_ = true;
  Trace("TMainForm::EndWithoutDisplay");
  WantsQuit = true;
  SessionEnding = true;
  WriteLogLine("The connection to the X display was lost: the settings are saved and the "
               "program ends.");
  SaveAllSettings();
  DatabaseShutdown();
  EndLogUpdate();
  // The process ends without unwinding: the log's end banner is written now.
  OperationsLog.Shutdown();
}

void TMainForm::ExitItemClick() {
  WantsQuit = true;
  Close();
}

void TMainForm::shutdown() {
  Trace("TMainForm::shutdown");
  SetShellHookActive(false);
  ToastPopUpInfo.ClosePopUps();
  // The interrogator goes inert before the blobs it shows are torn down.
  ClipboardBlobForm->ClearBlobDisplay();
  if (ClipboardBlobForm->Visible()) ClipboardBlobForm->Close();
  zqClipboardMonitor->SetEnabled(false);
  SaveAllSettings();
  UnregisterHotkeys();
  DatabaseShutdown();
  EndLogUpdate();
}

void TMainForm::FlushTableClipsBuffers() {
  if (WantsQuit || !clip_store_) return;
  clip_store_->FlushClipTable();
}

}  // namespace mainwindow
