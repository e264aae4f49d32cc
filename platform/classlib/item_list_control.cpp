/*
 * Changes the choice after checking it against the items, then refreshes the view and runs
 * OnClick, so a handler already sees the new index. Property writes take the same path as code.
 */
#include "item_list_control.h"

namespace classlib {

bool TItemListControl::SetItemIndex(int item_index) {
  if (item_index < -1 || item_index >= static_cast<int>(items_.size())) return false;
  if (item_index == item_index_) return true;
  item_index_ = item_index;
  Changed();
  if (OnClick) OnClick(*this);
  return true;
}

bool TItemListControl::ChooseItem(int item_index) {
  if (item_index == item_index_) {
    if (item_index < 0 || item_index >= static_cast<int>(items_.size())) return false;
    // SetItemIndex returns early for an unchanged index, so a repeated pick has to run OnClick
    // here.
    if (OnClick) OnClick(*this);
    return true;
  }
  return SetItemIndex(item_index);
}

void TItemListControl::SetItems(TStringLines items) {
  items_ = std::move(items);
  // The old index could lie past the new items, where Text() would read.
  item_index_ = -1;
  Changed();
}

std::string TItemListControl::Text() const {
  return item_index_ < 0 ? std::string() : items_[static_cast<std::size_t>(item_index_)];
}

std::optional<TPropertyValue> TItemListControl::GetPropertyValue(std::string_view path) const {
  if (IsProperty(path, "ItemIndex")) return std::int64_t{item_index_};
  return std::nullopt;
}

bool TItemListControl::SetPropertyValue(std::string_view path, const TPropertyValue& value) {
  const std::int64_t* index = std::get_if<std::int64_t>(&value);
  if (!IsProperty(path, "ItemIndex") || index == nullptr) return false;
  // Checked in 64 bits before narrowing: cast first, 4294967296 would typically become 0 and pass.
  if (*index < -1 || *index >= static_cast<std::int64_t>(items_.size())) return false;
  return SetItemIndex(static_cast<int>(*index));
}

}  // namespace classlib
