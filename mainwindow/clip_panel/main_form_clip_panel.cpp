// TMainForm's clip panel over the clip table: loading the focused clip into the panel and the
// "current clip" members, editing it (the row goes into edit mode, is stamped once and takes
// each change at once) and posting it, and the defaults of a new row.
#include "mainwindow/clip_list/unreadable_clip_text.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/paste/key_script_source.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "capture/clip_blob.h"
#include "clipstore/clip_store.h"
#include "clipstore/disk_full.h"
#include "clipstore/error_reports.h"
#include "dbengine/components/blob_stream.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/database_error.h"
#include "platform/classlib/exception.h"
#include "platform/classlib/rich_memo.h"
#include "platform/os/code_page.h"
#include "platform/os/files.h"
#include "util/kv_file_ops.h"
#include "util/kv_line_ends.h"

namespace mainwindow {
namespace {

bool Editing(const classlib::TDataSet& table) {
  return table.State() == classlib::dsEdit || table.State() == classlib::dsInsert;
}

}  // namespace

void TMainForm::BindClipTableEvents() {
  dbc::TLEDRATable* clips = ClipTable();
  if (clips == nullptr) return;
  clips->AfterInsert = [this](classlib::TDataSet&) { TableAfterInsert(); };
  clips->AfterPost = [this](classlib::TDataSet&) { TableClipsAfterPost(); };
  ClipPanel.TitleEdit.OnChange = [this](classlib::TComponent&) { TitleEditChange(); };
  ClipPanel.MemoRichEdit.OnChange = [this](classlib::TRichMemo&) { MemoRichEditChange(); };
}

classlib::TDateTime TMainForm::GetNewRecordDateTime() const { return GetCurrentDateTime(); }

void TMainForm::TableAfterInsert() {
  dbc::TLEDRATable& clips = *ClipTable();
  try {
    MakeClipDirty(true);
    for (const char* field : {"CreationDateTime", "ModificationDateTime", "ViewDateTime",
                              "MarkDateTime", "DueDateTime"}) {
      clips.FieldByName(field).SetAsDateTime(GetNewRecordDateTime());
    }
    clips.FieldByName("IsFavorite").SetAsBoolean(false);
    clips.FieldByName("UserCheckbox").SetAsBoolean(false);
    clips.FieldByName("ParentId").SetAsInteger(CurrentGroupId);
    clips.FieldByName("ParentGroup").SetAsString(CurrentGroupTitle);
    clips.FieldByName("ImageIndex").SetAsInteger(0);
  } catch (const classlib::EDatabaseError& error) {
    ShowStatusMessageError("Error EX6: " + std::string(error.what()), true, false, false);
  } catch (const classlib::Exception& error) {
    ShowStatusMessageError("Error EX7: " + std::string(error.what()), true, false, false);
  } catch (const std::exception&) {
    ShowStatusMessageError("Exception in TableAfterInsert.", false, false, false);
  }
}

void TMainForm::TableClipsAfterPost() {
  ClipIsDirtyFlag = false;
  ClipTextEditedFlag = false;
  ModificationStampedFlag = false;
}

void TMainForm::MakeClipDirty(bool stamp_modification) {
  dbc::TLEDRATable* clips = ClipTable();
  if (clips == nullptr || !clips->Active()) return;
  try {
    if (!Editing(*clips)) clips->Edit();
    if (stamp_modification && !ModificationStampedFlag) {
      ModificationStampedFlag = true;
      clips->FieldByName("ModificationDateTime").SetAsDateTime(GetCurrentDateTime());
    }
    if (!ClipIsDirtyFlag) clips->FieldByName("ViewDateTime").SetAsDateTime(GetCurrentDateTime());
  } catch (const classlib::EDatabaseError& error) {
    ShowStatusMessageError("Error EX59: " + std::string(error.what()), true, false, false);
  } catch (const classlib::Exception& error) {
    ShowStatusMessageError("Error EX60: " + std::string(error.what()), true, false, false);
  } catch (const std::exception&) {
    ShowStatusMessageError("Exception in MakeClipDirty.", false, false, false);
  }
  ClipIsDirtyFlag = true;
}

void TMainForm::UpdateViewDateIfAppropriate() {
  if (options_->CheckBoxUpdateViewDate.Checked()) MakeClipDirty(false);
}

void TMainForm::PostTableClips() {
  dbc::TLEDRATable* clips = ClipTable();
  if (clips == nullptr || !clips->Active() || ClipIsLoadingFlag || SavingClipFlag ||
      !Editing(*clips)) {
    return;
  }
  SavingClipFlag = true;
  try {
    if (ClipTextEditedFlag) MatchClipCopiesToEditedText(*clips);
    clips->Post();
  } catch (const classlib::EDatabaseError& error) {
    if (clipstore::IsDiskFull(error)) {
      ReportClipNotStoredForRoom();
    } else {
      ShowStatusMessageError("Error EX62: " + std::string(error.what()), true, false, false);
      clipstore::CancelPendingEdit(*clips);
    }
  } catch (const classlib::Exception& error) {
    ShowStatusMessageError("Error EX63: " + std::string(error.what()), true, false, false);
    clipstore::CancelPendingEdit(*clips);
  } catch (const std::exception&) {
    ShowStatusMessageError("Exception in PostTableClips.", false, false, false);
  }
  // A row given up after its failure leaves the next edit to start afresh, as a written one.
  if (!Editing(*clips)) TableClipsAfterPost();
  RestartFlushTimer();
  SavingClipFlag = false;
  RunPendingClipFocusChange();
}

void TMainForm::ReportClipNotStoredForRoom() {
  // A new clip that found no room is dropped, so the report holds and the list shows the clips
  // that are stored; so is an edit of a stored clip, which the box says was not saved.
  dbc::TLEDRATable* clips = ClipTable();
  const bool new_clip =
      clips == nullptr || !clips->Active() || clips->State() != classlib::dsEdit;
  if (clips != nullptr) clipstore::CancelPendingEdit(*clips);
  // An edit is not a new clip: the box says what was not written.
  ShowStatusMessageErrorNoRepair(new_clip ? clipstore::DiskFullClipText(ConfigDir + "Database")
                                          : clipstore::DiskFullEditText(ConfigDir + "Database"));
}

void TMainForm::DeferClipFocusChange() { ClipFocusChangePending = true; }

void TMainForm::RunPendingClipFocusChange() {
  if (ClipFocusChangePending) ClipFocusChanged();
}

void TMainForm::ClipFocusChanged() {
  if (WantsQuit || SessionEnding) return;
  dbc::TLEDRATable* clips = ClipTable();
  if (ClipIsLoadingFlag || (clips != nullptr && Editing(*clips))) {
    DeferClipFocusChange();
    return;
  }
  ClipFocusChangePending = false;
  ClipTextEditedFlag = false;
  CurrentClipBlob.clear();
  // The grid's own filter may list none of the table's rows.
  const bool empty = clips == nullptr || !clips->Active() || clips->IsEmpty() ||
                     (tvClips.GridDataSource() != nullptr && tvClips.RowCount() == 0);
  ClipIsLoadingFlag = true;
  classlib::TClipPanel& panel = ClipPanel;
  if (empty) {
    panel.MemoRichEdit.SetEnabled(false);
    panel.TitleEdit.SetEnabled(false);
    panel.MemoRichEdit.SetText("");
    panel.TitleEdit.SetText("");
    CurrentClipFileList.clear();
    CurrentMemoText.clear();
    CurrentClipBlobInfo.clear();
    CurrentClipFormats.clear();
    CurrentClipImageFile.clear();
    CurrentClipText.clear();
    CurrentClipFormatNum = 0;
    currentClipIndex = 0;
    SetClipViewModeText("text");
    ClipBlobNeedsLoad = false;
    RefreshBlobFormForCurrentClip();
    ClipIsLoadingFlag = false;
    return;
  }
  std::string missing_file_message;
  // A clip the damaged table cannot give back shows no text, not the clip shown before, and
  // takes no edits.
  const auto show_unreadable_clip = [&] {
    CurrentMemoText.clear();
    CurrentClipText.clear();
    ClipBlobNeedsLoad = false;
    panel.MemoRichEdit.SetText("");
    panel.MemoRichEdit.SetEnabled(false);
  };
  try {
    panel.MemoRichEdit.SetEnabled(true);
    panel.TitleEdit.SetEnabled(true);
    currentClipIndex = clips->FieldByName("Index").AsInteger();
    panel.TitleEdit.SetText(clips->FieldByName("Title").AsString());
    const std::string text = clips->FieldByName("ClipText").AsString();
    CurrentClipFileList = clips->FieldByName("FileList").AsString();
    std::uint32_t size = static_cast<std::uint32_t>(text.size());
    std::int32_t lines = Kvb_CountLines(text);
    CurrentClipBlobInfo = clips->FieldByName("ClipBlobInfo").AsString();
    CurrentClipFormats = clips->FieldByName("Formats").AsString();
    CurrentClipImageFile.clear();
    CurrentClipText = text;
    ClipBlobNeedsLoad = true;
    CurrentClipFormatNum = clips->FieldByName("ClipFormatNum").AsInteger();
    if (CurrentClipFormatNum != 1) {
      SetClipViewModeText("text");
    } else {
      const std::size_t bar = CurrentClipFileList.find('|');
      std::string path = CurrentClipFileList.substr(0, bar);
      while (!path.empty() && path.back() == ' ') path.pop_back();
      CurrentClipImageFile = path;
      if (os::IsFile(path)) {
        if (LoadAnsSwitchViewClipExternalFile(path)) {
          size = static_cast<std::uint32_t>(KV_GetFileSize(path.c_str()));
          // A picture has no lines.
          lines = -1;
        }
      } else {
        SetClipViewModeText("text");
        missing_file_message = "External file '" + path + "' no longer exists.";
      }
    }
    // The text with the search marks.
    SetOriginalMemoText(text);
    ShowClipSizeInStatusBar(size, lines);
    CurrentClipChanges();
  } catch (const classlib::Exception& error) {
    // The row the list marks unreadable: the status line names it, as the list's report does.
    ShowStatusMessageError(UnreadableClipText("EX71", tvClips.FocusedRow(), "", error.what()),
                           false, false, true);
    platform_.Beep();
    show_unreadable_clip();
  } catch (const std::exception&) {
    show_unreadable_clip();
  }
  ClipIsLoadingFlag = false;
  panel.Changed();
  UpdateViewDateIfAppropriate();
  if (!missing_file_message.empty()) {
    ShowStatusMessageError(missing_file_message, false, false, true);
  }
}

void TMainForm::CurrentClipChanges() {
  CurrentClipCaption = ClipPanel.TitleEdit.Text();
  if (dbc::TLEDRATable* clips = ClipTable()) {
    std::string notes = clips->FieldByName("Description").AsString();
    const std::size_t at = notes.find("://");
    if (at != std::string::npos && at >= 1 && at <= 7) {
      if (os::Cp1252Length(notes) > 40) notes = std::string(os::Cp1252Head(notes, 40)) + "...";
      CurrentClipCaption += " (from " + notes + ").";
    }
  }
  UpdateStatusBar();
  RefreshBlobFormForCurrentClip();
}

void TMainForm::UpdateExcerptText(const std::string& text) {
  ClipTable()->FieldByName("ExcerptText").SetAsString(MakeExcerpt(text));
}

void TMainForm::SetClipTitle(classlib::TDataSet* data_set, bool note,
                             const std::string& explicit_title, const std::string& clip_text) {
  if (data_set == nullptr) return;
  try {
    data_set->FieldByName("Title").SetAsString(
        BuildClipTitle(note, explicit_title, clip_text, options_->EditClipName.Text()));
  } catch (const classlib::EDatabaseError& error) {
    ShowStatusMessageError("Error EX9: " + std::string(error.what()), true, false, false);
  } catch (const classlib::Exception& error) {
    ShowStatusMessageError("Error EX10: " + std::string(error.what()), true, false, false);
  } catch (const std::exception&) {
    ShowStatusMessageError("Exception in SetClipTitle.", false, false, false);
  }
}

void TMainForm::TitleEditChange() {
  if (!Initialised || ClipIsLoadingFlag) return;
  std::string text = ClipPanel.TitleEdit.Text();
  std::string cleaned;
  for (const char c : text) {
    if (c != '\n') cleaned += c;
  }
  if (cleaned != text) ClipPanel.TitleEdit.SetText(cleaned);
  try {
    MakeClipDirty(true);
    dbc::TLEDRATable* clips = ClipTable();
    if (clips != nullptr && Editing(*clips)) clips->FieldByName("Title").SetAsString(cleaned);
  } catch (const classlib::EDatabaseError& error) {
    ShowStatusMessageError("Error EX55: " + std::string(error.what()), true, false, false);
  } catch (const classlib::Exception& error) {
    ShowStatusMessageError("Error EX56: " + std::string(error.what()), true, false, false);
  } catch (const std::exception&) {
    ShowStatusMessageError("Exception in TitleEditChange.", false, false, false);
  }
}

void TMainForm::MemoRichEditChange() {
  if (!Initialised || ClipIsLoadingFlag || IgnoreMemoChange || SavingClipFlag ||
      !StartupComplete || !Visible()) {
    return;
  }
  const std::string text = ClipPanel.MemoRichEdit.Text();
  // No clip loaded yet.
  if (!ClipPanel.MemoRichEdit.Enabled()) return;
  try {
    CurrentMemoText = text;
    if (!AddingClipFlag) MakeClipDirty(true);
    ShowClipSizeInStatusBar(static_cast<std::uint32_t>(text.size()),
                            Kvb_CountLines(text));
    dbc::TLEDRATable* clips = ClipTable();
    if (!AddingClipFlag && clips != nullptr && Editing(*clips)) {
      clips->FieldByName("ClipText").SetAsString(text);
      // Only the person's own keys leave the text as much theirs as it was: a rewrite by the
      // program (a formatting preset, a user tool's output, a spelling correction) or text put
      // in from elsewhere makes it a copied text, whose keystroke script asks before it types.
      if (ClipPanel.MemoRichEdit.LastChange() != classlib::TTextChange::tcTyped) {
        clips->FieldByName("ClipType").SetAsString(kClipTypeCopied);
      }
      ClipTextEditedFlag = true;
      UpdateExcerptText(text);
      if (clips->FieldByName("ClipFormatNum").AsInteger() == 0) {
        clips->FieldByName("DataSize").SetAsInteger(static_cast<std::int32_t>(text.size()));
      }
    }
  } catch (const classlib::EDatabaseError& error) {
    ShowStatusMessageError("Error EX57: " + std::string(error.what()), true, false, false);
  } catch (const classlib::Exception& error) {
    ShowStatusMessageError("Error EX58: " + std::string(error.what()), true, false, false);
  } catch (const std::exception&) {
    ShowStatusMessageError("Exception in MemoRichEditChange.", false, false, false);
  }
}

void TMainForm::MatchClipCopiesToEditedText(dbc::TLEDRATable& clips) {
  classlib::TField& blob_field = clips.FieldByName("ClipBlob");
  std::vector<std::uint8_t> bytes;
  {
    dbc::TLEDRABlobStream stream(blob_field, classlib::bmRead);
    bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(stream.Size(), 0)));
    if (bytes.empty() || stream.Read(bytes.data(), static_cast<std::int64_t>(bytes.size())) !=
                             static_cast<std::int64_t>(bytes.size())) {
      return;
    }
  }
  capture::KvClipBlob blob(platform_.Formats());
  try {
    if (!blob.loadInternalClipboardDataFromBinaryBlob(bytes)) return;
    // Every copy pastes the edited text: the Unicode one takes it, the rich ones would need
    // the user's edit laid into their markup and go instead.
    const bool unicode = blob.replaceUnicodeText(clips.FieldByName("ClipText").AsString());
    const bool rich = blob.dropRichTextCopies() > 0;
    if (!unicode && !rich) return;
  } catch (const std::exception&) {
    return;  // a damaged blob stays as it is; the edited text is written all the same
  }
  const std::vector<std::uint8_t> updated = blob.saveInternalClipboardDataAsBinaryBlob();
  if (updated.empty()) return;
  dbc::TLEDRABlobStream stream(blob_field, classlib::bmWrite);
  stream.Write(updated.data(), static_cast<std::int64_t>(updated.size()));
  // The panel's copy of the blob is read again when next shown.
  CurrentClipBlob.clear();
}

void TMainForm::GoToClipByIndex(std::int32_t index) {
  try {
    PostTableClips();
    ClipTable()->Locate("Index", classlib::TVariant(index), 0);
    ClipFocusChanged();
  } catch (const std::exception&) {
    ShowStatusMessageError("Failure to GoToClipByIndex " + std::to_string(index), false, false,
                           true);
  }
}

}  // namespace mainwindow
