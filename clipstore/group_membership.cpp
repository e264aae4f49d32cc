// Group membership as SQL: a group's subtree collected through the group table, the
// conditions over ParentId built from it, the current group's condition, the recycle-bin
// caches and the group tree's filter.
#include <algorithm>

#include "clipstore/clip_hash_lookup.h"
#include "clipstore/clip_store.h"
#include "clipstore/error_reports.h"
#include "platform/classlib/database_error.h"
#include "platform/classlib/variant.h"

namespace clipstore {

std::string ClipStore::QuoteSqlString(const std::string& text) {
  return dbc::TLEDRAEngine::QuoteSQLString(text);
}

void ClipStore::CollectGroupSubtree(std::int32_t group_id, std::deque<std::int32_t>& list) {
  // One pass over the group table on a cursor of its own, in the order the walk by ParentId
  // gives (children by Index): the group queries' cursor and the tree's row stay where they are.
  const std::deque<std::int32_t> subtree = GroupSubtreeIds(group_id);
  list.insert(list.end(), subtree.begin(), subtree.end());
}

std::optional<std::deque<std::int32_t>> ClipStore::ReportedGroupSubtree(std::int32_t group_id) {
  std::deque<std::int32_t> ids;
  const bool collected = Reported(host_, "EX26", "EX27", "BuildSqlForRecursiveGroupMembership",
                                  [&] { CollectGroupSubtree(group_id, ids); });
  if (!collected) return std::nullopt;
  return ids;
}

std::string ClipStore::BuildSqlForRecursiveGroupMembership(std::int32_t group_id) {
  const std::optional<std::deque<std::int32_t>> ids = ReportedGroupSubtree(group_id);
  if (!ids) return std::string();
  std::string condition;
  for (std::int32_t id : *ids) {
    condition += (condition.empty() ? "ParentId = " : " OR ParentID = ") + std::to_string(id);
  }
  return "(" + condition + ")";
}

std::string ClipStore::BuildIndexFilter(const std::deque<std::int32_t>& list) {
  std::string filter;
  for (std::int32_t id : list) {
    filter += (filter.empty() ? "Index=" : " OR Index=") + std::to_string(id);
  }
  return filter;
}

bool ClipStore::IsGroupInSubtree(std::int32_t group_id, std::int32_t subtree_root_id) {
  const std::deque<std::int32_t> ids = GroupSubtreeIds(subtree_root_id);
  return std::find(ids.begin(), ids.end(), group_id) != ids.end();
}

void ClipStore::RefreshRecycleBinGroupIds() {
  RecycleBinGroupIds.clear();
  CollectGroupSubtree(GroupIdRecycleBin, RecycleBinGroupIds);
}

bool ClipStore::IsGroupInRecycleBin(std::int32_t group_id) const {
  return std::find(RecycleBinGroupIds.begin(), RecycleBinGroupIds.end(), group_id) !=
         RecycleBinGroupIds.end();
}

void ClipStore::UpdateCurrentGroup() {
  Reported(host_, "EX24", "EX25", "UpdateCurrentGroup", [&] {
    CurrentGroupTitle.clear();
    CurrentGroupId = TableGroups.FieldByName("Index").AsInteger();
    CurrentGroupTitle = TableGroups.FieldByName("Title").AsString();
    std::string membership;
    if (CurrentGroupId == GroupIdAll) {
      if (!host_.OptionChecked("CheckBoxShowRecycleOnAll")) {
        std::string recycled = BuildSqlForRecursiveGroupMembership(GroupIdRecycleBin);
        if (recycled.empty()) recycled = RecycleBinOnlyCondition();
        membership = "NOT (" + recycled + ")";
      }
    } else if (host_.OptionChecked("CheckBoxShowRecursive")) {
      const std::string subtree = BuildSqlForRecursiveGroupMembership(CurrentGroupId);
      if (!subtree.empty()) membership = "(" + subtree + ")";
    } else {
      membership = "(ParentId = " + std::to_string(CurrentGroupId) + ")";
    }
    CurrentGroupOrderBy.clear();
    CurrentGroupRowLimit = 0;
    CurrentGroupMembershipFilter = membership;
    CurrentGroupSqlFilter = membership;
    CurrentGroupConditionValid = true;
    CurrentGroupIsVirtual = TableGroups.FieldByName("IsVirtual").AsBoolean();
    if (CurrentGroupIsVirtual) {
      std::string condition = TableGroups.FieldByName("VirtualFilterStringM").AsString();
      ReplaceVirtualFilterVariables(condition);
      CurrentGroupConditionValid = condition.empty() || IsOneCondition(condition);
      if (!CurrentGroupConditionValid) {
        // Pasted into "(...)" a text such as "1=1) OR (1=1" would reach past its own
        // parentheses and past the protection clauses appended after it: it matches nothing,
        // and the commands that act on the group's clips refuse it.
        host_.ShowStatusMessageError("Error EX25: Invalid virtual group condition: " + condition,
                                     true);
        condition = "1=0";
      }
      if (!membership.empty() && !condition.empty()) {
        CurrentGroupSqlFilter = "( (" + membership + ") OR (" + condition + ") )";
      } else if (membership.empty()) {
        CurrentGroupSqlFilter = condition;
      }
      const std::string order = TableGroups.FieldByName("VirtualOrderString").AsString();
      if (!order.empty()) CurrentGroupOrderBy += " ORDER BY " + order;
      CurrentGroupRowLimit = TableGroups.FieldByName("VirtualOrderLimit").AsInteger();
    }
    host_.UpdateStatusBar();
  });
}

void ClipStore::RefreshCurrentGroup() {
  if (UpdatingCurrentGroup || !host_.GroupTreeEnabled() || !LEDRADatabase.Connected()) return;
  UpdatingCurrentGroup = true;
  host_.SetClearSelectionAfterFilter(true);
  UpdateCurrentGroup();
  host_.ForgetFocusedGridRow();
  host_.RequestFilterUpdate(100, false);
  UpdatingCurrentGroup = false;
}

void ClipStore::Update_TreeSqlFilter() {
  const std::int32_t current = TableGroups.IsEmpty() ? 0 : TableGroups.FieldByName("Index").AsInteger();
  GroupTreeSqlFilter.clear();
  if (host_.OptionChecked("CheckBoxHideRecyleBin") && !RecycleBinGroupIds.empty()) {
    GroupTreeSqlFilter = "NOT (" + BuildIndexFilter(RecycleBinGroupIds) + ")";
  }
  if (GroupTreeSqlFilter.empty()) {
    TableGroups.SetFilterText("");
    TableGroups.SetFiltered(false);
  } else {
    // A filter the table refuses is switched off before the report.
    try {
      TableGroups.SetFilterText(GroupTreeSqlFilter);
      TableGroups.SetFiltered(true);
    } catch (const std::exception&) {
      TableGroups.SetFiltered(false);
      Reported(host_, "EX38", "EX39", "Update_TreeSqlFilter", [] { throw; });
    }
  }
  TableGroups.Locate("Index", classlib::TVariant(std::to_string(current)), 0);
}

std::string ClipStore::RecycleBinOnlyCondition() const {
  return "(ParentId = " + std::to_string(GroupIdRecycleBin) + ")";
}

void ClipStore::RefreshRecycleBinSqlFilter() {
  RecycleBinSqlFilter = BuildSqlForRecursiveGroupMembership(GroupIdRecycleBin);
  // A tree that cannot be read still holds the bin itself: "NOT ()" must never be built, and
  // the smaller set errs on the safe side for a delete.
  if (RecycleBinSqlFilter.empty()) RecycleBinSqlFilter = RecycleBinOnlyCondition();
  ClipboardSqlFiltersStale = true;
}

const std::string& ClipStore::RecycleBinCondition() {
  if (RecycleBinSqlFilter.empty()) RefreshRecycleBinSqlFilter();
  return RecycleBinSqlFilter;
}

void ClipStore::RefreshGroupTree() {
  RefreshRecycleBinGroupIds();
  Update_TreeSqlFilter();
  RefreshRecycleBinSqlFilter();
  host_.ForgetDragTargetNode();
  TableGroups.FlushBuffers();
  host_.UpdateHotkeys();
}

}  // namespace clipstore
