// TMainForm's update check: the menu command and the start-up check hand the switches to the
// update check, which reads the descriptor in the program folder; the window records when the
// check ran and which way it went.
#include "mainwindow/form/main_form.h"
#include "mainwindow/lifecycle/update_result_form.h"
#include "update/check_for_updates.h"
#include "update/curl_downloader.h"

namespace mainwindow {

bool TMainForm::CheckForUpdates(const std::string& switches) {
  LastUpdateCheckStarted = GetCurrentDateTime();
  update::TCurlDownloader downloader;
  TUpdateDialogFormDriver dialogs(Views(), Loop());
  const update::TUpdateServices services{downloader, dialogs, {}};
  if (KV_CheckForUpdates(services, "Quillvane", AppDir, "", switches, "a", false) != 0) {
    LastUpdateHandOver = GetCurrentDateTime();
    LastUpdateCheckWasBuiltIn = false;
    return true;
  }
  LastUpdateCheckWasBuiltIn = true;
  return false;
}

}  // namespace mainwindow
