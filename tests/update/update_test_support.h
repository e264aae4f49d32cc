// Fakes for the update tests: a message-box presenter and a dialog driver that record what the
// check shows, and the services wired to the real downloader with short time-outs.
#pragma once

#include <string>
#include <vector>

#include "platform/desktop/message_box.h"
#include "update/curl_downloader.h"
#include "update/update_result_dialog.h"
#include "update/update_services.h"

namespace update_testing {

struct TShownBox {
  std::string text;
  std::string caption;
};

class TRecordingPresenter final : public desktop::MessageBoxPresenter {
 public:
  void Show(const std::string& text, const std::string& caption,
            desktop::MessageBoxButtons) override {
    boxes.push_back({text, caption});
  }
  std::vector<TShownBox> boxes;
};

// What a dialog showed when it was run.
struct TShownDialog {
  std::string caption;
  std::string message;
  std::string whats_new;
  std::string label;
  bool web_page_button_visible = false;
  int focused_control = 0;
  int result = 0;
};

// Sends its scripted commands to each dialog in turn (Done when none are left).
class TScriptedDialogDriver final : public update::TUpdateDialogDriver {
 public:
  void RunModal(update::TUpdateResultDialog& dialog) override {
    using Dialog = update::TUpdateResultDialog;
    TShownDialog shown;
    shown.caption = dialog.Caption();
    shown.message = dialog.Control(Dialog::kMessageEdit).text;
    shown.whats_new = dialog.Control(Dialog::kWhatsNewEdit).text;
    shown.label = dialog.Control(Dialog::kWhatsNewLabel).text;
    shown.web_page_button_visible = dialog.Control(Dialog::kWebPageButton).visible;
    shown.focused_control = dialog.FocusedControl();
    for (const int command : commands) {
      if (dialog.HasEnded()) break;
      handled.push_back(dialog.Command(command));
    }
    if (!dialog.HasEnded()) dialog.Command(Dialog::kDoneButton);
    shown.result = dialog.Result();
    dialogs.push_back(shown);
  }
  std::vector<int> commands;
  std::vector<bool> handled;
  std::vector<TShownDialog> dialogs;
};

// Every check in the tests waits at most this long for a silent server; loopback answers come
// well within it even on a loaded machine.
inline constexpr update::TDownloadTimeouts kTestTimeouts{5000, 2500};
// For transfers of a megabyte.
inline constexpr update::TDownloadTimeouts kLargeTransferTimeouts{5000, 30000};

// The services over the real downloader; opened addresses are recorded, never opened.
struct TTestServices {
  update::TCurlDownloader downloader{kTestTimeouts};
  TScriptedDialogDriver dialogs;
  std::vector<std::string> opened;
  update::TUpdateServices services{downloader, dialogs, [this](const std::string& address) {
                                     opened.push_back(address);
                                     return true;
                                   }};
};

}  // namespace update_testing
