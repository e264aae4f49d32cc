// Controls that choose one of their items (combo boxes, radio groups): Items and ItemIndex,
// -1 for no choice; a change runs OnClick. An index beyond the items is refused.
#pragma once

#include "platform/classlib/control.h"

namespace classlib {

class TItemListControl : public TControl {
 public:
  TItemListControl(std::string name, TStringLines items, int item_index)
      : TControl(std::move(name)), items_(std::move(items)), item_index_(item_index) {}

  const TStringLines& Items() const { return items_; }
  int ItemIndex() const { return item_index_; }
  // False, and no change, for an index outside -1..items-1.
  bool SetItemIndex(int item_index);
  // New items and choice from code, as a list is filled again: no event runs. An index
  // outside the new items chooses none.
  void SetItems(TStringLines items, int item_index);
  // The chosen item's text, empty without a choice.
  std::string Text() const;

  TNotifyEvent OnClick;

  std::optional<TPropertyValue> GetPropertyValue(std::string_view path) const override;
  bool SetPropertyValue(std::string_view path, const TPropertyValue& value) override;

 private:
  TStringLines items_;
  int item_index_;
};

class TComboBox : public TItemListControl {
 public:
  using TItemListControl::TItemListControl;
};

class TRadioGroup : public TItemListControl {
 public:
  using TItemListControl::TItemListControl;
};

}  // namespace classlib
