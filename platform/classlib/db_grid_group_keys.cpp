// TDBGrid's group header rows under the keyboard: the cursor on a header row, and the keys
// that fold and open a group as a tree's keys fold and open a node.
#include "platform/classlib/db_grid.h"
#include "platform/classlib/virtual_keys.h"

namespace classlib {

void TDBGrid::FocusGroupRow(std::size_t group) {
  if (group >= Groups().size()) return;
  focused_group_ = static_cast<int>(group);
  Changed();
}

int TDBGrid::FocusedGroup() {
  // A refilter or an edit may have left fewer groups.
  if (focused_group_ >= static_cast<int>(Groups().size())) focused_group_ = -1;
  return focused_group_;
}

bool TDBGrid::GroupRowKey(std::uint16_t key) {
  if (key != kVkLeft && key != kVkRight) return false;
  const std::vector<TGridGroup>& groups = Groups();
  if (groups.empty()) return false;
  if (FocusedGroup() < 0) {
    // On a grid row only Left is used: to its group's header row.
    const int shown = ShownRowOf(FocusedRow());
    if (key != kVkLeft || shown < 0) return false;
    FocusGroupRow(static_cast<std::size_t>(ShownRow(shown).Group));
    return true;
  }
  const auto group = static_cast<std::size_t>(focused_group_);
  const bool folded = GroupFolded(group);
  if (key == kVkLeft) {
    SetGroupFolded(group, true);
  } else if (folded) {
    SetGroupFolded(group, false);
  } else if (groups[group].RowCount > 0) {
    FocusRow(groups[group].FirstRow);
  }
  return true;
}

}  // namespace classlib
