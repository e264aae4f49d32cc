// TGroupPicker, the image combo box that chooses a clip group: one item per group with its
// description (the title behind dots for its depth), its image and its Index. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/control.h"

namespace mainwindow {

struct TGroupPickerItem {
  std::string Description;
  std::int32_t ImageIndex = 0;
  std::int32_t Value = 0;  // the group's Index
  bool operator==(const TGroupPickerItem&) const = default;
};

class TGroupPicker : public classlib::TControl {
 public:
  using TControl::TControl;

  std::vector<TGroupPickerItem> Items;
  int ItemIndex = -1;
  int DropDownRows = 20;

  void Clear() {
    Items.clear();
    ItemIndex = -1;
  }
  // The chosen group's Index, -1 when nothing is chosen.
  std::int32_t Value() const {
    return ItemIndex >= 0 && ItemIndex < static_cast<int>(Items.size()) ? Items[ItemIndex].Value
                                                                         : -1;
  }
  // Chooses the first item of the Index; false (and no change) when there is none.
  bool SelectValue(std::int32_t value) {
    for (std::size_t i = 0; i < Items.size(); ++i) {
      if (Items[i].Value != value) continue;
      ItemIndex = static_cast<int>(i);
      return true;
    }
    return false;
  }
};

}  // namespace mainwindow
