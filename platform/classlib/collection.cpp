/*
 * Owns the items of a collection and reports changes through Update, passing the changed item, or
 * null when the list as a whole changed. While the update count is above zero reports are held
 * back, and the last EndUpdate sends a single one.
 */
#include "platform/classlib/collection.h"

namespace classlib {

int TCollectionItem::Index() const {
  return collection_ == nullptr ? -1 : collection_->IndexOfItem(this);
}

void TCollectionItem::Changed() {
  if (collection_ != nullptr) collection_->Changed(this);
}

void TCollectionBase::EndUpdate() {
  // An EndUpdate without a matching begin is ignored, so the count cannot go negative.
  if (update_count_ > 0 && --update_count_ == 0) Update(nullptr);
}

void TCollectionBase::Changed(TCollectionItem* item) {
  if (update_count_ == 0) Update(item);
}

TCollectionItem& TCollectionBase::AddItem(std::unique_ptr<TCollectionItem> item) {
  item->collection_ = this;
  // The id stays with the item, while its index shifts when an earlier one is deleted.
  item->id_ = next_id_++;
  items_.push_back(std::move(item));
  Changed(nullptr);
  return *items_.back();
}

TCollectionItem& TCollectionBase::ItemAt(int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("List index out of bounds");
  return *items_[static_cast<std::size_t>(index)];
}

void TCollectionBase::Clear() {
  if (items_.empty()) return;
  BeginUpdate();
  items_.clear();
  EndUpdate();
}

void TCollectionBase::Delete(int index) {
  // Called for its range check, which throws before erase sees a bad index.
  ItemAt(index);
  items_.erase(items_.begin() + index);
  Changed(nullptr);
}

int TCollectionBase::IndexOfItem(const TCollectionItem* item) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == item) return static_cast<int>(i);
  }
  return -1;
}

TCollectionItem* TCollectionBase::FindItemID(int id) const {
  for (const auto& item : items_) {
    if (item->id_ == id) return item.get();
  }
  return nullptr;
}

}  // namespace classlib
