// TMainForm's reads for the quick-paste menus: a group's clips (a virtual group's filter joined
// with the clips filed in it directly), its child groups and its image, and the images of clip
// items (source program icons and picture thumbnails). Only the fields a caption needs are
// fetched: never the clip texts or blobs.
#include <algorithm>

#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/form/quick_paste_tags.h"
#include "mainwindow/settings/options_form.h"
#include "util/kv_existence.h"

namespace mainwindow {

using quickpaste::kFileNotFoundNote;
using quickpaste::kImageMissingNote;

// Format 1: a picture clip, its picture in the file its FileList names first.
bool TMainForm::IsImageClipFormat(std::int32_t clip_format_num) { return clip_format_num == 1; }

// Gives the path's position in ImageListSystem, appending it on first use, so later calls for the
// same program get the same index. An empty path, one not starting with "/" or a missing file
// gives -1. The file is looked for at each call, so a listed program that has since gone also
// gives -1.
std::int32_t TMainForm::GetSystemIconIndex(const std::string& path) {
  // Only local programs have an icon: a path that names an existing file.
  if (path.empty() || path.front() != '/' || !KV_FileExists(path.c_str())) return -1;
  const auto found = std::find(ImageListSystem.begin(), ImageListSystem.end(), path);
  if (found != ImageListSystem.end()) return static_cast<std::int32_t>(found - ImageListSystem.begin());
  ImageListSystem.push_back(path);
  return static_cast<std::int32_t>(ImageListSystem.size() - 1);
}

// False means the group has no row, and image_index then keeps the value the caller put in it.
bool TMainForm::GetGroupImageIndex(std::int32_t group_index, std::int32_t& image_index) {
  clipstore::ClipStore& store = *Store();
  dbc::TLEDRAQuery& query = store.LEDRAQueryGroups;
  // LEDRAQueryGroups is shared with BuildChildGroupList and BuildClipIndexList, so each closes it
  // before setting its own statement and again after reading. None of them may be called while the
  // rows of another are still being walked.
  query.Close();
  query.SQL().SetText("select ImageIndex from " + store.TableGroups.TableName() +
                      " where Index = " + std::to_string(group_index));
  query.ExecSQL();
  bool found = false;
  if (query.Active() && !query.IsEmpty()) {
    query.First();
    image_index = query.FieldByName("ImageIndex").AsInteger();
    found = true;
  }
  query.Close();
  return found;
}

// Appends to the three lists of groups without clearing them, so a caller can gather several
// parents in one object. The result counts only what this call added. The statement names no
// order, so the children come as the engine delivers them.
int TMainForm::BuildChildGroupList(std::int32_t group_index, QuickPasteChildGroups& groups,
                                   bool include_virtual) {
  clipstore::ClipStore& store = *Store();
  dbc::TLEDRAQuery& query = store.LEDRAQueryGroups;
  query.Close();
  query.SQL().SetText("select IsVirtual, Index, ImageIndex, Title from " +
                      store.TableGroups.TableName() +
                      " where ParentId = " + std::to_string(group_index));
  query.ExecSQL();
  int appended = 0;
  if (query.Active() && !query.IsEmpty()) {
    for (query.First(); !query.Eof(); query.Next()) {
      // Skipped before the first push, so that the three lists stay parallel: one position
      // describes one group in all of them.
      if (query.FieldByName("IsVirtual").AsBoolean() && !include_virtual) continue;
      groups.indexes.push_back(query.FieldByName("Index").AsInteger());
      groups.titles.push_back(query.FieldByName("Title").AsString());
      groups.image_indexes.push_back(query.FieldByName("ImageIndex").AsInteger());
      ++appended;
    }
  }
  query.Close();
  return appended;
}

namespace {

// Rows appended beyond the window's size replace the oldest; Finish puts them back in row order.
class LastRowsWindow {
 public:
  // A keep_last of 0 means no limit. The lists must be empty at the start, because their size
  // tells when the window is full.
  LastRowsWindow(TMainForm::QuickPasteClipLists& lists, std::size_t keep_last)
      : lists_(lists), keep_last_(keep_last) {}

  // The texts flag must be the same for all rows of one window, or the text lists fall out of step
  // with indexes and the slot used below could lie past their end.
  void Append(std::int32_t index, std::string key, std::string excerpt, std::string title,
              bool texts) {
    if (keep_last_ == 0 || lists_.indexes.size() < keep_last_) {
      lists_.indexes.push_back(index);
      if (texts) {
        lists_.image_keys.push_back(std::move(key));
        lists_.excerpts.push_back(std::move(excerpt));
        lists_.titles.push_back(std::move(title));
      }
    } else {
      // With keep_last 3 and rows A to E, D overwrites A and E overwrites B. The lists then hold
      // D, E, C with oldest_ at 2, and Finish turns them into C, D, E.
      const std::size_t slot = oldest_;
      lists_.indexes[slot] = index;
      if (texts) {
        lists_.image_keys[slot] = std::move(key);
        lists_.excerpts[slot] = std::move(excerpt);
        lists_.titles[slot] = std::move(title);
      }
      oldest_ = (oldest_ + 1) % keep_last_;
    }
  }

