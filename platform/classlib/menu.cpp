/*
 * Builds and searches a tree in which each item owns its sub-items and points back to its parent.
 * Add goes through Insert, so the parent link is set in one place.
 */
#include "platform/classlib/menu.h"

#include <algorithm>

namespace classlib {

TMenuItem& TMenuItem::Add(std::string name, std::string caption, std::function<void()> on_click) {
  return Insert(items_.size(), std::move(name), std::move(caption), std::move(on_click));
}

TMenuItem& TMenuItem::Insert(std::size_t position, std::string name, std::string caption,
                             std::function<void()> on_click) {
  position = std::min(position, items_.size());
  auto item = std::make_unique<TMenuItem>(std::move(name), std::move(caption));
  item->OnClick = std::move(on_click);
  item->parent_ = this;
  // The vector holds pointers, so the returned reference survives later insertions and ends when
  // the item is removed.
  return **items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), std::move(item));
}

void TMenuItem::RemoveAt(std::size_t position) {
  if (position < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
}

std::size_t TMenuItem::IndexOf(const std::string& name) const {
  const auto found = std::find_if(items_.begin(), items_.end(),
                                  [&](const auto& item) { return item->Name() == name; });
  // Without a match this equals the item count, which RemoveAt ignores.
  return static_cast<std::size_t>(found - items_.begin());
}

TMenuItem* TMenuItem::Find(const std::string& name) {
  // Depth first, this item before its sub-items: of duplicate names, the first met wins.
  if (name_ == name) return this;
  for (const auto& item : items_) {
    if (TMenuItem* found = item->Find(name)) return found;
  }
  return nullptr;
}

}  // namespace classlib
