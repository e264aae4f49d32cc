// TMainForm's clip rows: a captured clip becomes a new row of the clip table with its source,
// sizes, hash, excerpt and blob; a stored duplicate moves to the top with a fresh Index and
// dates instead. GUI thread.
#include "mainwindow/form/main_form.h"

#include "mainwindow/clip_list/clip_grid_update.h"
#include "capture/clip_row_texts.h"
#include "capture/fast_crc.h"
#include "clipstore/clip_hash_lookup.h"
#include "clipstore/clip_store.h"
#include "clipstore/disk_full.h"
#include "dbengine/components/engine_component.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/database_error.h"
#include "platform/classlib/exception.h"
#include "platform/os/clock.h"

namespace mainwindow {
namespace {

// Turns captured content into table rows while keeping the grid where the user left it.
// DoHandleDupeCheck looks for a stored clip with the same hash and either leaves it or renumbers
// it as the newest; AddClipAdvanced appends to the newest clip or fills a new row through
// AddClipRowFields, then posts it. LastClipIndex and currentClipIndex tie the two together: the
// first names the newest clip, the second the one the user is on, and comparing them decides
// whether the selection stays or follows. Table changes run inside a ClipGridUpdate scope, and the
// position is restored after it closes.
constexpr int kDontCheckDuplicates = 0;
constexpr int kLeaveOriginal = 1;

}  // namespace

std::int32_t TMainForm::GetCaptureGroupId() const { return Store()->GroupIdClipboardNew; }
std::string TMainForm::GetCaptureGroupName() const { return "New"; }

// True means a duplicate was found and dealt with, by leaving it or moving it; false means no
// stored clip stands in for this content. A missing group subtree, or an active stack with
// duplicates allowed, also gives false.
bool TMainForm::DoHandleDupeCheck(std::uint32_t hash) {
  if (options_->ComboBoxWithDuplicateDo.ItemIndex() == kDontCheckDuplicates) return false;
  clipstore::ClipStore& store = *Store();
  const std::optional<std::deque<std::int32_t>> scope =
      store.ReportedGroupSubtree(GetCaptureGroupId());
  if (!scope) return false;
  if (options_->CheckBoxAllowDupesForStack.Checked() && StackMarker != -1) return false;
  // Taken before LastClipIndex is overwritten, because the selection test at the end needs the
  // former newest clip.
  const std::int32_t old_last = LastClipIndex;
  const std::int32_t duplicate = clipstore::NewestClipWithHash(hash, *scope);
  if (duplicate == -1) return false;
  if (options_->ComboBoxWithDuplicateDo.ItemIndex() == kLeaveOriginal) return true;
  dbc::TLEDRAQuery& helper = store.LEDRAQueryClipHelper;
  const bool moving_current = currentClipIndex == duplicate;
  {
    ClipGridUpdate update(*this);
    // The new Index: an empty row appended and deleted again leaves its auto-increment used.
    dbc::TLEDRATable& clips = store.TableClips;
    clips.Append();
    clips.Post();
    // If the duplicate is 12 and the reserved row gets 41, row 41 is deleted first and clip 12
    // then becomes 41. Deleting before the UPDATE keeps two rows from carrying the same Index.
    const std::int32_t new_index = clips.GetLastAutoIncValue();
    LastClipIndex = new_index;
    store.DeleteUsingSqlFilter("Index=" + std::to_string(new_index), clips);
    const std::string now = clipstore::ClipStore::QuoteSqlString(
        dbc::TLEDRAEngine::DateTimeToSQLStr(GetCurrentDateTime(), false));
    helper.Close();
    helper.SQL().SetText(std::string("UPDATE ") + clipstore::kClipTableName +
                         " SET CreationDateTime=" + now + ",ModificationDateTime=" + now +
                         ",Index=" + std::to_string(new_index) +
                         " WHERE INDEX = " + std::to_string(duplicate));
    helper.ExecSQL();
    helper.Close();
    // The statements changed the table behind the component: its rows are read again.
    clips.Refresh();
    // The user's clip was the one renumbered, so its old Index no longer finds a row.
    if (moving_current) currentClipIndex = new_index;
  }
  RequestGridRefresh();
  PostTableClips();
  // The selection stays only on a clip that was neither the former newest nor the one just moved.
  // With 40 as the former newest and 41 as the new Index, a user on 25 stays there, while one on
  // 40 is taken to 41.
  const bool keep = options_->CheckBox_KeepSelectedRow.Checked() &&
                    currentClipIndex != old_last && currentClipIndex != LastClipIndex;
  if (keep) {
    reselectCurrentClipIndexRow();
  } else {
    GoToClipByIndex(LastClipIndex);
  }
  // The reservation's row emptied the selection, and the status line counted no rows then.
  UpdateStatusBar();
  return true;
}

void TMainForm::reselectCurrentClipIndexRow() {
  if (currentClipIndex != -1) GoToClipByIndex(currentClipIndex);
}

// The row is not posted yet, so its Index is predicted as the last used value plus one: after 41
// it is 42.
std::int32_t TMainForm::AppendNewClipRow() {
  dbc::TLEDRATable& clips = Store()->TableClips;
  clips.Append();
  LastClipIndex = clips.GetLastAutoIncValue() + 1;
  return LastClipIndex;
}

// Takes the texts by value because a successful append replaces clip_text with the whole joined
// text, which then goes to the clipboard and into LastAddedClipText.
void TMainForm::AddClipAdvanced(std::string clip_text, bool append_to_last, std::uint32_t hash,
                                std::int32_t data_size, std::int32_t clip_format_num,
                                std::string title, std::int32_t file_count,
                                std::string file_list, capture::KvClipBlob* blob) {
  if (WantsQuit) return;
  // Where the user is, so the grid can stay there when the new row arrives.
  const GridPosition before = RememberGridPosition();
  bool keep = options_->CheckBox_KeepSelectedRow.Checked();
  // On the newest clip the user follows the new one.
  if (keep && before.remembered && currentClipIndex == LastClipIndex) keep = false;
  bool blob_stored = false;
  {
    ClipGridUpdate update(*this);
    AddingClipFlag = true;
    dbc::TLEDRATable& clips = Store()->TableClips;
    bool appended = false;
    std::int32_t newest_index = -1;
    // With no clip to append to, the text is stored as a new clip instead, after a beep.
    if (append_to_last) {
      newest_index = GetLastClipIndex();
      if (newest_index == -1) {
        platform_.Beep();
        append_to_last = false;
      }
    }
    if (!append_to_last) {
      // A failure here is swallowed and leaves appended false, which makes AddClipRowFields append
      // the row itself. A second failure there reaches the handlers below and is reported.
      try {
        AppendNewClipRow();
        appended = true;
      } catch (const std::exception&) {
        // One more try after a pause, inside the protected block.
        os::SleepMs(500);
      }
    }
    try {
      if (append_to_last) {
        // When the append fails, appended is still false, so the fallback creates its own row for
        // the text.
        if (DoAppendTextToClip(newest_index, clip_text)) {
          SafeSetClipboardText(clip_text);
        } else {
          platform_.Beep();
          append_to_last = false;
        }
      }
      if (!append_to_last) AddClipRowFields(appended, clip_text, hash, data_size, clip_format_num,
                                            title, file_count, file_list, blob, blob_stored);
      if (!keep) ClearGridSelection();
    } catch (const classlib::EDatabaseError& error) {
      if (clipstore::IsDiskFull(error)) {
        ReportClipNotStoredForRoom();
      } else {
        ShowStatusMessageError("Error EX11: " + std::string(error.what()), true, false, false);
      }
    } catch (const classlib::Exception& error) {
      ShowStatusMessageError("Error EX12: " + std::string(error.what()), true, false, false);
    } catch (const std::exception&) {
      ShowStatusMessageError("Exception in AddClipAdvanced.", false, false, false);
    }
    PostTableClips();
    // Read after posting, and only for a blob that was written in full. With this tag,
    // restoreClipBlobFromCurrentTableClip finds the contents already in memory and skips the read.
    if (blob_stored && blob != nullptr && clips.Active()) {
      blob->setClipIndex(clips.FieldByName("Index").AsInteger());
    }
    LastAddedClipText = clip_text;
    // An image capture keeps its kind, so the newest clip's caption can name the picture.
    if (clip_format_num != 1) LastCaptureKind = "text";
  }
  FlashTrayIconOnCopy(kTrayImageNewClip);
  RestartTrayIconUpdater();
  // Waits until the update scope has closed, since the grid must have taken in the new row before
  // its position can be compared.
  if (keep) RestoreGridPosition(before);
  ClipFocusChanged();
  AddingClipFlag = false;
}

TMainForm::GridPosition TMainForm::RememberGridPosition() {
  GridPosition position{tvClips.FocusedRow(), tvClips.TopRow(), false};
  // A focused row scrolled out of sight is not one the user is looking at.
  position.remembered = position.row != -1 && tvClips.IsRowVisible(position.row);
  if (!position.remembered) position.row = -1;
  return position;
}

void TMainForm::RestoreGridPosition(const GridPosition& before) {
  if (!before.remembered || before.top == -1) return;
  const int row = tvClips.FocusedRow();
  const int top = tvClips.TopRow();
  // One row inserted above moves the top by one; that is still where the user was.
  const bool top_kept = top == before.top || top == before.top + 1;
  // With a former top of 20, a top of 20 or 21 counts as unmoved, while a top of 0 is scrolled
  // back to 20.
  if (row == before.row && top_kept) return;
  if (!top_kept) tvClips.SetTopRow(before.top);
  tvClips.FocusRow(before.row);
  tvClips.SelectRow(before.row, true);
}

// Expects the new row to be open for editing, or appended to be false so that it opens one; the
// caller posts it. blob_stored reports back whether the blob reached the row.
void TMainForm::AddClipRowFields(bool appended, const std::string& clip_text, std::uint32_t hash,
                                 std::int32_t data_size, std::int32_t clip_format_num,
                                 const std::string& title, std::int32_t file_count,
                                 const std::string& file_list, capture::KvClipBlob* blob,
                                 bool& blob_stored) {
  dbc::TLEDRATable& clips = Store()->TableClips;
  if (!appended) AppendNewClipRow();
  MakeClipDirty(true);
  SetClipTitle(&clips, false, title, clip_text);
  clips.FieldByName("ParentId").SetAsInteger(GetCaptureGroupId());
  clips.FieldByName("ParentGroup").SetAsString(GetCaptureGroupName());
  clips.FieldByName("Application").SetAsString(SourceWindow.ActiveAppNiceName);
  clips.FieldByName("WindowTitle").SetAsString(SourceWindow.ActiveWindowTitle);
  clips.FieldByName("FullApplicationPath").SetAsString(SourceWindow.ActiveAppPath);
  clips.FieldByName("ClipFormatNum").SetAsInteger(clip_format_num);
  clips.FieldByName("FileCount").SetAsInteger(file_count);
  clips.FieldByName("FileList").SetAsString(file_list);
  // The page address goes into the notes unless the clip is that address itself, which would only
  // store it twice.
  if (!SourceWindow.ActiveBrowserUrl.empty() && SourceWindow.ActiveBrowserUrl != clip_text) {
    clips.FieldByName("Description").SetAsString(SourceWindow.ActiveBrowserUrl);
  }
  clips.FieldByName("ClipText").SetAsString(clip_text);
  const auto text_length = static_cast<std::int32_t>(clip_text.size());
  // Zero stands for a size the caller did not give.
  if (data_size == 0) data_size = text_length;
  blob_stored = storeClipbBlobInCurrentTableClip(blob);
  const auto blob_bytes = static_cast<std::int32_t>(
      blob != nullptr ? blob->calcSaveInternalClipboardDataAsBlobSizeInBytes() : 0);
  // The statistics count the blob's bytes in place of the text's, whereas the row's sizes add
  // them. For a text of 10 bytes, a blob of 500 and no given size, the statistics grow by 500
  // while DataSize and BlobSize both become 510.
  const std::uint32_t stat_bytes =
      static_cast<std::uint32_t>(blob_bytes != 0 ? blob_bytes : text_length);
  ++ClipEventsProcessedCount;
  ++ClipsAddedCount;
  ClipsAddedBytes += stat_bytes;
  ++ClipsAddedTotal;
  ClipsAddedBytesTotal += stat_bytes;
  TriggerStatsUpdate();
  clips.FieldByName("DataSize").SetAsInteger(data_size + blob_bytes);
  clips.FieldByName("BlobSize").SetAsInteger(blob_bytes + text_length);
  UpdateExcerptText(clip_text);
  // A blob's own hash overrides the one passed in; without a blob, a hash of 0 is worked out from
  // the text.
  if (blob != nullptr) {
    hash = blob->getHash();
  } else if (hash == 0) {
    hash = capture::UpdateFastCrc(0, clip_text.data(), clip_text.size());
  }
  // The column is a signed integer, so a hash of 0xFFFFFFFF is stored as -1. DoAppendTextToClip
  // writes its hash with the same conversion, which keeps the values comparable.
  clips.FieldByName("HashText").SetAsInteger(static_cast<std::int32_t>(hash));
}

}  // namespace mainwindow
