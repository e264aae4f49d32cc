// TMainForm's statistics page of the options dialog: the folders, the table files' sizes and
// the capture counters, totals and this run, rebuilt when the dialog shows and a second after
// each counted event while it stays open.
#include "mainwindow/form/main_form.h"

#include "mainwindow/settings/options_form.h"
#include "platform/classlib/ini_value.h"
#include "util/kv_byte_size.h"
#include "util/kv_file_ops.h"
#include "util/path_delimiter.h"

namespace mainwindow {
namespace {

constexpr char kNewLine[] = "\r\n";

// A count and its size, two blanks apart: "12  (3.50kb)".
std::string CountAndSize(std::uint32_t count, std::uint32_t bytes) {
  return std::to_string(count) + " " + Kvb_FormatByteSize(bytes, true);
}

}  // namespace

void TMainForm::UpdateStatisticsText() {
  const std::string n = kNewLine;
  std::string text;
  text += "Information: " + n;
  text += "   Database Directory: " + ConfigDir + "Database" + util::kPathDelimiter + n;
  text += "   Temp Directory: " + DatabaseTempDir + " (" +
          std::to_string(options_->ComboBoxWhereTempFiles.ItemIndex()) + ")" + n;
  text += n + "DB File Sizes:" + n;
  text += "   Main database file: " + DatabaseFileSizeText("ClipTable.dat") + n;
  text += "   Blob data file: " + DatabaseFileSizeText("ClipTable.blb") + n;
  text += n + "Totals:" + n;
  text += "   Clips added to database: " + CountAndSize(ClipsAddedTotal, ClipsAddedBytesTotal) + n;
  text += "   Images stored: " + CountAndSize(ImagesStoredTotal, ImagesStoredBytesTotal) + n;
  text += "   Items pasted: " + std::to_string(PasteCountTotal) + n;
  text += "   ClipEvents triggered: " + std::to_string(ClipEventsTriggeredTotal) + n;
  text += n + "This Run" + n;
  text += "   Clips added to database: " + CountAndSize(ClipsAddedCount, ClipsAddedBytes) + n;
  text += "   Images stored: " + CountAndSize(ImagesStoredCount, ImagesStoredBytes) + n;
  text += "   Items pasted: " + std::to_string(PasteCount) + n;
  text += n + "This run, total detected clipboard events: " + n;
  text += "   ClipEvents triggered: " + std::to_string(ClipEventsTriggeredCount) + n;
  text += "   ClipEvents processed: " + std::to_string(ClipEventsProcessedCount) + n;
  text += "   ClipEvents duplicate: " + std::to_string(ClipEventsDuplicateCount) + n;
  text += "   ClipEvents ignore: " + std::to_string(ClipEventsIgnoreCount) + n;
  text += "   ClipEvents too big: " + std::to_string(ClipEventsTooBigCount) + n;
  text += "   ClipEvents exception: " + std::to_string(ClipEventsExceptionCount) + n;
  text += "   DB retryable errors: " + std::to_string(DbErrorGiveUpCount) + " (" +
          std::to_string(DbErrorRetryCount) + ")" + n;
  options_->MemoStats.SetLines(classlib::SplitLines(text));
}

void TMainForm::TriggerStatsUpdate() {
  // Only an open dialog shows the counters.
  if (!OptionsDialogVisible()) return;
  TimerStatsUpdate.SetEnabled(false);
  TimerStatsUpdate.SetEnabled(true);
}

void TMainForm::TimerStatsUpdateTimer() {
  TimerStatsUpdate.SetEnabled(false);
  if (Initialised && !WantsQuit) UpdateStatisticsText();
}

}  // namespace mainwindow
