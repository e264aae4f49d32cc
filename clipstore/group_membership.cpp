// Group membership as SQL: a group's subtree collected through the group table, the
// conditions over ParentId built from it, the current group's condition, the recycle-bin
// caches and the group tree's filter.
#include <algorithm>
#include <set>
#include <vector>

#include "clipstore/clip_store.h"
#include "platform/classlib/database_error.h"
#include "platform/classlib/variant.h"

namespace clipstore {

std::string ClipStore::QuoteSqlString(const std::string& text) {
  return dbc::TLEDRAEngine::QuoteSQLString(text);
}

namespace {

// The subtree walk with the groups already met.
void CollectSubtree(dbc::TLEDRAQuery& query, const std::string& table_name, std::int32_t id,
                    std::deque<std::int32_t>& list, std::set<std::int32_t>& seen) {
  if (!seen.insert(id).second) return;
  list.push_back(id);
  query.Close();
  query.SQL().SetText("select Index from " + table_name + " where ParentId = " +
                      std::to_string(id));
  query.ExecSQL();
  std::vector<std::int32_t> children;
  if (query.Active() && !query.IsEmpty()) {
    query.First();
    while (!query.Eof()) {
      children.push_back(query.FieldByName("Index").AsInteger());
      query.Next();
    }
  }
  // Closed before going down, so one query serves every level.
  query.Close();
  for (std::int32_t child : children) CollectSubtree(query, table_name, child, list, seen);
  query.Close();
}

}  // namespace

void ClipStore::CollectGroupSubtree(std::int32_t group_id, std::deque<std::int32_t>& list) {
  std::set<std::int32_t> seen;
  CollectSubtree(LEDRAQueryGroups, TableGroups.TableName(), group_id, list, seen);
}

std::string ClipStore::BuildSqlForRecursiveGroupMembership(std::int32_t group_id) {
  try {
    std::deque<std::int32_t> ids;
    CollectGroupSubtree(group_id, ids);
    std::string condition;
    for (std::int32_t id : ids) {
      condition += (condition.empty() ? "ParentId = " : " OR ParentID = ") + std::to_string(id);
    }
    return "(" + condition + ")";
  } catch (const classlib::EDatabaseError& error) {
    host_.ShowStatusMessageError("Error EX26: " + error.Message(), true);
  } catch (const classlib::Exception& error) {
    host_.ShowStatusMessageError("Error EX27: " + error.Message(), true);
  } catch (const std::exception&) {
    host_.ShowStatusMessageError("Exception in BuildSqlForRecursiveGroupMembership.", false);
  }
  return {};
}

std::string ClipStore::BuildIndexFilter(const std::deque<std::int32_t>& list) {
  std::string filter;
  for (std::int32_t id : list) {
    filter += (filter.empty() ? "Index=" : " OR Index=") + std::to_string(id);
  }
  return filter;
}

bool ClipStore::IsGroupInSubtree(std::int32_t group_id, std::int32_t subtree_root_id) {
  std::deque<std::int32_t> ids;
  CollectGroupSubtree(subtree_root_id, ids);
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
  try {
    CurrentGroupTitle.clear();
    CurrentGroupId = TableGroups.FieldByName("Index").AsInteger();
    CurrentGroupTitle = TableGroups.FieldByName("Title").AsString();
    std::string membership;
    if (CurrentGroupId == GroupIdAll) {
      if (!host_.OptionChecked("CheckBoxShowRecycleOnAll")) {
        membership = "NOT (" + BuildSqlForRecursiveGroupMembership(GroupIdRecycleBin) + ")";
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
  } catch (const classlib::EDatabaseError& error) {
    host_.ShowStatusMessageError("Error EX24: " + error.Message(), true);
  } catch (const classlib::Exception& error) {
    host_.ShowStatusMessageError("Error EX25: " + error.Message(), true);
  } catch (const std::exception&) {
    host_.ShowStatusMessageError("Exception in UpdateCurrentGroup.", false);
  }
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
    try {
      TableGroups.SetFilterText(GroupTreeSqlFilter);
      TableGroups.SetFiltered(true);
    } catch (const classlib::EDatabaseError& error) {
      TableGroups.SetFiltered(false);
      host_.ShowStatusMessageError("Error EX38: " + error.Message(), true);
    } catch (const classlib::Exception& error) {
      TableGroups.SetFiltered(false);
      host_.ShowStatusMessageError("Error EX39: " + error.Message(), true);
    } catch (const std::exception&) {
      TableGroups.SetFiltered(false);
      host_.ShowStatusMessageError("Exception in Update_TreeSqlFilter.", false);
    }
  }
  TableGroups.Locate("Index", classlib::TVariant(std::to_string(current)), 0);
}

void ClipStore::RefreshRecycleBinSqlFilter() {
  RecycleBinSqlFilter = BuildSqlForRecursiveGroupMembership(GroupIdRecycleBin);
  ClipboardSqlFiltersStale = true;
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
