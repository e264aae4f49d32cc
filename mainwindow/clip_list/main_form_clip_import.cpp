// Importing text as one clip per line (also splitting the current clip), adding a clip of a
// given text, and the group picker of the import.
#include <set>

#include "capture/fast_crc.h"
#include "clipstore/clip_store.h"
#include "mainwindow/clip_list/clip_grid_update.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/paste/key_script_source.h"
#include "mainwindow/settings/options_form.h"
#include "util/kv_line_ends.h"
#include "util/kvb_split.h"

namespace mainwindow {

// Turns text into clip rows and fills the list of groups they can go to. An import runs from the
// dialog through line-end conversion and a cut at each separator to one AddClipTextRow call per
// non-empty piece; single clips added by other code end in the same method. The dialog is built on
// first use and kept, and its picker is where ImportClipLines reads the target group. The picker's
// items come from a depth-first walk over the group table, one query per parent.
TImportForm& TMainForm::ImportForm() {
  if (!import_form_) import_form_ = std::make_unique<TImportForm>(Views(), Loop());
  return *import_form_;
}

// Only adds rows: the clip whose text is split stays as it is.
void TMainForm::TBXItemSplitClipClick() { DoImportClips(ClipPanel.MemoRichEdit.Text()); }

void TMainForm::DoImportClips(const std::string& start_text) {
  TImportForm& dialog = ImportForm();
  FillGroupPicker(dialog.cxImageComboBox, CurrentGroupId);
  SuspendStayOnTop();
  const bool accepted = dialog.Execute(start_text);
  // Resumed before the result is tested, so a cancelled dialog also gets its stay-on-top state
  // back.
  ResumeStayOnTop();
  if (!accepted) return;
  std::string text = dialog.RichEditImportText.Text();
  // Must come before the split, which looks for "\n" alone: "a\r\nb" would otherwise leave a
  // carriage return at the end of the first clip.
  Kvb_ConvertLineEndsToLf(text);
  std::string pattern = dialog.LabeledEditTitlePattern.Text();
  if (pattern.empty() && options_ != nullptr) pattern = options_->EditClipName.Text();
  ImportClipLines(text, "\n", pattern);
}

// Takes the text by value because the loop uses it up. An empty text adds nothing, still reports 0
// clips and returns true.
bool TMainForm::ImportClipLines(std::string text, const std::string& separator,
                                const std::string& pattern) {
  // Reads the member rather than calling ImportForm(), so a call without a dialog does not create
  // one and falls back to the capture group.
  std::int32_t group = import_form_ ? import_form_->cxImageComboBox.Value() : -1;
  // A picker without any group (no tree yet) files the clips where captures go, so they show.
  if (group == -1) group = GetCaptureGroupId();
  // One look-up of the group's title serves every line.
  const std::string group_title = GetGroupTitle(group);
  int added = 0;
  ClipGridUpdate update(*this);
  while (!text.empty()) {
    std::string piece;
    // Moves the part before the separator into piece and leaves the rest in text, which is what
    // ends the loop. "a\n\nb" yields "a", an empty piece and "b", so two clips.
    Kvb_SplitAtFirst(text, piece, separator, true);
    if (piece.empty()) continue;
    AddClipTextRow(piece, BuildClipTitle(false, "", piece, pattern), group, group_title, false,
                   /*written_here=*/false);
    ++added;
  }
  ShowStatusMessage(std::to_string(added) + " clips successfully added.");
  return true;
}

void TMainForm::ManuallyAddNewClipText(const std::string& text, const std::string& title,
                                       std::int32_t group, bool favorite) {
  AddClipTextRow(text, title, group, GetGroupTitle(group), favorite, /*written_here=*/false);
}

// Appends, fills and posts one row; without an open clip table it does nothing. The caller passes
// the group's title along with its id, as both are stored in the row.
void TMainForm::AddClipTextRow(const std::string& text, const std::string& title,
                               std::int32_t group, const std::string& group_title,
                               bool favorite, bool written_here) {
  dbc::TLEDRATable* clips = ClipTable();
  if (clips == nullptr || !clips->Active()) return;
  // Stays set from the append until after the post. Library errors are caught in between, so they
  // still reach the post and the reset below.
  AddingClipFlag = true;
  try {
    AppendNewClipRow();
    SetClipTitle(clips, false, title, text);
    clips->FieldByName("ParentId").SetAsInteger(group);
    clips->FieldByName("ParentGroup").SetAsString(group_title);
    clips->FieldByName("IsFavorite").SetAsBoolean(favorite);
    clips->FieldByName("ClipText").SetAsString(text);
    if (written_here) clips->FieldByName("ClipType").SetAsString(kClipTypeWrittenHere);
    // Counts bytes, not characters.
    const auto size = static_cast<std::int32_t>(text.size());
    clips->FieldByName("DataSize").SetAsInteger(size);
    clips->FieldByName("BlobSize").SetAsInteger(size);
    // The checksum is stored as a signed number, so one with the top bit set turns negative:
    // 0xFFFFFFFF becomes -1. Code that compares hashes must use the same cast and the same start
    // value 0.
    clips->FieldByName("HashText").SetAsInteger(
        static_cast<std::int32_t>(capture::UpdateFastCrc(0, text.data(), text.size())));
    UpdateExcerptText(text);
  } catch (const classlib::Exception& error) {
    ShowStatusMessageError("Error EX12: " + std::string(error.what()), true, false, false);
  }
  PostTableClips();
  AddingClipFlag = false;
}

// Gives a missing store and an empty title the same placeholder, so callers never get an empty
// name.
std::string TMainForm::GetGroupTitle(std::int32_t index) {
  const std::string title = Store() != nullptr ? Store()->GetGroupTitle(index) : "";
  return title.empty() ? "UnknownGroup" : title;
}

void TMainForm::FillGroupPicker(TGroupPicker& picker, std::int32_t preferred) {
  picker.Clear();
  clipstore::ClipStore* store = Store();
  if (store == nullptr) return;
  std::set<std::int32_t> visited;
  std::vector<TGroupPickerItem> items;
  // The root is only the starting parent: its descendants are listed, it is not.
  AddGroupPickerChildren(items, store->GroupIdAll, "", visited);
  picker.SetGroups(std::move(items));
  // The preferred group may be absent from the list, for example when it is virtual or the recycle
  // bin; the capture group is tried then.
  if (!picker.SelectValue(preferred)) picker.SelectValue(GetCaptureGroupId());
}

// Adds each group directly before its own subgroups and one dot per level: A, its child B and B's
// child C appear as "A", ".B" and "..C". Needs a store, which FillGroupPicker has checked.
void TMainForm::AddGroupPickerChildren(std::vector<TGroupPickerItem>& items, std::int32_t parent,
                                       const std::string& prefix,
                                       std::set<std::int32_t>& visited) {
  // A damaged tree may hold a ParentId cycle: a group met twice is not followed again.
  if (!visited.insert(parent).second) return;
  clipstore::ClipStore& store = *Store();
  // The children are complete in a list before the recursion starts. All levels share one query
  // object, so descending while still reading its rows would lose the position.
  for (const TGroupPickerItem& child : BuildChildGroupList(parent)) {
    // Skipping the recycle bin also drops the groups below it. The visited test here keeps a
    // repeated group from being listed, since the test at the top would only stop the descent.
    if (child.Value == store.GroupIdRecycleBin || visited.count(child.Value) != 0) continue;
    items.push_back({prefix + child.Description, child.ImageIndex, child.Value});
    AddGroupPickerChildren(items, child.Value, prefix + ".", visited);
  }
}

std::vector<TGroupPickerItem> TMainForm::BuildChildGroupList(std::int32_t parent) {
  std::vector<TGroupPickerItem> children;
  dbc::TLEDRAQuery& query = Store()->LEDRAQueryGroups;
  query.Close();
  query.SQL().SetText("SELECT Index, Title, ImageIndex, IsVirtual FROM " +
                      std::string(clipstore::kGroupTableName) +
                      " WHERE ParentId = " + std::to_string(parent));
  try {
    query.ExecSQL();
    if (query.Active() && !query.IsEmpty()) {
      for (query.First(); !query.Eof(); query.Next()) {
        const classlib::TField& is_virtual = query.FieldByName("IsVirtual");
        // NULL counts as not virtual. A virtual group is left out together with its subgroups,
        // because the walk never reaches them.
        if (!is_virtual.IsNull() && is_virtual.AsBoolean()) continue;
        const classlib::TField& image = query.FieldByName("ImageIndex");
        children.push_back({query.FieldByName("Title").AsString(),
                            image.IsNull() ? 0 : image.AsInteger(),
                            query.FieldByName("Index").AsInteger()});
      }
    }
  } catch (...) {
    // The query belongs to the store and is reused, so it is closed on the error path too.
    query.Close();
    throw;
  }
  query.Close();
  return children;
}

}  // namespace mainwindow
