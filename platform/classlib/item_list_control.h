// Controls that choose one of their items (combo boxes, radio groups): Items and ItemIndex,
// -1 for no choice; a change runs OnClick. An index beyond the items is refused.
#pragma once

#include <memory>

#include "platform/classlib/control.h"
#include "platform/classlib/view.h"

namespace classlib {

class TItemListControl : public TControl {
 public:
  TItemListControl(std::string name, TStringLines items, int item_index)
      : TControl(std::move(name)), items_(std::move(items)), item_index_(item_index) {}

  const TStringLines& Items() const { return items_; }
  int ItemIndex() const { return item_index_; }
  // False, and no change, for an index outside -1..items-1.
  bool SetItemIndex(int item_index);
  // The chosen item's text, empty without a choice.
  std::string Text() const;
  // New items drop the choice (without OnClick).
  void SetItems(TStringLines items);
  // New items and choice, as a list is filled again (without OnClick). An index outside the
  // new items chooses none.
  void SetItems(TStringLines items, int item_index);
  // The user's pick: the choice, and OnClick even when it was the choice already. False for an
  // index outside the items.
  bool ChooseItem(int item_index);

  TNotifyEvent OnClick;

  std::optional<TPropertyValue> GetPropertyValue(std::string_view path) const override;
  bool SetPropertyValue(std::string_view path, const TPropertyValue& value) override;

  // A view of a control shown outside a dialog; refreshed after each change.
  void SetView(std::unique_ptr<TView> view) { view_ = std::move(view); }

 private:
  void Changed() {
    if (view_) view_->Refresh();
  }

  TStringLines items_;
  int item_index_;
  std::unique_ptr<TView> view_;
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
