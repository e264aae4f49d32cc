/*
 * Keeps the selection at -1 or on an existing row whenever items are replaced or picked.
 */
#include "platform/classlib/list_box.h"

namespace classlib {

void TListBox::SetItems(TStringLines items) {
  items_ = std::move(items);
  item_index_ = -1;
}

void TListBox::SetItemIndex(int item_index) {
  // With three items, 2 is kept, while 3 and -5 both become -1.
  item_index_ = item_index >= 0 && item_index < Count() ? item_index : -1;
}

std::string TListBox::SelectedText() const {
  return item_index_ < 0 ? std::string() : items_[static_cast<std::size_t>(item_index_)];
}

void TListBox::ClickItem(int item_index) {
  if (!IsUsable()) return;
  SetItemIndex(item_index);
  // Runs even when the index was outside and the selection became -1.
  if (OnClick) OnClick(*this);
}

void TListBox::DoubleClickItem(int item_index) {
  if (!IsUsable()) return;
  SetItemIndex(item_index);
  if (OnDblClick) OnDblClick(*this);
}

}  // namespace classlib
