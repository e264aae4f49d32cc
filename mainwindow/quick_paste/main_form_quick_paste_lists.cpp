// TMainForm's reads for the quick-paste menus: a group's clips (a virtual group's filter joined
// with the clips filed in it directly), its child groups and its image, and the images of clip
// items (source program icons and picture thumbnails). Only the fields a caption needs are
// fetched: never the clip texts or blobs.
#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/quick_paste/quick_paste_order.h"
#include "mainwindow/quick_paste/quick_paste_tags.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/group_images.h"
#include "platform/classlib/image_combo_box.h"
#include "util/kv_existence.h"

namespace mainwindow {

using quickpaste::kFileNotFoundNote;
using quickpaste::kImageMissingNote;

// Format 1: a picture clip, its picture in the file its FileList names first.
bool TMainForm::IsImageClipFormat(std::int32_t clip_format_num) { return clip_format_num == 1; }

namespace {

TBitmap BitmapOfIcon(const desktop::IconPicture& icon) {
  const auto side = static_cast<std::size_t>(icon.pixels);
  if (icon.Empty() || icon.rgba.size() != side * side * 4) return {};
  TBitmap picture(icon.pixels, icon.pixels);
  for (std::int32_t y = 0; y < icon.pixels; ++y) {
    for (std::int32_t x = 0; x < icon.pixels; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * side + static_cast<std::size_t>(x)) * 4;
      picture.At(x, y) = {icon.rgba[at], icon.rgba[at + 1], icon.rgba[at + 2], icon.rgba[at + 3]};
    }
  }
  return picture;
}

// The program's icon as a picture of the list: the one its window last seen in front shows,
// else the desktop's; empty when neither has one.
TBitmap ProgramIconPicture(desktop::Platform& platform, desktop::WindowHandle window,
                           const std::string& path, std::int32_t pixels) {
  if (window != desktop::kNoWindow && platform.Windows().IsWindow(window)) {
    TBitmap shown = BitmapOfIcon(platform.Windows().WindowIcon(window, pixels));
    if (!shown.Empty()) return shown;
  }
  desktop::ProgramIcons* icons = platform.Icons();
  return icons == nullptr ? TBitmap() : BitmapOfIcon(icons->IconOf(path, pixels));
}

}  // namespace

std::int32_t TMainForm::GetSystemIconIndex(const std::string& path) {
  // Only local programs have an icon: a path that names an existing file.
  if (path.empty() || path.front() != '/' || !KV_FileExists(path.c_str())) return -1;
  const auto found = std::find(SystemIconPaths.begin(), SystemIconPaths.end(), path);
  if (found != SystemIconPaths.end()) return static_cast<std::int32_t>(found - SystemIconPaths.begin());
  // Every program gets an index, as the shell gives one: a desktop without icons leaves the
  // picture empty and the item shows none.
  SystemIconPaths.push_back(path);
  const auto window = SourceIconWindows.find(path);
  ImageListSystem.Add(ProgramIconPicture(
      platform_, window == SourceIconWindows.end() ? desktop::kNoWindow : window->second, path,
      ImageListSystem.Width()));
  return static_cast<std::int32_t>(SystemIconPaths.size() - 1);
}

const TCustomImageList* TMainForm::MenuImageList(const std::string& images) const {
  if (images == quickpaste::kSystemImages) return &ImageListSystem;
  if (images == quickpaste::kThumbnailImages) return &ImageListExternalFiles;
  return nullptr;
}

void TMainForm::FillImageComboIndexes(classlib::TImageComboBox& combo) const {
  int count = 0;
  if (combo.Images == quickpaste::kGroupImages) {
    count = classlib::kGroupImageCount;
  } else if (const TCustomImageList* list = MenuImageList(combo.Images)) {
    count = list->Count();
  }
  classlib::TStringLines items;
  std::vector<int> images;
  for (int i = 0; i < count; ++i) {
    items.push_back(std::to_string(i) + "|");
    images.push_back(i);
  }
  combo.SetImageItems(std::move(items), std::move(images));
}

