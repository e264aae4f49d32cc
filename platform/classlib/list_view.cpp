/*
 * Splits selection into a silent path for code and click paths that first check usability and
 * range, then change state, then run the event. The view is told to refresh only by Clear here;
 * after Add the caller does it through Changed.
 */
#include "platform/classlib/list_view.h"

namespace classlib {

TListItem& TListView::Add(TListItem item) {
  items_.push_back(std::move(item));
  // The reference lasts only until a later Add or Clear, since the vector may move its items.
  return items_.back();
}

void TListView::Clear() {
  items_.clear();
  item_index_ = -1;
  Changed();
}

void TListView::SetItemIndex(int index) { item_index_ = index >= 0 && index < Count() ? index : -1; }

void TListView::ClickItem(int index) {
  if (!IsUsable() || index < 0 || index >= Count()) return;
  item_index_ = index;
  if (OnSelectItem) OnSelectItem(*this, index);
}

void TListView::DoubleClickItem(int index) {
  if (!IsUsable() || index < 0 || index >= Count()) return;
  ClickItem(index);
  if (OnDblClickItem) OnDblClickItem(*this, index);
}

void TListView::ToggleCheck(int index) {
  if (!IsUsable() || !Checkboxes || index < 0 || index >= Count()) return;
  Item(index).Checked = !Item(index).Checked;
  if (OnItemChecked) OnItemChecked(*this, index);
}

void TListView::ClickItemCaption(int index) {
  if (!IsUsable() || index < 0 || index >= Count()) return;
  ClickItem(index);
  if (OnClickCaption) OnClickCaption(*this, index);
}

}  // namespace classlib
