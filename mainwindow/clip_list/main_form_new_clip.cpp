// TMainForm's new empty clip for the user to write, and the test menu's commands that make many
// clips at once (with groups for the numbered ones).
#include <string>

#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/paste/key_script_source.h"
#include "mainwindow/settings/options_form.h"

namespace mainwindow {
namespace {

// Bound of all three nested loops of the stress test: 5 outer groups and 5 * 5 = 25 inner ones are
// asked for, and 5 * 5 * 5 = 125 clips.
constexpr int kNumberedGroups = 5;

}  // namespace

void TMainForm::NewClipItemClick() {
  ItemFilterClearClick();
  ForgetFocusedGridRow();
  try {
    // A pending edit of the clip table is posted before the new row is appended.
    PostTableClips();
    const std::int32_t new_index = AppendNewClipRow();
    MakeClipDirty(true);
    ClipPanel.TitleEdit.SetText(options_->acEditManualNoteTitle.Text());
    ClipPanel.MemoRichEdit.SetText("");
    SetClipTitle(ClipTable(), /*note=*/true, "", "");
    if (dbc::TLEDRATable* clips = ClipTable()) {
      clips->FieldByName("ClipType").SetAsString(kClipTypeWrittenHere);
    }
    PostTableClips();
    DoClearFilter();
    UpdateFilteredView(false);
    DoGridRefresh();
    AppProcessMessages("NewClipItemClick");
    // The index kept from the append is set only after the refreshes and the message pump, so the
    // new clip replaces whatever row they left current.
    currentClipIndex = new_index;
    GoToClipByIndex(new_index);
    FocusControl(ClipPanel.TitleEdit);
  } catch (const std::exception&) {
    // The steps after the throw are skipped, but the exception ends here, so a loop that calls
    // this goes on with its next clip.
    ShowStatusMessageError("Exception in NewClipItemClick.", false, false, false);
  }
}

// A count of zero or less adds nothing; the grid's update bracket spans the whole run instead of
// one clip.
void TMainForm::AddNewClips(int count) {
  tvClips.BeginUpdate();
  for (int i = 0; i < count; ++i) NewClipItemClick();
  tvClips.EndUpdate();
}

void TMainForm::Item_StressTest_10by10by100Click() {
  clipstore::ClipStore* store = Store();
  if (store == nullptr) return;
  store->AvoidNestedNewGroups = false;
  cxDBTreeListGroups.BeginUpdate();
  tvClips.BeginUpdate();
  const std::string from = store->TableGroups.FieldByName("Index").AsString();
  for (int i = 0; i < kNumberedGroups; ++i) {
    store->ItemNewGroupClick();
    // Puts the group table back on the group that was current at the start, found by its Index,
    // before the inner groups are made.
    store->TableGroups.Locate("Index", classlib::TVariant(from), 0);
    for (int j = 0; j < kNumberedGroups; ++j) {
      store->ItemNewGroupClick();
      for (int k = 0; k < kNumberedGroups; ++k) {
        NewClipItemClick();
        dbc::TLEDRATable& clips = store->TableClips;
        // NewClipItemClick has gone to the clip it made, so the edit is meant for that row. The
        // first clip gets title "0" and text "0,0", the last "4" and "4,4".
        clips.Edit();
        clips.FieldByName("Title").SetAsString(std::to_string(i));
        clips.FieldByName("ClipText").SetAsString(std::to_string(j) + "," + std::to_string(k));
        clips.Post();
      }
    }
  }
  cxDBTreeListGroups.EndUpdate();
  tvClips.EndUpdate();
  store->AvoidNestedNewGroups = true;
}

}  // namespace mainwindow
