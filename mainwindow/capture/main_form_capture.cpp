// TMainForm's capture of one clipboard change: a burst of change notices settles on a one-shot
// timer, then the guards run in order, the source window is recorded, every format is read
// into the capture blob, the format and application rules and the duplicate tests decide, the
// size limits apply and the rest becomes one clip row. Also the suppression of the program's
// own clipboard writes and the capture counters.
#include "mainwindow/form/main_form.h"

#include <cstdint>
#include <string>

#include "capture/clip_format_chunk.h"
#include "capture/clip_row_texts.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/exception.h"
#include "platform/os/clock.h"

namespace mainwindow {
namespace {

constexpr std::uint32_t kDuplicateSoundSpacingMs = 500;

// Limits are in thousands of bytes; the comparison is the unsigned one of 32-bit sizes.
bool AboveLimit(std::int32_t length, std::int64_t limit_kb) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(length)) >
         static_cast<std::uint64_t>(limit_kb) * 1000;
}

}  // namespace

TMainForm::CaptureCounts TMainForm::CaptureCounters() const {
  return {ClipEventsTriggeredCount, ClipEventsTriggeredTotal, ClipEventsDuplicateCount,
          ClipEventsIgnoreCount,    ClipEventsTooBigCount,    ClipEventsExceptionCount,
          ClipEventsProcessedCount, ClipsAddedCount,          ImagesStoredCount,
          ImagesStoredBytes};
}

void TMainForm::zqClipboardMonitorChange(const desktop::ClipboardChange& change) {
  if (SessionEnding || WantsQuit) return;
  ScheduleDelayedClipboardEvent(change);
}

void TMainForm::ScheduleDelayedClipboardEvent(const desktop::ClipboardChange& change) {
  if (CaptureJoin.TakeNotice(change, os::TickCountMs())) {
    TimerDelayedClipboardEvent.SetEnabled(false);
    TimerDelayedClipboardEvent.SetInterval(GetClipEventDelay());
    TimerDelayedClipboardEvent.SetEnabled(true);
    ++ClipEventsTriggeredCount;
    ++ClipEventsTriggeredTotal;
  } else {
    ++ClipEventsIgnoreCount;
  }
  TriggerStatsUpdate();
}

void TMainForm::TimerDelayedClipboardEventTimer() { HandleDelayedClipboardEvent(); }

void TMainForm::HandleDelayedClipboardEvent() {
  TimerDelayedClipboardEvent.SetEnabled(false);
  if (!WantsQuit && !SessionEnding) HandleClipboardEvent(false);
}

void TMainForm::HandleClipboardEvent(bool forced) {
  if (!MonitoringOn && !forced) return;
  if (IgnoreCapture) {
    ++ClipEventsIgnoreCount;
    TriggerStatsUpdate();
    return;
  }
  if (!Initialised || CaptureBusy) return;
  // The program's own copy command still captures what it copied.
  if (CaptureJoin.HoldsWhatWasThereBefore() && !forced) return;
  CaptureBusy = true;
  if (!TrackActiveWindow(true)) {
    // The program's own window is in front. What the program copied itself is passed over;
    // a copy from a window the desktop does not show (a Wayland program's beside it on
    // XWayland) is kept, with no known source.
    if (InModalSpellCheck || platform_.ClipboardAccess().HeldByThisProgram()) {
      CaptureBusy = false;
      return;
    }
    ForgetSourceWindow();
  }
  HandleSpecialReestablishApps(true);
  Trace("TMainForm::HandleClipboardEvent capture");
  try {
    CaptureBlob.storeClipboardContents(false);
    if (options_->CheckBoxGrabBrowserURLAsNote2.Checked()) {
      const std::string url = CaptureBlob.getHtmlSourceUrl();
      if (!url.empty()) SourceWindow.ActiveBrowserUrl = url;
    }
    CaptureBlob.setCurrentAppName(SourceWindow.ActiveAppFileName);
    CaptureBlob.processAdvancedRules();
    CaptureBlob.eraseUnsavedChunks();
    const std::uint32_t hash = CaptureBlob.getHash();
    bool ignore = false;
    // Failed reads and empty texts alone are no clip: an owner that died half-way through a
    // transfer, or a selection taken over by a client that serves nothing.
    if (CaptureBlob.countChunksToSave() == 0 || !CaptureBlob.hasCapturedContent()) {
      ignore = true;
    } else if (IsExcludedByApplicationRules()) {
      ignore = true;
    } else if (hash == LastCaptureHash) {
      ignore = true;
      ++ClipEventsDuplicateCount;
      TriggerStatsUpdate();
      if (os::TickCountMs() - LastClipEventClock > kDuplicateSoundSpacingMs) PlayDuplicateSound();
    }
    if (!ignore && DoHandleDupeCheck(hash)) {
      ignore = true;
      ++ClipEventsDuplicateCount;
      PlayDuplicateSound();
    }
    LastCaptureHash = hash;
    LastClipEventClock = os::TickCountMs();
    if (ignore) {
      ++ClipEventsIgnoreCount;
      TriggerStatsUpdate();
    } else {
      doSaveClipBlob(CaptureBlob);
    }
  } catch (const classlib::Exception& error) {
    ++ClipEventsExceptionCount;
    TriggerStatsUpdate();
    ShowStatusMessageError("Error EX3n: " + std::string(error.what()), false, false, false);
  } catch (const std::exception&) {
    ++ClipEventsExceptionCount;
    TriggerStatsUpdate();
  }
  CaptureBusy = false;
  CaptureBlob.clear();
  RefreshBlobFormFromClipboard();
  TrimWorkingSetIfHidden();
}

