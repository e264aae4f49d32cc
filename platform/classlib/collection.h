// The class library's collection: an ordered list of owned items of one kind, each knowing its
// position and a stable id, with update brackets that hold back change notices until the
// outermost EndUpdate. Field definitions, parameters and function definitions are collections.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace classlib {

class TCollectionBase;

class TCollectionItem {
 public:
  virtual ~TCollectionItem() = default;
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;

  TCollectionBase* Collection() const { return collection_; }
  // Position in the collection; -1 outside one.
  int Index() const;
  // Unique within the collection for its lifetime.
  int ID() const { return id_; }
  virtual std::string DisplayName() const { return {}; }

 protected:
  TCollectionItem() = default;
  // Tells the collection this item changed.
  void Changed();

 private:
  friend class TCollectionBase;
  TCollectionBase* collection_ = nullptr;
  int id_ = 0;
};

class TCollectionBase {
 public:
  virtual ~TCollectionBase() = default;
  TCollectionBase(const TCollectionBase&) = delete;
  TCollectionBase& operator=(const TCollectionBase&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  void BeginUpdate() { ++update_count_; }
  // The outermost EndUpdate sends one change notice for the whole collection.
  void EndUpdate();
  int UpdateCount() const { return update_count_; }
  void Clear();
  // std::out_of_range for a bad index.
  void Delete(int index);
  int IndexOfItem(const TCollectionItem* item) const;
  TCollectionItem* FindItemID(int id) const;

 protected:
  TCollectionBase() = default;
  TCollectionItem& AddItem(std::unique_ptr<TCollectionItem> item);
  TCollectionItem& ItemAt(int index) const;
  // Called after a change: the item, or nullptr for the whole collection; never inside an
  // update bracket.
  virtual void Update(TCollectionItem*) {}

 private:
  friend class TCollectionItem;
  void Changed(TCollectionItem* item);

  std::vector<std::unique_ptr<TCollectionItem>> items_;
  int next_id_ = 0;
  int update_count_ = 0;
};

template <typename Item>
class TCollection : public TCollectionBase {
 public:
  template <typename... Args>
  Item& Add(Args&&... args) {
    return static_cast<Item&>(AddItem(std::make_unique<Item>(std::forward<Args>(args)...)));
  }
  Item& operator[](int index) const { return static_cast<Item&>(ItemAt(index)); }
  Item* FindID(int id) const { return static_cast<Item*>(FindItemID(id)); }
};

}  // namespace classlib
