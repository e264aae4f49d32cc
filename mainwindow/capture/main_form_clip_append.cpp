// TMainForm's append to a stored clip (the copy-and-append hotkey's database step): the stored
// text, the separator and the new text joined and written back with one UPDATE that renews
// the clip's dates; and the move of a pasted clip to the top with a new Index.
#include <exception>
#include <string>

#include "capture/fast_crc.h"
#include "clipstore/clip_store.h"
#include "clipstore/disk_full.h"
#include "clipstore/error_reports.h"
#include "mainwindow/clip_list/clip_grid_update.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/paste/key_script_source.h"
#include "mainwindow/settings/options_form.h"
#include "platform/desktop/message_box.h"
#include "util/kv_text.h"

namespace mainwindow {

namespace {

// The separator option with its escapes: backslash-r-backslash-n is CR LF, backslash-n LF.
std::string AppendSeparatorText(std::string separator) {
  KV_ReplaceAll(separator, "\\r\\n", "\r\n", false);
  KV_ReplaceAll(separator, "\\n", "\n", false);
  return separator;
}

}  // namespace

std::int32_t TMainForm::GetLastClipIndex() {
  PostTableClips();
  clipstore::ClipStore& store = *Store();
  dbc::TLEDRAQuery& query = store.LEDRAQueryClipHelper;
  query.Close();
  query.SQL().SetText("select Index from " + store.TableClips.TableName() +
                      " ORDER BY INDEX DESC TOP 1");
  query.ExecSQL();
  std::int32_t index = -1;
  if (query.Active() && !query.IsEmpty()) {
    query.First();
    index = query.FieldByName("Index").AsInteger();
  }
  query.Close();
  return index;
}

void TMainForm::RecallNewestClip() { RecallClipAsNewest("ORDER BY INDEX DESC TOP 1"); }

void TMainForm::RecallClipAsNewest(const std::string& row_clause) {
  PostTableClips();
  clipstore::ClipStore& store = *Store();
  dbc::TLEDRAQuery& query = store.LEDRAQueryClipHelper;
  query.Close();
  query.SQL().SetText("select Index,ClipText,ClipFormatNum,Title from " +
                      store.TableClips.TableName() + " " + row_clause);
  query.ExecSQL();
  if (query.Active() && !query.IsEmpty()) {
    query.First();
    LastClipIndex = query.FieldByName("Index").AsInteger();
    LastAddedClipText = query.FieldByName("ClipText").AsString();
    // An image clip's title names the picture and where it came from.
    const bool image = query.FieldByName("ClipFormatNum").AsInteger() == 1;
    LastCaptureKind = image ? "image" : "text";
    LastCaptureDescription = image ? query.FieldByName("Title").AsString() : std::string();
  }
  query.Close();
}

void TMainForm::RecallNewestClipText() {
  EnsureNewestClipIndex();
  if (LastClipIndex == -1) {
    // No caption may name a clip that no command would act on.
    LastAddedClipText.clear();
    LastCaptureKind.clear();
    LastCaptureDescription.clear();
    return;
  }
  PostTableClips();
  clipstore::ClipStore& store = *Store();
  dbc::TLEDRATable& clips = store.TableClips;
  dbc::TLEDRAQuery& query = store.LEDRAQueryClipHelper;
  query.Close();
  query.SQL().SetText("select ClipText from " + clips.TableName() +
                      " where Index = " + std::to_string(LastClipIndex));
  query.ExecSQL();
  if (query.Active() && !query.IsEmpty()) {
    query.First();
    LastAddedClipText = query.FieldByName("ClipText").AsString();
  }
  query.Close();
}

bool TMainForm::DoAppendTextToClip(std::int32_t index, std::string& text) {
  const std::string field = options_->CheckBoxAppendToNotes.Checked() ? "Description" : "ClipText";
  try {
    PostTableClips();
    clipstore::ClipStore& store = *Store();
    dbc::TLEDRAQuery& query = store.LEDRAQueryClipHelper;
    const std::string table = store.TableClips.TableName();
    const std::string where = "WHERE INDEX=" + std::to_string(index);
    query.Close();
    query.SQL().SetText("SELECT " + field + ",ClipFormatNum FROM " + table + " " + where);
    query.ExecSQL();
    if (!query.Active() || query.IsEmpty()) {
      query.Close();
      return false;
    }
    query.First();
    const std::string old = query.FieldByName(field).AsString();
    const std::int32_t format = query.FieldByName("ClipFormatNum").AsInteger();
    query.Close();
    std::string joined = text;
    if (!old.empty()) joined = old + AppendSeparatorText(options_->EditAppendSeparator.Text()) + text;
    const std::string now = clipstore::ClipStore::QuoteSqlString(
        dbc::TLEDRAEngine::DateTimeToSQLStr(GetCurrentDateTime(), false));
    std::string extra;
    if (field == "ClipText") {
      if (format == 0) {
        const std::uint32_t hash = capture::UpdateFastCrc(0, joined.data(), joined.size());
        extra = ", DataSize=" + std::to_string(joined.size()) +
                ", HashText=" + std::to_string(static_cast<std::int32_t>(hash));
      }
      extra += ", ExcerptText = " + dbc::TLEDRAEngine::QuoteSQLString(MakeExcerpt(joined));
    }
    // The appended text was copied from another program: the clip, notes included (a paste
    // template puts them in), is no longer all the person's own writing, so a keystroke
    // script in it asks before it is typed.
    extra += ", ClipType = " + dbc::TLEDRAEngine::QuoteSQLString(kClipTypeCopied);
    query.SQL().SetText("UPDATE " + table + " SET CreationDateTime=" + now +
                        ",ModificationDateTime=" + now + extra + ", " + field + "=" +
                        dbc::TLEDRAEngine::QuoteSQLString(joined) + " " + where);
    query.ExecSQL();
    query.Close();
    text = joined;
    UpdateFilteredView(false);
    RequestGridRefresh();
    GoToClipByIndex(index);
    return true;
  } catch (const std::exception&) {
    desktop::ShowMessageBox("Got exception while appending text to clip.", "",
                            desktop::MessageBoxButtons::kOk, desktop::MessageBoxIcon::kNone);
    return false;
  }
}

void TMainForm::UpdateDateOfClipOnPaste(std::int32_t index) {
  const bool was_current = index == currentClipIndex;
  clipstore::ClipStore& store = *Store();
  dbc::TLEDRATable& clips = store.TableClips;
  try {
    // The clip grid redraws once, after the moved clip has its new Index.
    ClipGridUpdate update(*this);
    PostTableClips();
    // The new Index comes from a row appended and deleted again, so the auto-increment moves on.
    clips.Append();
    clips.Post();
    const std::int32_t new_index = clips.GetLastAutoIncValue();
    store.DeleteUsingSqlFilter("Index=" + std::to_string(new_index), clips);
    LastClipIndex = new_index;
    dbc::TLEDRAQuery& query = store.LEDRAQueryClipHelper;
    query.Close();
    query.SQL().SetText("UPDATE " + clips.TableName() + " SET ModificationDateTime=" +
                        clipstore::ClipStore::QuoteSqlString(
                            dbc::TLEDRAEngine::DateTimeToSQLStr(GetCurrentDateTime(), false)) +
                        ",Index=" + std::to_string(new_index) + " WHERE INDEX = " +
                        std::to_string(index));
    query.ExecSQL();
    query.Close();
    // The statements changed the table behind the component: its rows are read again, so the
    // list shows neither the reserved row nor the clip at its old place.
    clips.Refresh();
    if (was_current) currentClipIndex = new_index;
  } catch (const std::exception& error) {
    // The paste itself is done; the reserved row goes.
    clipstore::CancelPendingEdit(clips);
    if (clipstore::IsDiskFull(error)) {
      ShowStatusMessageErrorNoRepair(clipstore::DiskFullPasteMoveText(ConfigDir + "Database"));
    } else {
      ShowStatusMessageError("The pasted clip could not be moved to the top of the list: " +
                                 std::string(error.what()),
                             true, false, false);
    }
  }
  RequestGridRefresh();
  PostTableClips();
  // The reservation's row emptied the selection, and the status line counted no rows then.
  UpdateStatusBar();
}

}  // namespace mainwindow