  void Finish() {
    const auto first = static_cast<std::ptrdiff_t>(oldest_);
    const auto rotate = [first](auto& list) {
      // The text lists are empty when the rows were appended without texts, and begin() + first
      // would then run past their end.
      if (static_cast<std::size_t>(first) < list.size()) {
        std::rotate(list.begin(), list.begin() + first, list.end());
      }
    };
    rotate(lists_.indexes);
    rotate(lists_.image_keys);
    rotate(lists_.excerpts);
    rotate(lists_.titles);
  }

 private:
  TMainForm::QuickPasteClipLists& lists_;
  std::size_t keep_last_;
  // Slot of the oldest kept row, which the next append overwrites. It stays 0 until the window is
  // full, so Finish leaves a shorter list as it is.
  std::size_t oldest_ = 0;
};

}  // namespace

// Reads the group's row first for its filter and order, then runs one statement over the clips. An
// unknown group leaves the lists empty. With want_texts, each image key is "t:" and a picture
// path, "i:" and a program path, or empty when there is no image. A keep_last above 0 keeps the
// last rows of the sort order, not the first.
void TMainForm::BuildClipIndexList(std::int32_t group_index, QuickPasteClipLists& lists,
                                   bool want_icons, bool want_thumbnails, bool want_texts,
                                   std::size_t keep_last) {
  lists.indexes.clear();
  lists.excerpts.clear();
  lists.titles.clear();
  lists.image_keys.clear();
  PostTableClips();
  clipstore::ClipStore& store = *Store();
  dbc::TLEDRAQuery& groups = store.LEDRAQueryGroups;
  groups.Close();
  groups.SQL().SetText(
      "select IsVirtual,VirtualFilterStringM,VirtualOrderString,VirtualOrderLimit from " +
      store.TableGroups.TableName() + " where Index = " + std::to_string(group_index));
  groups.ExecSQL();
  if (!groups.Active() || groups.IsEmpty()) {
    groups.Close();
    return;
  }
  groups.First();
  bool is_virtual = groups.FieldByName("IsVirtual").AsBoolean();
  std::string filter = groups.FieldByName("VirtualFilterStringM").AsString();
  const std::string order = groups.FieldByName("VirtualOrderString").AsString();
  // The menu's count is the only limit: VirtualOrderLimit is not applied.
  groups.Close();
  if (is_virtual) {
    store.ReplaceVirtualFilterVariables(filter);
    // Tested after the replacement, since that may change the text. An empty filter would put "OR
    // ()" into the statement, so such a group is read like an ordinary one.
    if (filter.empty()) is_virtual = false;
  }
  const std::string group = std::to_string(group_index);
  // The parentheses keep an AND or OR inside the filter from binding to the ParentId test. Group 7
  // with the filter Title = 'x' gives (ParentId = 7) OR (Title = 'x').
  const std::string condition =
      is_virtual ? "(ParentId = " + group + ") OR (" + filter + ")" : "ParentId = " + group;
  // The loop reads none of these three; Ordering and ModificationDateTime are the default sort
  // keys.
  std::string fields = ",ModificationDateTime,CreationDateTime,Ordering";
  const bool want_images = want_icons || want_thumbnails;
  // These additions mirror the reads in the loop: a field read there under some flag must be
  // selected here under the same flag.
  if (want_images) fields += ",ClipFormatNum,FullApplicationPath";
  if (want_thumbnails) fields += ",FileList";

  dbc::TLEDRAQuery& query = store.LEDRAQueryClipHelper;
  query.Close();
  query.SQL().SetText("select Index,Title,ExcerptText" + fields + " from " +
                      store.TableClips.TableName() + " where " + condition + " ORDER BY " +
                      (order.empty() ? "Ordering,ModificationDateTime" : order));
  query.ExecSQL();
  LastRowsWindow window(lists, keep_last);
  if (query.Active() && !query.IsEmpty()) {
    const bool show_title = options_->CheckBoxQpShowTitle.Checked();
    for (query.First(); !query.Eof(); query.Next()) {
      const std::int32_t index = query.FieldByName("Index").AsInteger();
      if (!want_texts) {
        // Only indexes is filled in this case, so a caller must not look up the other three lists
        // by row.
        window.Append(index, {}, {}, {}, false);
        continue;
      }
      std::string excerpt = query.FieldByName("ExcerptText").AsString();
      std::string title = query.FieldByName("Title").AsString();
      std::string key;
      // A picture clip stays in this branch even when icons are wanted too, so it gets its
      // thumbnail key and not its program's icon, also when the file is missing.
      if (want_images && want_thumbnails &&
          IsImageClipFormat(query.FieldByName("ClipFormatNum").AsInteger())) {
        std::string extra;
        const std::string path = SplitFileListEntry(query.FieldByName("FileList").AsString(), &extra);
        key = "t:" + path;
        if (!KV_FileExists(path.c_str())) {
          // Added before the title is copied into the excerpt, so the note shows whether or not
          // titles are displayed.
          title += std::string(" ") + (extra.empty() ? kFileNotFoundNote : kImageMissingNote);
        }
        excerpt = show_title ? "" : title;
      } else if (want_icons) {
        const std::string application =
            SplitFileListEntry(query.FieldByName("FullApplicationPath").AsString());
        if (!application.empty()) key = "i:" + application;
      }
      window.Append(index, std::move(key), std::move(excerpt), std::move(title), true);
    }
  }
  window.Finish();
  query.Close();
}

}  // namespace mainwindow