bool TMainForm::GetGroupImageIndex(std::int32_t group_index, std::int32_t& image_index) {
  clipstore::ClipStore& store = *Store();
  dbc::TLEDRAQuery& query = store.LEDRAQueryGroups;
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

// The columns an ORDER BY list names (each item's first word) that `fields` lacks, each with a
// leading comma: the engine sorts only on selected columns.
std::string QuickPasteOrderColumns(const std::string& fields, const std::string& order_by) {
  std::string columns = fields;
  std::size_t start = 0;
  while (start <= order_by.size()) {
    const std::size_t end = std::min(order_by.find(',', start), order_by.size());
    const std::string item = order_by.substr(start, end - start);
    const std::size_t first = item.find_first_not_of(" \t");
    if (first != std::string::npos) {
      const std::string name = item.substr(first, item.find_first_of(" \t", first) - first);
      std::string lower_columns = columns + ",", lower_name = "," + name + ",";
      for (std::string* text : {&lower_columns, &lower_name}) {
        std::transform(text->begin(), text->end(), text->begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      }
      if (lower_columns.find(lower_name) == std::string::npos) columns += "," + name;
    }
    start = end + 1;
  }
  return columns;
}

}  // namespace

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
    if (filter.empty()) is_virtual = false;
  }
  const std::string group = std::to_string(group_index);
  const std::string condition =
      is_virtual ? "(ParentId = " + group + ") OR (" + filter + ")" : "ParentId = " + group;
  const std::string order_by = order.empty() ? "Ordering,ModificationDateTime" : order;
  const std::string sort_fields = ",ModificationDateTime,CreationDateTime,Ordering";
  std::string fields = sort_fields;
  const bool want_images = want_icons || want_thumbnails;
  if (want_images) fields += ",ClipFormatNum,FullApplicationPath";
  if (want_thumbnails) fields += ",FileList";
  const std::string from = " from " + store.TableClips.TableName() + " where ";
  dbc::TLEDRAQuery& query = store.LEDRAQueryClipHelper;
  const bool show_title = options_->CheckBoxQpShowTitle.Checked();
  // The current row's captions and image key, in the lists' slot.
  const auto read_texts = [&](std::size_t slot) {
    std::string excerpt = query.FieldByName("ExcerptText").AsString();
    std::string title = query.FieldByName("Title").AsString();
    std::string key;
    if (want_images && want_thumbnails &&
        IsImageClipFormat(query.FieldByName("ClipFormatNum").AsInteger())) {
      std::string extra;
      const std::string path = SplitFileListEntry(query.FieldByName("FileList").AsString(), &extra);
      key = "t:" + path;
      if (!KV_FileExists(path.c_str())) {
        title += std::string(" ") + (extra.empty() ? kFileNotFoundNote : kImageMissingNote);
      }
      excerpt = show_title ? "" : title;
    } else if (want_icons) {
      const std::string application =
          SplitFileListEntry(query.FieldByName("FullApplicationPath").AsString());
      if (!application.empty()) key = "i:" + application;
    }
    lists.image_keys[slot] = std::move(key);
    lists.excerpts[slot] = std::move(excerpt);
    lists.titles[slot] = std::move(title);
  };
  const auto size_texts = [&] {
    if (!want_texts) return;
    lists.image_keys.resize(lists.indexes.size());
    lists.excerpts.resize(lists.indexes.size());
    lists.titles.resize(lists.indexes.size());
  };

  query.Close();
  if (keep_last == 0) {
    query.SQL().SetText("select Index,Title,ExcerptText" + fields + from + condition +
                        " ORDER BY " + order_by);
    query.ExecSQL();
    if (query.Active() && !query.IsEmpty()) {
      for (query.First(); !query.Eof(); query.Next()) {
        lists.indexes.push_back(query.FieldByName("Index").AsInteger());
        size_texts();
        if (want_texts) read_texts(lists.indexes.size() - 1);
      }
    }
    query.Close();
    return;
  }

  // A menu shows only the last rows of the order, read with the sort columns alone; only the
  // shown clips' texts are fetched. An order running one way is asked for backwards with TOP,
  // so the engine keeps just those rows; a mixed one is sorted whole and walked back from its
  // end.
  const std::string selected = "select Index" + QuickPasteOrderColumns(sort_fields, order_by);
  const std::optional<std::string> reversed = quickpaste::ReversedOrderBy(order_by);
  if (reversed) {
    query.SQL().SetText(selected + from + condition + " ORDER BY " + *reversed + " TOP " +
                        std::to_string(keep_last));
    query.ExecSQL();
    if (query.Active() && !query.IsEmpty()) {
      for (query.First(); !query.Eof(); query.Next()) {
        lists.indexes.push_back(query.FieldByName("Index").AsInteger());
      }
    }
  } else {
    query.SQL().SetText(selected + from + condition + " ORDER BY " + order_by);
    query.ExecSQL();
    if (query.Active() && !query.IsEmpty()) {
      query.Last();
      do {
        lists.indexes.push_back(query.FieldByName("Index").AsInteger());
      } while (lists.indexes.size() < keep_last && query.MoveBy(-1) != 0);
    }
  }
  std::reverse(lists.indexes.begin(), lists.indexes.end());
  query.Close();
  if (!want_texts || lists.indexes.empty()) return;
  size_texts();
  std::unordered_map<std::int32_t, std::size_t> slots;
  std::string list;
  for (std::size_t slot = 0; slot < lists.indexes.size(); ++slot) {
    slots.emplace(lists.indexes[slot], slot);
    list += (slot == 0 ? "" : ",") + std::to_string(lists.indexes[slot]);
  }
  query.SQL().SetText("select Index,Title,ExcerptText" + fields + from + "Index IN (" + list + ")");
  query.ExecSQL();
  if (query.Active() && !query.IsEmpty()) {
    for (query.First(); !query.Eof(); query.Next()) {
      const auto found = slots.find(query.FieldByName("Index").AsInteger());
      if (found != slots.end()) read_texts(found->second);
    }
  }
  query.Close();
}

}  // namespace mainwindow
