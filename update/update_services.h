// What the update check reaches outside itself: the network, the modal dialog's driver and the
// desktop's browser. The caller owns them; message boxes go through desktop::ShowMessageBox.
#pragma once

#include <functional>
#include <string>

#include "update/downloader.h"
#include "update/update_result_dialog.h"

namespace update {

struct TUpdateServices {
  TDownloader& downloader;
  TUpdateDialogDriver& dialogs;
  // Opens the program's web page; the desktop's opener when not given.
  std::function<bool(const std::string&)> open_address;
};

}  // namespace update
