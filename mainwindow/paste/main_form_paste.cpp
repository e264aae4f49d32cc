// TMainForm's paste of a stored clip: the clip row fetched into the paste blob, put on the
// clipboard whole, from its image file or as (template) text, then pasted into the window the
// user came from and, when the options say so, moved to the top. One paste at a time.
#include <stdexcept>

#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/paste/key_script_source.h"
#include "util/flag_scope.h"
#include "mainwindow/settings/options_form.h"
#include "util/file_list_entry.h"
#include "util/kv_existence.h"

namespace mainwindow {

namespace {

// The ClipFormatNum of a clip whose picture can be loaded from the file named in its FileList.
constexpr std::int32_t kImageClipFormat = 1;

}  // namespace

std::string TMainForm::SplitFileListEntry(const std::string& text, std::string* caption) {
  return util::SplitFileListEntry(text, caption);
}

// With no current clip this returns silently, whereas PasteClipByIndex beeps for -1. With
// pasteIntoWindow false the clip only goes to the clipboard.
void TMainForm::PasteCurrentClip(bool plainText, bool pasteIntoWindow) {
  PostTableClips();
  if (currentClipIndex == -1) return;
  PasteClipByIndex(currentClipIndex, plainText, false, false, "", pasteIntoWindow);
}

bool TMainForm::PasteClipByIndexAsPlaintext(std::int32_t index, bool forceKeys) {
  return PasteClipByIndex(index, true, forceKeys, false, "", true);
}

void TMainForm::CopyClipboardItemClick() { PasteCurrentClip(false, false); }
void TMainForm::CopyActiveWindowItemClick() { PasteCurrentClip(false, true); }
void TMainForm::ItemCopyPlaintextToClipboardClick() { PasteCurrentClip(true, false); }
void TMainForm::tvClipsDblClick() {
  // The option's items: "Nothing", "Copy Clip to Clipboard", "Copy Clip to Active Window".
  const int action = options_->ComboBoxDoubleClickGridCellAction.ItemIndex();
  // Item 0, "Nothing", ends here, as does any index other than the two copy actions.
  if (action != 1 && action != 2) return;
  // The click before the double-click chose the row; its clip must be the current one now.
  RunPendingClipFocusChange();
  PasteCurrentClip(false, /*pasteIntoWindow=*/action == 2);
}

// Fetches the row, puts it on the clipboard in the richest form allowed, then optionally pastes it
// into LastActiveWindow and updates its date. Stored formats are tried first; text, with or
// without a template, is the fallback. False means that nothing was tried: a paste was running,
// the index was -1 or the row was not found.
bool TMainForm::PasteClipByIndex(std::int32_t index, bool plainText, bool forceKeys,
                                 bool useQuickTemplate, const std::string& templateName,
                                 bool pasteIntoWindow) {
  if (PasteRunning) {
    // A command that arrived while the running paste pumped messages.
    Trace("TMainForm::PasteClipByIndex refused: a paste is running");
    platform_.Beep();
    return false;
  }
  // Taken before anything that may pump messages. StackPopAndPaste and ClipboardHolderGone test
  // the same flag, since all of them share PasteBlob and the clipboard.
  util::FlagScope running(PasteRunning);
  Trace("TMainForm::PasteClipByIndex " + std::to_string(index));
  if (index == -1) {
    platform_.Beep();
    return false;
  }
  PasteClipFields fields;
  if (!FetchClipInfo(PasteBlob, index, fields)) return false;
  // A template works on text, so asking for one rules out the stored blob.
  if (useQuickTemplate || !templateName.empty()) plainText = true;

  // The second argument only bars the blob. An image clip still goes out as its picture file when
  // plain text was asked for, and then no template is applied.
  const PlacedFormats formats = PlaceStoredFormats(
      fields, !plainText && !options_->CheckBoxPastePlaintextOveride.Checked());
  bool placed = formats != PlacedFormats::kNone;
  const bool blob_placed = placed;
  // A picture cannot be sent as keystrokes.
  if (formats == PlacedFormats::kImageFile) forceKeys = false;
  std::string clip_text = fields.ClipText;
  KeyScriptSource source = KeyScriptSource::FromClip(fields.ClipType, fields.Application);
  if (!placed) {
    // A named template wins over the quick template, which is used on request or, with the option
    // checked, for every paste that gets as far as text.
    if (!templateName.empty() || useQuickTemplate ||
        options_->CheckBoxUseQuickTemplateEveryPaste.Checked()) {
      Trace("paste mode template text");
      std::string template_text;
      if (!templateName.empty()) {
        template_text = LookupPasteTemplate(templateName);
      } else {
        // Each line gets a line break, the last one too: lines "A" and "B" become "A\r\nB\r\n".
        for (const std::string& line : options_->MemoQuickPasteTemplate.Lines()) {
          template_text += line + "\r\n";
        }
      }
      bool took_other_fields = false;
      clip_text = ApplyPasteTemplate(template_text, clip_text, index, fields, &took_other_fields);
      // Other fields may hold text from another program, so the result no longer counts as written
      // here and a keystroke script in it needs the person's consent.
      if (took_other_fields) source.written_here = false;
    } else {
      Trace("paste mode text");
    }
    CopySoloPlainTextToClipboard(clip_text);
    placed = true;
  }
  if (pasteIntoWindow && placed && LastActiveWindow != desktop::kNoWindow) {
    // blob_placed is true for an image file as well as for a blob; it is false only when the
    // clipboard was given text.
    CopyClipBoardToActiveWindow(clip_text, true, forceKeys, blob_placed, source);
  }
  if (placed && options_->CheckBoxUpdateDateOnPaste.Checked()) UpdateDateOfClipOnPaste(index);
  PasteBlob.clear();
  return true;
}

// Reads one clip row into fields and its stored formats into blob. The helper query is shared with
// the paste stack, so it is closed before use and on both ways out, and every value is copied out
// before the close.
bool TMainForm::FetchClipInfo(capture::KvClipBlob& blob, std::int32_t index,
                              PasteClipFields& fields) {
  PostTableClips();
  clipstore::ClipStore& store = *Store();
  dbc::TLEDRAQuery& query = store.LEDRAQueryClipHelper;
  query.Close();
  query.SQL().SetText(
      "select ClipText,FileList,ClipFormatNum,UserKeywords,Application,Title,Description,"
      "ExcerptText,CreationDateTime,WindowTitle,ClipType, ClipBlobInfo, ClipBlob from " +
      store.TableClips.TableName() + " where Index = " + std::to_string(index));
  query.ExecSQL();
  // Emptied before the row is checked, so a missing row or one without a blob cannot leave an
  // earlier clip's formats behind.
  blob.reset();
  if (!query.Active() || query.IsEmpty()) {
    platform_.Beep();
    query.Close();
    return false;
  }
  query.First();
  fields.ClipText = query.FieldByName("ClipText").AsString();
  fields.FileList = query.FieldByName("FileList").AsString();
  fields.UserKeywords = query.FieldByName("UserKeywords").AsString();
  fields.Application = query.FieldByName("Application").AsString();
  fields.WindowTitle = query.FieldByName("WindowTitle").AsString();
  fields.ClipType = query.FieldByName("ClipType").AsString();
  fields.Title = query.FieldByName("Title").AsString();
  fields.Description = query.FieldByName("Description").AsString();
  fields.ExcerptText = query.FieldByName("ExcerptText").AsString();
  fields.CreationDateTime = query.FieldByName("CreationDateTime").AsDateTime();
  fields.ClipFormatNum = query.FieldByName("ClipFormatNum").AsInteger();
  if (!query.FieldByName("ClipBlobInfo").AsString().empty()) {
    restoreClipBlobFromCurrentTableClip(&blob, &query, index);
  }
  query.Close();
  return true;
}

// Runs one clipboard write with capture held off, so that the program does not store its own write
// as a new clip. Exceptions of the two caught kinds stop here, which lets the closing steps run
// after a failure too. The result is true only if write itself returned true.
bool TMainForm::RunPasteWriteFrame(const std::string& tag, const std::string& other_failure_text,
                                   const std::function<bool()>& write) {
  BeginIgnoreCapture();
  FlashTrayIconOnCopy(kTrayImageCopied);
  bool written = false;
  try {
    written = write();
    // The sound and the paste counters are for successful writes only; an exception counts as a
    // clip event exception instead.
    if (written) {
      PlayPasteSound();
      ++PasteCount;
      ++PasteCountTotal;
    }
  } catch (const classlib::Exception& error) {
    ShowStatusMessageError(tag + error.what(), false, false, false);
    ++ClipEventsExceptionCount;
  } catch (const std::exception&) {
    // An empty text keeps such a failure off the status line, as the blob write asks; it is
    // counted all the same.
    if (!other_failure_text.empty()) ShowStatusMessageError(other_failure_text, false, false, false);
    ++ClipEventsExceptionCount;
  }
  TriggerStatsUpdate();
  // The end is delayed because the notice of a clipboard change can arrive after the write has
  // returned.
  EndIgnoreCaptureDelayed();
  RestartTrayIconUpdater();
  RefreshBlobFormFromClipboard();
  return written;
}

// Tries the blob, then the image file. A blob that fails to go out falls through: an image clip
// gets its file, any other clip yields kNone, which tells the caller to place the text itself.
TMainForm::PlacedFormats TMainForm::PlaceStoredFormats(const PasteClipFields& fields,
                                                       bool use_blob) {
  if (use_blob && PasteBlob.countChunksToSave() > 0) {
    Trace("paste mode blob");
    if (CopySoloBlobToClipboard(PasteBlob, fields.ClipText, fields.FileList)) {
      return PlacedFormats::kBlob;
    }
  }
  if (fields.ClipFormatNum != kImageClipFormat) return PlacedFormats::kNone;
  Trace("paste mode image file");
  CopySoloImageFileToClipboard(SplitFileListEntry(fields.FileList));
  return PlacedFormats::kImageFile;
}

// Puts the newest clip back on the clipboard, with its stored formats if possible and otherwise as
// text, without pasting it into a window. It stays out of the way while monitoring is off, during
// start-up, shutdown, a capture or another paste.
void TMainForm::ClipboardHolderGone() {
  if (!MonitoringOn || !Initialised || WantsQuit || SessionEnding || PasteRunning ||
      CaptureBusy) {
    return;
  }
  const std::int32_t newest = NewestClipIndex();
  if (newest <= 0) return;
  // A paste command arriving during the restore is refused, as it would overwrite PasteBlob.
  util::FlagScope running(PasteRunning);
  Trace("TMainForm::ClipboardHolderGone puts back clip " + std::to_string(newest));
  PasteClipFields fields;
  if (!FetchClipInfo(PasteBlob, newest, fields)) return;
  if (PlaceStoredFormats(fields, true) == PlacedFormats::kNone) {
    CopySoloPlainTextToClipboard(fields.ClipText);
  }
  PasteBlob.clear();
}

bool TMainForm::CopySoloBlobToClipboard(capture::KvClipBlob& blob, const std::string& clipText,
                                        const std::string& fileList) {
  return RunPasteWriteFrame("Error EXCSB: ", "", [&] {
    return blob.restoreClipboardContents(clipText.c_str(), SplitFileListEntry(fileList), -1);
  });
}

void TMainForm::CopySoloPlainTextToClipboard(const std::string& text) {
  RunPasteWriteFrame("Error EX2: ", "Exception in CopySoloPlainTextToClipboard.", [&] {
    classlib::TClipboard* clipboard = SafeGetClipboardObject(1);
    // Thrown inside the frame, so it ends as a status message, "Error EX2: Could not get
    // clipboard.", and not in the caller.
    if (clipboard == nullptr) throw classlib::Exception("Could not get clipboard.");
    return kv_qvn_safe_settext(clipboard, text, 1);
  });
}

// A missing file puts an error text with its path on the clipboard in place of the picture. That
// write has its own frame, so the check stands before this method's frame.
void TMainForm::CopySoloImageFileToClipboard(const std::string& path) {
  if (!KV_FileExists(path.c_str())) {
    CopySoloPlainTextToClipboard("ERROR: Missing file \"" + path + "\".");
    return;
  }
  RunPasteWriteFrame("Error EXi2: ", "Exception in CopySoloImageFileToClipboard.", [&] {
    classlib::TClipboard* clipboard = SafeGetClipboardObject(1);
    if (clipboard == nullptr) throw classlib::Exception("Could not get clipboard.");
    return kv_qvn_safe_setimage(clipboard, path, 1);
  });
}

}  // namespace mainwindow
