// TMainForm and what reaches it from outside its own window: a later start of the program on
// the same configuration folder asking it to show itself, the desktop session saving or
// ending, and putting the window away where the user can find it again.
#include "mainwindow/form/main_form.h"

#include <system_error>

namespace mainwindow {

void TMainForm::ListenForLaterStarts(const std::string& folder, const std::string& key) {
  try {
    doorbell_.emplace(folder, key);
  } catch (const std::system_error&) {
    return;  // a later start then ends without showing this one
  }
  Loop().WatchDescriptor(doorbell_->ReadFd(), [this] {
    if (doorbell_->TakeRings()) ShowFromOutside();
  });
}

void TMainForm::ShowFromOutside() {
  Trace("TMainForm::ShowFromOutside");
  if (WantsQuit || quit_requested_) return;
  RestoreFromTray();
}

void TMainForm::HideOrMinimize() {
  if (platform_.HasTray()) {
    MinimizeToTray();
    return;
  }
  if (OptionsDialogVisible()) return;
  Trace("TMainForm::MinimizeWindow");
  Placement.WindowState = classlib::wsMinimized;
  Show();
}

void TMainForm::OnSessionEvent(desktop::Platform::SessionEvent event) {
  switch (event) {
    case desktop::Platform::SessionEvent::kSaveRequested:
      if (Initialised && !WantsQuit) SaveAllSettings();
      break;
    case desktop::Platform::SessionEvent::kEnding:
      RequestQuit("the desktop session ends");
      break;
    case desktop::Platform::SessionEvent::kDisplayLost:
      EndWithoutDisplay();
      break;
  }
}

}  // namespace mainwindow
