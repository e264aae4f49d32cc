// TListBox, a list of text items with one selected item (ItemIndex, -1 for none) as a model.
// Setting the selection in code runs no event; the user's click and double click do.
#pragma once

#include <functional>
#include <string>

#include "platform/classlib/control.h"

namespace classlib {

class TListBox : public TControl {
 public:
  using TControl::TControl;

  const TStringLines& Items() const { return items_; }
  void SetItems(TStringLines items);
  void Clear() { SetItems({}); }
  void Add(std::string item) { items_.push_back(std::move(item)); }
  int Count() const { return static_cast<int>(items_.size()); }

  int ItemIndex() const { return item_index_; }
  // Kept within -1..Count-1: an index outside selects nothing.
  void SetItemIndex(int item_index);
  // The selected item's text, empty without a selection.
  std::string SelectedText() const;

  // The user's clicks on an item: it becomes the selection, then the event runs. Nothing
  // while the list cannot be used.
  void ClickItem(int item_index);
  void DoubleClickItem(int item_index);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;

  // Set for a list whose items each show a check box: whether the item is checked, and what
  // the user's click on the box does.
  std::function<bool(int index)> ItemChecked;
  std::function<void(int index, bool checked)> OnCheckItem;
  // Set for a list whose items the user may rename in place: whether the item may be edited,
  // and what the end of the edit does with the typed text (the list keeps its items itself).
  std::function<bool(int index)> CanEditItem;
  std::function<void(int index, const std::string& text)> OnEditItem;

 private:
  TStringLines items_;
  int item_index_ = -1;
};

}  // namespace classlib
