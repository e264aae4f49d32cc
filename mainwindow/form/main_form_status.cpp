// TMainForm's reports: the status line, error reports with their box, beep and counter, the
// information display the user chose, the operations log, and the database error gate.
#include "mainwindow/form/main_form.h"

#include "mainwindow/lifecycle/program_version.h"
#include "mainwindow/settings/options_form.h"
#include "platform/desktop/message_box.h"
#include "platform/os/clock.h"

namespace mainwindow {
namespace {

// Red sits in the lowest byte of a TColor.
constexpr TColor clRed = 0x0000FF;
constexpr std::int32_t kLogSizeLimitBytes = 2000000;
constexpr std::int8_t kLogTruncationMode = 3;
// Errors less than this many milliseconds apart count as one burst; the limit below is the first
// count in a burst that is no longer retried.
constexpr std::uint32_t kDbErrorBurstGapMs = 2000;
constexpr std::uint32_t kDbErrorBurstLimit = 500;

constexpr char kRepairHint[] =
    "\r\n\r\nIf problem persists, try repairing database; see Options dialog, Backup/Maintenance "
    "tab.";
constexpr char kFatalText[] =
    "\r\n\r\nSorry, but this error is fatal and renders the database inaccessible for the rest "
    "of the current session.\r\n\r\nIf problem persists, try repairing database; see Options "
    "dialog, Backup/Maintenance tab.\r\n\r\nPlease exit and restart..";

// The values are item positions in the options dialog's InfoDisplayRadioGroup, so the two must
// keep the same order.
enum InfoDisplay { kTrayBalloon = 0, kMessageBox = 1, kAlertBox = 2 };

}  // namespace

void TMainForm::SetStatusPanelTextColor(std::size_t panel, const std::string& text, TColor color) {
  StatusBar.SetPanelTextAndColor(panel, text, color);
}

void TMainForm::SetStatusPanelText(std::size_t panel, const std::string& text) {
  StatusBar.SetPanelText(panel, text);
}

void TMainForm::ShowStatusMessage(const std::string& text) {
  // Names the normal colour so that the red of an earlier error does not stay on the new text.
  SetStatusPanelTextColor(0, text, clWindowText);
}

void TMainForm::ApplicationException(const std::exception& error) {
  // Logged before the box opens, so the error is on record while the box waits. This path does not
  // raise ErrorBoxCount.
  WriteLogLine(std::string("Error: ") + error.what());
  desktop::ShowMessageBox(error.what(), kApplicationTitle, desktop::MessageBoxButtons::kOk,
                          desktop::MessageBoxIcon::kError);
}

// The status line and the log get the text whatever the flags say. A fatal error shows its box
// even with showBox false or quiet true, and without a beep. For other errors showBox asks for
// beep and box, and quiet drops the box but keeps the beep.
void TMainForm::ShowStatusMessageError(std::string text, bool showBox, bool fatal, bool quiet) {
  SetStatusPanelTextColor(0, text, clRed);
  WriteLogLine(text);
  if (showBox && !fatal) {
    platform_.Beep();
    if (!quiet) {
      desktop::ShowMessageBox(text + kRepairHint, "Error..", desktop::MessageBoxButtons::kOk,
                              desktop::MessageBoxIcon::kError);
    }
    // Quiet errors count too, so ErrorBoxCount can exceed the number of boxes shown.
    ++ErrorBoxCount;
  }
  if (fatal) {
    desktop::ShowMessageBox(text + kFatalText, "Error..", desktop::MessageBoxButtons::kOk,
                            desktop::MessageBoxIcon::kError);
    ++ErrorBoxCount;
  }
}

// Same steps as ShowStatusMessageError with showBox alone set, but the box text goes without the
// repair hint.
void TMainForm::ShowStatusMessageErrorNoRepair(const std::string& text) {
  SetStatusPanelTextColor(0, text, clRed);
  WriteLogLine(text);
  platform_.Beep();
  desktop::ShowMessageBox(text, "Error..", desktop::MessageBoxButtons::kOk,
                          desktop::MessageBoxIcon::kError);
  ++ErrorBoxCount;
}

void TMainForm::WriteLogLine(const std::string& text) {
  OperationsLog.WriteLine(text, /*flush=*/true, /*date_prefix=*/true);
}

void TMainForm::ShowInformationMessage(const std::string& caption, const std::string& text, int) {
  // Without an options dialog the choice is 0, the tray balloon. The default case also takes an
  // index of -1, when no button is selected.
  const int choice = options_ != nullptr ? options_->InfoDisplayRadioGroup.ItemIndex() : 0;
  switch (choice) {
    case kMessageBox:
      desktop::ShowMessageBox(text, caption, desktop::MessageBoxButtons::kOk,
                              desktop::MessageBoxIcon::kInformation);
      break;
    case kAlertBox:
      ToastPopUpInfo.Title = "QVN: " + caption;
      ToastPopUpInfo.Text = text;
      ToastPopUpInfo.ShowPopUp();
      break;
    default:
      ShowTrayBalloon(caption, text);
      break;
  }
}

void TMainForm::ShowNotImplementedMessage() {
  desktop::ShowMessageBox(
      "Sorry.. This feature is not yet implemented in the beta version.\r\n\r\nYou are welcome "
      "to discuss it on our web forum (Help menu, Visit the Forum).",
      "Beta Release Information", desktop::MessageBoxButtons::kOk,
      desktop::MessageBoxIcon::kInformation);
}

void TMainForm::ReplaceControlCharsWithDots(std::string& text) {
  for (char& c : text) {
    // Replaces codes 0 to 13 one for one, so "a\r\nb" becomes "a..b" and the length stays the
    // same. Without the cast, bytes from 0x80 up would be negative where char is signed and would
    // turn into dots as well.
    if (static_cast<unsigned char>(c) <= 13) c = '.';
  }
}

void TMainForm::AppProcessMessages(const std::string&) { Loop().ProcessMessages(); }

// Gives for example "Group:  Letters  |  12 rows", or the clip's title and a selected count once
// rows are selected. It writes to panel 0, so it replaces an error message shown there.
void TMainForm::UpdateStatusBar() {
  const std::int64_t rows = tvClips.RowCount();
  const std::int64_t selected = tvClips.SelectedRowCount();
  std::string text = selected > 0 ? "ClipTitle:  " + CurrentClipCaption
                                  : "Group:  " + CurrentGroupTitle;
  if (rows > 0) {
    text += "  |  " + std::to_string(rows) + " rows";
    if (selected > 0) text += "  |  " + std::to_string(selected) + " selected";
  }
  ShowStatusMessage(text);
}

void TMainForm::CreateOperationsLog() {
  // Before the file opens, so the log page shows the whole file; the dialog tells the window
  // when it goes (Notification).
  if (options_ != nullptr) OperationsLog.SetEchoControl(&options_->RichEditLogEcho);
  OperationsLog.SetSizeLimit(kLogSizeLimitBytes);
  OperationsLog.SetTruncationMode(kLogTruncationMode);
  // ConfigDir is joined without a separator, so it must already end in one.
  const std::string log_path = ConfigDir + "OperationsLog.txt";
  if (!OperationsLog.Open(log_path, /*append=*/true)) {
    ShowStatusMessageError("ATTN: ERROR CREATING LOG FILE " + log_path, true, true, false);
  }
  OperationsLog.WriteStartBanner(std::string(kApplicationTitle) + " v." + kProgramVersion);
  // These failures were gathered before the log was open, so they get their lines now.
  for (const std::string& failure : FailedConfigCopies) {
    OperationsLog.WriteLine(failure, /*flush=*/true, /*date_prefix=*/true);
  }
}

void TMainForm::EndLogUpdate() { OperationsLog.EndEcho(); }

// Counts errors in bursts and ignores the message. In one burst the first 499 calls return true
// and the 500th and later ones false, until a pause of 2000 ms starts a new count.
bool TMainForm::ShouldRetryDbError(const std::string&) {
  const std::uint32_t now = os::TickCountMs();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 it
  // is 512.
  if (now - LastDbErrorTick >= kDbErrorBurstGapMs) {
    DbErrorBurstCount = 1;
  } else {
    ++DbErrorBurstCount;
  }
  // Updated at every error, so the gap is measured from the last one and not from the start of the
  // burst: errors one second apart stay a single burst however long they go on.
  LastDbErrorTick = now;
  if (DbErrorBurstCount < kDbErrorBurstLimit) {
    ++DbErrorRetryCount;
    return true;
  }
  ++DbErrorGiveUpCount;
  return false;
}

// A retry is silent, without status text or log line. Only when the burst limit is reached is the
// error reported, and the caller's give_up_action then becomes the answer.
void TMainForm::HandleDbError(const std::string& code, const std::string& error_message,
                              TDbErrorAction give_up_action, TDbErrorAction& action) {
  if (ShouldRetryDbError(error_message)) {
    action = TDbErrorAction::kRetry;
    return;
  }
  ShowStatusMessageError("Error " + code + ": " + error_message, true, false, false);
  action = give_up_action;
}

}  // namespace mainwindow