void TMainForm::doSaveClipBlob(capture::KvClipBlob& blob) {
  std::string text;
  bool limited = false;
  bool text_too_big = false;
  if (const capture::KvClipFormatChunk* found = blob.getTextChunk()) {
    auto& chunk = blob.getChunkAt(static_cast<std::size_t>(blob.findChunkIndex(found->getFormatId())));
    const std::int64_t limit_kb = options_->acNumberEditCapsizePlaintextKb2.Value();
    if (options_->CheckBoxCapturePlaintextApplyLimit.Checked() && AboveLimit(chunk.getLength(), limit_kb)) {
      chunk.setSaveFlag(false);
      ++ClipEventsTooBigCount;
      limited = text_too_big = true;
      // The drop makes no sound without audio: the log tells why the copy is missing.
      WriteLogLine("A copied text of " + std::to_string(static_cast<std::uint32_t>(chunk.getLength())) +
                   " bytes was not stored: the limit for a plain text is " + std::to_string(limit_kb * 1000) +
                   " bytes (View > Options > Capture Rules / Limits).");
    } else {
      const std::string& data = chunk.getData();
      text = capture::ClipTextOfCapture(data.substr(0, data.find('\0')), blob);
      // The row keeps the text in its ClipText field.
      chunk.markExternal();
    }
  }
  if (text_too_big) {
    // A plain text over its limit drops the whole capture; the picture is not even
    // extracted, so no file is left that no row names.
    if (options_->CheckBoxPlaySound.Checked()) PlayUtilitySound();
    TriggerStatsUpdate();
    return;
  }
  std::int32_t data_size = 0;
  std::int32_t clip_format_num = 2;
  std::string title;
  std::int32_t file_count = 0;
  std::string file_list;
  extractImageFromBlobAndSaveToExternalFile(blob, data_size, clip_format_num, title, file_count,
                                            file_list);
  if (options_->acCheckGroupBoxOtherDataLimits.Checked()) {
    const std::int64_t limit_kb = options_->acNumberEditOtherMaxKb.Value();
    for (std::size_t i = 0; i < blob.getChunkCount(); ++i) {
      capture::KvClipFormatChunk& chunk = blob.getChunkAt(i);
      if (AboveLimit(chunk.getLength(), limit_kb)) {
        chunk.setSaveFlag(false);
        ++ClipEventsTooBigCount;
        limited = true;
      }
    }
  }
  if (blob.hasChunksToSave()) {
    // What the limits dropped leaves the blob, so its summary and format tags name only what
    // the row stores.
    blob.eraseUnsavedChunks();
    AddClipAdvanced(text, false, 0, data_size, clip_format_num, title, file_count, file_list,
                    &blob);
    if (options_->CheckBoxPlaySound.Checked()) PlayCaptureSound();
    return;
  }
  if (options_->CheckBoxPlaySound.Checked()) PlayUtilitySound();
  if (limited) TriggerStatsUpdate();
}

void TMainForm::RememberClipboardHash() {
  CaptureBlob.storeClipboardContents(false);
  CaptureBlob.eraseUnsavedChunks();
  LastCaptureHash = CaptureBlob.getHash();
  ++ClipEventsIgnoreCount;
  TriggerStatsUpdate();
  CaptureBlob.clear();
}

void TMainForm::BeginIgnoreCapture() {
  IgnoreCapture = true;
  TimerIgnoreCapture.SetEnabled(false);
}

void TMainForm::EndIgnoreCaptureDelayed() {
  TimerIgnoreCapture.SetEnabled(false);
  IgnoreCapture = true;
  TimerIgnoreCapture.SetEnabled(true);
}

void TMainForm::EndIgnoreCapture() {
  IgnoreCapture = false;
  TimerIgnoreCapture.SetEnabled(false);
}

void TMainForm::TimerIgnoreCaptureTimer() {
  if (Initialised && !WantsQuit) EndIgnoreCapture();
}

}  // namespace mainwindow
