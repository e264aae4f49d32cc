// TMainForm's clip format views: the blob information, rich text, HTML source, HTML preview
// and Unicode sheets of the clip panel, each filled from the current clip's blob when shown
// (a clip without the format empties its sheet and beeps), the current-clip blob kept for
// the interrogator, and the preview's guard against navigation.
#include "mainwindow/form/main_form.h"

#include "platform/desktop/message_box.h"

namespace mainwindow {

// Fills the clip panel's sheets from a blob the caller lends. Each loader first has
// RestoreCurrentClipBlob refill that blob by currentClipIndex, which is refused while the program
// quits, the session ends or no store exists. Only after a successful restore is the blob asked
// for its format, so every fallback covers both a failed restore and an absent format. The refresh
// method uses the same path for CurrentClipBlob, driven by ClipBlobNeedsLoad.
bool TMainForm::RestoreCurrentClipBlob(capture::KvClipBlob& blob) {
  if (WantsQuit || SessionEnding || Store() == nullptr) return false;
  const bool restored = restoreClipBlobFromCurrentTableClip(&blob, nullptr, currentClipIndex);
  ClipBlobNeedsLoad = false;
  return restored;
}

void TMainForm::RefreshCurrentClipBlobIfStale() {
  if (WantsQuit || SessionEnding) return;
  // Index 0 or below means there is no clip to load, and a clear flag means no reload is due, so
  // repeated calls cost nothing.
  if (currentClipIndex > 0 && ClipBlobNeedsLoad) {
    RestoreCurrentClipBlob(CurrentClipBlob);
    ClipBlobNeedsLoad = false;
  }
}

void TMainForm::FillBlobInfoPanel(capture::KvClipBlob& blob) {
  classlib::TRichEdit& memo = ClipPanel.MemoClipboardBlobInfo;
  std::string text = CurrentClipBlobInfo;
  // The stored description is shown before the blob is restored. It stays as it is if the restore
  // fails, and an empty one skips both the restore and the beep.
  memo.SetText(text);
  if (!text.empty()) {
    if (RestoreCurrentClipBlob(blob)) {
      text += "\r\n\r\n" + blob.getReport(true);
    } else {
      platform_.Beep();
    }
  }
  memo.SetText(text);
}

void TMainForm::LoadClipViewRtfTab(capture::KvClipBlob& blob) {
  classlib::TRichView& view = ClipPanel.RichViewClip;
  if (RestoreCurrentClipBlob(blob) && blob.hasRichText()) {
    view.Clear();
    view.LoadRtf(blob.getRichText());
    view.Format();
  } else {
    view.Clear();
    platform_.Beep();
  }
}

void TMainForm::LoadClipViewHtmlSourceTab(capture::KvClipBlob& blob) {
  if (RestoreCurrentClipBlob(blob) && blob.hasHtml()) {
    ClipPanel.RichEditHtmlSource.SetText(blob.getHtmlText());
  } else {
    ClipPanel.RichEditHtmlSource.SetText("");
    platform_.Beep();
  }
}

void TMainForm::LoadClipViewHtmlPreviewTab(capture::KvClipBlob& blob) {
  classlib::THtmlPreview& preview = ClipPanel.EmbeddedWBHtmlPreview;
  // Set before either load below, so the permission is in place when the content arrives. Images
  // wanted while offline gives true && !true, hence false.
  preview.AllowRemoteLoad = EmbeddedWBHtmlPreview.DownloadImages && !EmbeddedWBHtmlPreview.Offline;
  if (RestoreCurrentClipBlob(blob) && blob.hasHtml()) {
    preview.LoadFromStrings(blob.getHtmlText());
  } else {
    platform_.Beep();
    preview.LoadFromStrings("");
  }
}

void TMainForm::LoadClipViewUnicodeTab(capture::KvClipBlob& blob) {
  classlib::TRichEdit& edit = ClipPanel.RichEditUnicode;
  if (RestoreCurrentClipBlob(blob) && blob.hasUnicodeText()) {
    // The blob holds this text as little-endian UTF-16 bytes, which are converted before the
    // control takes them.
    edit.SetUnicodeText(classlib::Utf16FromLittleEndian(blob.getUnicodeText()));
  } else {
    edit.Clear();
    platform_.Beep();
  }
}

void TMainForm::PageControlClipViewChange() {
  FixupClipViewActiveTab();
  ClipPanel.Changed();
}

void TMainForm::EmbeddedWBHtmlPreviewBeforeNavigate2(const std::string& url, bool& cancel) {
  // The blank page passes with cancel untouched; any other address is cancelled before the box
  // opens.
  if (url == "about:blank") return;
  cancel = true;
  desktop::ShowMessageBox(
      "ATTENTION:\r\nBrowsing urls in HTML clip previews is disabled for security reasons. URL "
      "requested:\r\n" + url,
      "", desktop::MessageBoxButtons::kOk);
}

}  // namespace mainwindow
