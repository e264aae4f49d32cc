// TListView, a report-style list as a model: columns with captions and widths, items with a
// caption, sub-item texts, the program's data number and an optional check mark, and one
// selected item (-1 for none). Selecting in code runs no event; the user's click does.
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/control.h"
#include "platform/classlib/menu.h"
#include "platform/classlib/view.h"

namespace classlib {

struct TListColumn {
  std::string Caption;
  std::int32_t Width = 0;  // pixels; 0: fitted to the contents
};

struct TListItem {
  std::string Caption;
  std::vector<std::string> SubItems;
  std::int64_t Data = 0;
  bool Checked = false;
};

class TListView : public TControl {
 public:
  TListView(std::string name, std::vector<TListColumn> columns)
      : TControl(std::move(name)), columns_(std::move(columns)) {}

  const std::vector<TListColumn>& Columns() const { return columns_; }
  // Each item shows a check box the user may toggle.
  bool Checkboxes = false;
  // A list without a header row shows its columns' cells only.
  bool ShowColumnHeaders = true;
  // The cells after the first are drawn in the grey of disabled text: notes, not names.
  bool GreySubItems = false;
  // The menu the view pops up on a right click, after selecting the row under the pointer;
  // null for none. The menu must outlive the list.
  TMenu* PopupMenu = nullptr;
  // The desktop's icon of a row (a theme icon name or a picture's path); empty or unset: none.
  std::function<std::string(int row)> ItemIcon;

  const std::vector<TListItem>& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // Requires: 0 <= index < Count().
  TListItem& Item(int index) { return items_.at(static_cast<std::size_t>(index)); }
  const TListItem& Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  TListItem& Add(TListItem item);
  // Empties the list and the selection.
  void Clear();

  int ItemIndex() const { return item_index_; }
  // Kept within -1..Count-1: an index outside selects nothing.
  void SetItemIndex(int index);
  const TListItem* Selected() const { return item_index_ < 0 ? nullptr : &Item(item_index_); }

  // The user's click on an item: it becomes the selection, then OnSelectItem runs. Nothing
  // while the list cannot be used.
  void ClickItem(int index);
  // The user's click on an item's check box.
  void ToggleCheck(int index);
  // The user's click on an item's text rather than its check box: a click (ClickItem), then
  // OnClickCaption.
  void ClickItemCaption(int index);
  // The user's double click: the item is selected (OnSelectItem), then OnDblClickItem runs.
  void DoubleClickItem(int index);

  std::function<void(TListView&, int index)> OnSelectItem;
  std::function<void(TListView&, int index)> OnDblClickItem;
  // After the user's click changed an item's check mark.
  std::function<void(TListView&, int index)> OnItemChecked;
  std::function<void(TListView&, int index)> OnClickCaption;

  void SetView(std::unique_ptr<TView> view) { view_ = std::move(view); }
  // Tells the view to show the list anew (after a batch of Add calls).
  void Changed() {
    if (view_) view_->Refresh();
  }

 private:
  std::vector<TListColumn> columns_;
  std::vector<TListItem> items_;
  int item_index_ = -1;
  std::unique_ptr<TView> view_;
};

}  // namespace classlib
