// Deleting clips and groups in two stages: outside the recycle bin a delete moves (clips to
// "Ungrouped", groups under "Recycle Bin"), inside it rows go for good with their image files.
// Protected rows are never removed, and the aging moves between the clipboard groups.
#include "clipstore/clip_store.h"
#include "clipstore/error_reports.h"
#include "platform/classlib/database_error.h"
#include "platform/classlib/variant.h"

namespace clipstore {

namespace {

using Icon = ClipStoreHost::BoxIcon;

// These clauses start with AND and are appended to a condition, which must be in parentheses: AND
// binds tighter than OR, so after "ParentId=1 OR ParentId=2" the clause would guard the second
// group alone.
constexpr char kKeepProtected[] = " AND NOT (Protected=true)";
constexpr char kKeepProtectedAndFavorites[] = " AND NOT (Protected=true) AND NOT (IsFavorite=true)";
constexpr char kMoveRootOut[] =
    "You need to move the root group 'All' out of this group before you can delete it.";

// " AND ( ModificationDateTime <=<the quoted moment>)".
std::string NotModifiedSince(classlib::TDateTime moment) {
  // A row modified exactly at the moment still matches, because the comparison is <=.
  return " AND ( ModificationDateTime <=" +
         ClipStore::QuoteSqlString(dbc::TLEDRAEngine::DateTimeToSQLStr(moment, false)) + ")";
}

}  // namespace

// Picks at most one question, the gravest case first: inside the recycle bin, then "All" while it
// shows the bin, then a virtual group, then a plain delete. The choice affects the wording only;
// MoveSelectedClipsToGroup decides for each clip whether it is moved or removed.
void ClipStore::DeleteItemClick() {
  const int selected = host_.SelectedClipCount();
  if (selected == 0) {
    host_.ShowBox("There are no clips currently selected", "Information", Icon::kInformation);
    return;
  }
  const std::string count =
      selected == 1 ? "1 selected clip" : std::to_string(selected) + " selected clips";
  if (host_.OptionChecked("CheckBoxConfirmDeleteItems")) {
    std::string question;
    Icon icon = Icon::kWarning;
    if (IsGroupInRecycleBin(CurrentGroupId)) {
      question = "Really *PERMANENTLY* delete the " + count +
                 "?\r\n\r\nDeletion is permanent since you are in a recycle bin group.";
    } else if (CurrentGroupId == GroupIdAll && host_.OptionChecked("CheckBoxShowRecycleOnAll")) {
      question = "Really delete the " + count +
                 "?\r\n\r\nDeletion of any clips in the recycle bin is *PERMANENT*.";
    } else if (CurrentGroupIsVirtual) {
      question = "Really delete the " + count +
                 "?\r\n\r\nYou are in a virtual folder; deleting virtual items will delete them "
                 "from their true home group, not just from this view.";
    } else if (!host_.OptionChecked("CheckBoxNoConfirmRecycle")) {
      question = "Really delete the " + count + "?";
      icon = Icon::kQuestion;
    }
    // The question stays empty for a plain delete with CheckBoxNoConfirmRecycle set, and the
    // delete then goes on unasked.
    if (!question.empty() && !host_.Confirm(question, icon)) return;
  }
  DeleteSelectedClips();
}

// Takes the selected ids from the grid into SelectedClipIds, which MoveSelectedClipsToGroup uses
// up. The -1 asks it to delete rather than to move to a given group.
void ClipStore::DeleteSelectedClips() {
  host_.RememberFocusedGridRow();
  SelectedClipIds.clear();
  host_.CollectSelectedClipIds(SelectedClipIds);
  MoveSelectedClipsToGroup(-1);
  host_.RequestFilterUpdate(100, true);
}

// Acts on the current row of TableGroups. A return inside the lambda leaves only the lambda, so
// the cancel, the tree refresh and the closing EndGroupTreeUpdate below are still reached.
void ClipStore::ItemDeleteGroupClick() {
  if (TableGroups.IsEmpty()) return;
  bool tree_update = false;
  Reported(host_, "EX34", "EX35", "ItemDeleteGroupClick", [&] {
    const bool clear_protection = TableGroups.FieldByName("Protected").AsBoolean();
    if (clear_protection && !host_.OptionChecked("CheckBoxAllowDeleteProtected")) {
      host_.ShowBox("Sorry, but this built-in group is needed; you may not delete it.", "Error..",
                    Icon::kError);
      return;
    }
    const std::int32_t id = TableGroups.FieldByName("Index").AsInteger();
    // Deleting a group that holds "All" would take the root of the tree along.
    if (IsGroupInSubtree(GroupIdAll, id)) {
      host_.ShowBox(kMoveRootOut, "Error..", Icon::kError);
      return;
    }
    // The cleared flag is stored before anything acts on the group: left in the edit buffer
    // it would keep the permanent deletion's statements from removing the group.
    const auto unprotect = [&] {
      // Called only once the user has agreed, so a declined question leaves the group protected.
      if (!clear_protection) return;
      TableGroups.Edit();
      TableGroups.FieldByName("Protected").SetAsBoolean(false);
      PostOrCancel(TableGroups);
    };
    const bool confirm = host_.OptionChecked("CheckBoxConfirmDeleteItems");
    host_.BeginGroupTreeUpdate();
    // Pairs the EndGroupTreeUpdate at the end with this begin: the refusals above return before an
    // update was begun.
    tree_update = true;
    if (IsGroupInRecycleBin(id)) {
      if (!confirm || host_.Confirm("Are you sure you want to *PERMANENTLY* delete this group and "
                                    "*ALL* of its contents?\r\n\r\nDeletion is permanent since "
                                    "you have selected a group in the recycle bin.",
                                    Icon::kWarning)) {
        unprotect();
        DeleteAllGroupsWithParentIdIncludingId(id, "");
      }
      return;
    }
    if (confirm && !host_.Confirm("Are you sure you want to delete (move to recycle bin) this "
                                  "group and ALL of its contents?",
                                  Icon::kWarning)) {
      return;
    }
    unprotect();
    // Asked before the group gets its new parent, while the tree still has its old shape. If group
    // 7 holds the recycle bin, putting 7 under the bin makes each the ancestor of the other until
    // the bin is moved to "All" below.
    const bool holds_recycle_bin = IsGroupInSubtree(GroupIdRecycleBin, id);
    if (holds_recycle_bin) host_.SetGroupTreeEnabled(false);
    TableGroups.Edit();
    // Only the group's own row changes. Its subgroups and clips refer to it by ParentId and so
    // come along without being touched.
    TableGroups.FieldByName("ParentId").SetAsInteger(GroupIdRecycleBin);
    TableGroups.FieldByName("ParentGroup").SetAsString("Recycle Bin");
    TableGroups.FieldByName("ModificationDateTime").SetAsDateTime(host_.GetCurrentDateTime());
    PostOrCancel(TableGroups);
    if (holds_recycle_bin) {
      // The recycle bin would now lie inside itself: it goes back under "All".
      MoveUsingSqlFilter("(Index=" + std::to_string(GroupIdRecycleBin) + ")", TableGroups,
                         GroupIdAll, "All");
      host_.SetGroupTreeEnabled(true);
    }
  });
  // An edit still open here was not posted; it is dropped so that it cannot be stored by a later
  // action.
  if (TableGroups.State() == classlib::dsEdit) TableGroups.Cancel();
  RefreshGroupTree();
  if (tree_update) host_.EndGroupTreeUpdate();
}

// Removes a group with its subtree for good, after moving out what is protected. A non-empty extra
// is ANDed to every statement and so narrows both the moves and the deletions. The result is false
// only when the group holds "All"; an empty membership condition deletes nothing and still gives
// true.
bool ClipStore::DeleteAllGroupsWithParentIdIncludingId(std::int32_t group_id,
                                                       const std::string& extra) {
  bool result = true;
  Reported(host_, "EX36", "EX37", "DeleteAllGroupsWithParentIdIncludingId", [&] {
    if (IsGroupInSubtree(GroupIdAll, group_id)) {
      host_.ShowBox(kMoveRootOut, "Error..", Icon::kError);
      result = false;
      return;
    }
    const std::string also = extra.empty() ? "" : " AND (" + extra + ")";
    // The cursor's row may be among those deleted, so its id and its parent's id are noted for the
    // search at the end.
    const std::int32_t current = TableGroups.IsEmpty() ? 0 : TableGroups.FieldByName("Index").AsInteger();
    const std::int32_t current_parent =
        TableGroups.IsEmpty() ? 0 : TableGroups.FieldByName("ParentId").AsInteger();
    std::string members = BuildSqlForRecursiveGroupMembership(group_id);
    // Statements over an empty condition would match every row: nothing is deleted then.
    if (members.empty()) return;
    // The root is written back as having no parent: ParentId -1 and an empty title.
    MoveUsingSqlFilter("(Index=" + std::to_string(GroupIdAll) + ")" + also, TableGroups, -1, "");
    // Protected groups outside BuiltinGroupsFilter are lifted out to "All". Built-in ones stay
    // where they are, and the protection clause of the last deletion keeps their rows.
    MoveUsingSqlFilter("(" + members + ") AND (Protected=true) AND NOT (" + BuiltinGroupsFilter +
                           ")" + also,
                       TableGroups, GroupIdAll, "All");
    // Built again because the tree has changed: a group just moved to "All" took its subtree with
    // it, and the old condition would still match the clips and subgroups in there.
    members = BuildSqlForRecursiveGroupMembership(group_id);
    if (members.empty()) return;
    MoveUsingSqlFilter("(" + members + ") AND (Protected=true)" + also, TableClips, GroupIdAll,
                       "All");
    // Clips go before groups, while the rows of the groups they belong to still exist. Protected
    // clips have been moved to "All" by now; the clause still guards them here.
    DeleteUsingSqlFilter("(" + members + ")" + kKeepProtected + also, TableClips);
    // The membership condition covers what lies in the group, so the group's own row is added by
    // its Index.
    DeleteUsingSqlFilter("(Index=" + std::to_string(group_id) + " OR " + members + ")" +
                             kKeepProtected + also,
                         TableGroups);
    TableGroups.Refresh();
    // The parent is sought first and the former row second, so the cursor ends on the former row
    // if it survived and can rest on its parent if not.
    TableGroups.Locate("Index", classlib::TVariant(std::to_string(current_parent)), 0);
    TableGroups.Locate("Index", classlib::TVariant(std::to_string(current)), 0);
  });
  return result;
}

// Empties the shown group but keeps the group itself. In the recycle bin its clips are deleted;
// elsewhere the clips its view shows are moved to "Ungrouped", except protected ones and
// favorites.
void ClipStore::ItemGroupContentsDeleteClick() {
  const std::int32_t group = CurrentGroupId;
  if (IsGroupInSubtree(GroupIdAll, group)) {
    host_.ShowBox("You need to move the root group 'All' out of this group before you can "
                  "delete its contents.",
                  "Error..", Icon::kError);
    return;
  }
  host_.RememberFocusedGridRow();
  host_.BeginClipGridUpdate();
  host_.BeginGroupTreeUpdate();
  Reported(host_, "EXC34", "EXC35", "ItemGroupContentsDeleteClick", [&] {
    const bool confirm = host_.OptionChecked("CheckBoxConfirmDeleteItems");
    if (IsGroupInRecycleBin(group)) {
      if (!confirm || host_.Confirm("Are you sure you want to *PERMANENTLY* delete the contents "
                                    "of this group?\r\n\r\nDeletion is permanent since you have "
                                    "selected a group in the recycle bin.",
                                    Icon::kWarning)) {
        DeleteUnprotectedClipsOfGroup(group);
      }
      return;
    }
    if (confirm && !host_.OptionChecked("CheckBoxNoConfirmRecycle") &&
        !host_.Confirm("Are you sure you want to delete (move to recycle bin) the (recursively "
                       "showing) contents of this group?",
                       Icon::kWarning)) {
      return;
    }
    // The condition the group was shown with; a virtual condition that is not one whole
    // condition would carry the protection clauses into its own parentheses.
    if (!CurrentGroupConditionValid) {
      host_.ShowStatusMessageError("Error EXC35: Invalid virtual group condition", true);
      return;
    }
    // Without a stored filter, group 12 gives "(ParentId=12) AND NOT (Protected=true) AND NOT
    // (IsFavorite=true)". With one, the move covers the same clips the view was built from,
    // including those of subgroups the filter takes in.
    const std::string condition =
        (CurrentGroupSqlFilter.empty() ? "(ParentId=" + std::to_string(group) + ")"
                                       : CurrentGroupSqlFilter) +
        kKeepProtectedAndFavorites;
    MoveUsingSqlFilter(condition, TableClips, GroupIdUngrouped, "Ungrouped");
  });
  RefreshGroupTree();
  host_.EndGroupTreeUpdate();
  host_.RequestFilterUpdate(100, true);
  host_.EndClipGridUpdate();
}

// With days at 0 the whole content goes, groups included; any other value removes only unprotected
// clips last modified at least that long ago. The result is true even when the user declines. A
// silent call asks nothing, as the scheduled maintenance needs.
bool ClipStore::EmptyRecycleBin(std::int32_t days, bool silent) {
  const bool go_on =
      silent || !host_.OptionChecked("CheckBoxConfirmDeleteItems") ||
      host_.Confirm("Are you sure you want to *PERMANENTLY* delete all items in the recycle bin "
                    "(and its subfolders)?",
                    Icon::kWarning);
  host_.BeginGroupTreeUpdate();
  if (go_on) {
    if (days != 0) {
      // Whole days back from now; only clips, the groups stay.
      const classlib::TDateTime moment = host_.GetCurrentDateTime() - days;
      DeleteUsingSqlFilter("(" + RecycleBinCondition() + ")" + kKeepProtected +
                               NotModifiedSince(moment),
                           TableClips);
    } else {
      DeleteAllGroupsWithParentIdIncludingId(GroupIdRecycleBin, "");
    }
  }
  RefreshGroupTree();
  host_.EndGroupTreeUpdate();
  return true;
}

// Moves the clips directly in source to target, sparing protected ones and favorites. Hours of 0
// add no age clause, so clips of any age move.
void ClipStore::MoveAgedClips(std::int32_t source, std::int32_t target, const std::string& title,
                              std::int32_t hours) {
  host_.BeginClipGridUpdate();
  // TDateTime counts in days, hence the division by 24.0: 36 hours are 1.5 days, where
  // whole-number division would give 1.
  const std::string since =
      hours != 0 ? NotModifiedSince(host_.GetCurrentDateTime() - hours / 24.0) : "";
  host_.RememberFocusedGridRow();
  MoveUsingSqlFilter("(ParentId=" + std::to_string(source) + ")" + kKeepProtectedAndFavorites +
                         since,
                     TableClips, target, title);
  host_.RequestFilterUpdate(100, true);
  host_.EndClipGridUpdate();
}

bool ClipStore::MoveAgedNewClipsToOld(std::int32_t hours) {
  MoveAgedClips(GroupIdClipboardNew, GroupIdClipboardOld, "Old", hours);
  return true;
}

bool ClipStore::MoveAgedOldClipsToRecycleBin(std::int32_t hours) {
  // The target is "Ungrouped", the same group that takes clips deleted by hand.
  MoveAgedClips(GroupIdClipboardOld, GroupIdUngrouped, "Ungrouped", hours);
  return true;
}

}  // namespace clipstore
