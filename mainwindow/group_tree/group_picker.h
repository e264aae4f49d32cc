// TGroupPicker, the image combo box that chooses a clip group: one item per group with its
// description (the title behind dots for its depth), its image and its Index. A combo box
// of the descriptions to every view. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/item_list_control.h"

namespace mainwindow {

struct TGroupPickerItem {
  std::string Description;
  std::int32_t ImageIndex = 0;
  std::int32_t Value = 0;  // the group's Index
  bool operator==(const TGroupPickerItem&) const = default;
};

class TGroupPicker : public classlib::TComboBox {
 public:
  explicit TGroupPicker(std::string name) : TComboBox(std::move(name), {}, -1) {}

  int DropDownRows = 20;

  const std::vector<TGroupPickerItem>& Groups() const { return groups_; }
  // New groups drop the choice.
  void SetGroups(std::vector<TGroupPickerItem> groups) {
    groups_ = std::move(groups);
    classlib::TStringLines descriptions;
    for (const TGroupPickerItem& group : groups_) descriptions.push_back(group.Description);
    SetItems(std::move(descriptions));
  }
  void Clear() { SetGroups({}); }
  // The chosen group's Index, -1 when nothing is chosen.
  std::int32_t Value() const {
    const int chosen = ItemIndex();
    return chosen >= 0 && chosen < static_cast<int>(groups_.size()) ? groups_[chosen].Value : -1;
  }
  // Chooses the first item of the Index; false (and no change) when there is none.
  bool SelectValue(std::int32_t value) {
    for (std::size_t i = 0; i < groups_.size(); ++i) {
      if (groups_[i].Value == value) return SetItemIndex(static_cast<int>(i));
    }
    return false;
  }

 private:
  std::vector<TGroupPickerItem> groups_;
};

}  // namespace mainwindow
