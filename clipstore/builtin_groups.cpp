// The default group tree of a new database, the built-in virtual groups kept current at every
// start, group lookup by title and new ordinary groups.
#include <string>
#include <vector>

#include "clipstore/clip_store.h"
#include "clipstore/error_reports.h"
#include "platform/classlib/date_time.h"
#include "platform/classlib/database_error.h"
#include "platform/classlib/variant.h"

namespace clipstore {

namespace {

// Comma-separated field names, Ordering first and then the modification time. Groups that don't
// need an order of their own share it, and CreateGroupRootIfNesc writes it over the misspelt
// value.
constexpr char kOrderingByModification[] = "Ordering,ModificationDateTime";

// One row of the default tree. parent: the index of an earlier row (-1: the root has none).
struct DefaultGroup {
  const char* title;
  int parent;
  std::int32_t image_index;
  const char* description;
  const char* filter;
  const char* order_string;
  // 0 in the rows that set no limit; Quick Paste is the one default group with a limit, 10.
  std::int32_t order_limit;
  double ordering;
};

// What a group row gets when it is made or rewritten; IsVirtual follows from the filter.
struct GroupRowFields {
  std::string title;
  // -1 is also what lookupGroupIdByTitle returns when it finds nothing, so a group whose parent is
  // missing is stored with the same ParentId as the root.
  std::int32_t parent_id = -1;
  std::string parent_title;
  std::int32_t image_index = 0;
  std::string description;
  bool is_protected = false;
  classlib::TDateTime now = 0;
  std::string filter;
  std::string order_string;
  std::int32_t order_limit = 0;
  double ordering = 0;
};

// Requires: the group table is being appended to or edited.
void SetGroupRowFields(dbc::TLEDRATable& groups, const GroupRowFields& row) {
  groups.FieldByName("Title").SetAsString(row.title);
  groups.FieldByName("ParentId").SetAsInteger(row.parent_id);
  groups.FieldByName("ParentGroup").SetAsString(row.parent_title);
  groups.FieldByName("ImageIndex").SetAsInteger(row.image_index);
  groups.FieldByName("Description").SetAsString(row.description);
  groups.FieldByName("ChildrenProper").SetAsInteger(0);
  groups.FieldByName("ChildrenAll").SetAsInteger(0);
  groups.FieldByName("Protected").SetAsBoolean(row.is_protected);
  // Both times are set on a rewrite as well as on an append, so a built-in group that is rewritten
  // loses its earlier creation time.
  groups.FieldByName("CreationDateTime").SetAsDateTime(row.now);
  groups.FieldByName("ModificationDateTime").SetAsDateTime(row.now);
  // The filter alone decides this: "Virtual Groups" has an empty filter and is stored as not
  // virtual, although it passes through AddOrFixTableGroup_Virtual.
  groups.FieldByName("IsVirtual").SetAsBoolean(!row.filter.empty());
  groups.FieldByName("VirtualFilterStringM").SetAsString(row.filter);
  groups.FieldByName("VirtualOrderString").SetAsString(row.order_string);
  groups.FieldByName("VirtualOrderLimit").SetAsInteger(row.order_limit);
  groups.FieldByName("Ordering").SetAsFloat(row.ordering);
}

// The order of the rows matters twice. A parent is a position in this array, and the first eight
// rows stand in the order of the ids 1 to 8 that InitBuiltinGroupIds assigns. A row inserted among
// them would shift both, so new rows belong at the end.
constexpr DefaultGroup kDefaultGroups[] = {
    {"All", -1, 0, "All Groups", "", "", 0, 1000},
    {"Clipboard", 0, 1, "Group holding Clipboard Items", "", "", 0, 1000},
    {"Old", 1, 0, "Old Clipboard Items", "", kOrderingByModification, 0, 1000},
    {"New", 1, 0, "New Clipboard Items", "", kOrderingByModification, 0, 2000},
    {"My Favorites", 0, 2, "Virtual folder for Favorite Items",
     "IsFavorite=true AND NOT (IsInRecyleBin)", kOrderingByModification, 0, 2000},
    {"Quick Paste", 0, 3, "Virtual Folder for QuickPaste items",
     "NOT (IsInRecyleBin) AND (ModificationDateTime>=DateTimeMinusOneDay)",
     "ModificationDateTime", 10, 3000},
    {"Recycle Bin", 0, 4, "Deleted Items", "", kOrderingByModification, 0, 4000},
    {"Ungrouped", 6, 4, "Ungrouped Deleted Items", "", kOrderingByModification, 0, 1000},
    {"Virtual Groups", 0, 13, "Custom Virtual Folders", "", kOrderingByModification, 0, 3500},
    {"My Notes", 0, 8, "My Notes Folders", "", kOrderingByModification, 0, 3300},
};

// Unlike DefaultGroup, the parent is named by title, because these rows are matched against a
// table that may already hold groups with other Index values.
struct BuiltinVirtualGroup {
  const char* title;
  const char* parent;
  std::int32_t image_index;
  const char* description;
  const char* filter;
  const char* order_string;
  std::int32_t ordering;
};

// "Virtual Groups" comes first so that the rows below it find their parent by title. In a new
// database it already exists from kDefaultGroups with the description "Custom Virtual Folders";
// that differs from the one here, so the first pass rewrites it with these values.
constexpr BuiltinVirtualGroup kBuiltinVirtualGroups[] = {
    {"Virtual Groups", "All", 13, "Groups defined by sql filter rules", "", "", 3500},
    {"Clips with URLs", "Virtual Groups", 14, "Clips with urls in clip text",
     "((Lower(ClipText) LIKE '%http:%') OR (Lower(ClipText) LIKE '%www.%') OR "
     "(Lower(ClipText) LIKE '%https:%') OR (Lower(ClipText) LIKE '%ftp:%')) AND NOT "
     "IsInRecyleBin",
     kOrderingByModification, 1100},
    {"Clips from Web", "Virtual Groups", 14, "Clips from web pages (with http in notes)",
     "(Lower(Description) LIKE '%http%') AND (NOT IsInRecyleBin)", kOrderingByModification,
     1200},
    {"Clips with Images", "Virtual Groups", 15, "Clips with external images",
     "(ClipFormatNum=1) AND (NOT IsInRecyleBin)", kOrderingByModification, 1300},
    {"Clips with Other", "Virtual Groups", 24, "Clips with other/unknown blob format chunk data",
     "Formats LIKE '%OTHER%' AND (NOT IsInRecyleBin)", kOrderingByModification, 1400},
    {"Large Clips", "Virtual Groups", 24, "Clips that are exceptionally large",
     "(DataSize>100000) AND (NOT IsInRecyleBin)", kOrderingByModification, 1500},
};

}  // namespace

// The ids are constants and are not looked up in the table, so they hold only while the default
// tree is posted in its present order into an empty table that numbers from 1. The filter built
// from them selects the direct children of these eight groups.
void ClipStore::InitBuiltinGroupIds() {
  GroupIdAll = 1;
  GroupIdClipboard = 2;
  GroupIdClipboardOld = 3;
  GroupIdClipboardNew = 4;
  GroupIdFavorites = 5;
  GroupIdQuickPaste = 6;
  GroupIdRecycleBin = 7;
  GroupIdUngrouped = 8;
  BuiltinGroupsFilter.clear();
  for (std::int32_t id : {GroupIdAll, GroupIdClipboard, GroupIdClipboardOld, GroupIdClipboardNew,
                          GroupIdFavorites, GroupIdQuickPaste, GroupIdRecycleBin,
                          GroupIdUngrouped}) {
    // The first id goes in without OR, giving "ParentId=1 OR ParentId=2" and so on up to 8.
    BuiltinGroupsFilter += (BuiltinGroupsFilter.empty() ? "ParentId=" : " OR ParentId=") +
                           std::to_string(id);
  }
}

// The default tree is written only into an empty table. With even one row present, nothing is
// added and only the stored order of one group is corrected.
void ClipStore::CreateGroupRootIfNesc() {
  dbc::TLEDRATable& groups = TableGroups;
  if (groups.RecordCount() > 0) {
    // An early version stored this group's order with a misspelt field name.
    Reported(host_, "EXFG1", "EXFG2", "CreateGroupRootIfNesc", [&] {
      // The exact comparison makes the correction happen once: after the Post the stored text no
      // longer matches.
      if (groups.Locate("Title", classlib::TVariant(std::string("Clips with Images")), 0) &&
          groups.FieldByName("VirtualOrderString").AsString() == "Ordering,ModificationateTime") {
        groups.Edit();
        groups.FieldByName("VirtualOrderString").SetAsString(kOrderingByModification);
        groups.Post();
      }
    });
    return;
  }
  // Each row's Index and Title as read back once posted: the parents of later rows.
  std::vector<std::pair<std::int32_t, std::string>> posted;
  for (const DefaultGroup& group : kDefaultGroups) {
    groups.Append();
    // Needs the parent to stand earlier in the array. "Ungrouped" has parent 6, so it takes the
    // Index and Title of posted[6], "Recycle Bin".
    const std::int32_t parent_id = group.parent < 0 ? -1 : posted[group.parent].first;
    const std::string parent_title = group.parent < 0 ? "" : posted[group.parent].second;
    SetGroupRowFields(groups, {group.title, parent_id, parent_title, group.image_index,
                               group.description, true, host_.GetNewRecordDateTime(), group.filter,
                               group.order_string, group.order_limit, group.ordering});
    groups.Post();
    // Index is not among the fields set above, so its value has to be read from the row after the
    // Post.
    posted.emplace_back(groups.FieldByName("Index").AsInteger(),
                        groups.FieldByName("Title").AsString());
  }
}

// The result is true whatever happened to the single groups; the return values of the calls are
// not looked at.
bool ClipStore::AddOrFixBuiltinVirtualGroups() {
  for (const BuiltinVirtualGroup& group : kBuiltinVirtualGroups) {
    AddOrFixTableGroup_Virtual("", group.title, group.description, group.image_index,
                               group.parent, group.filter, group.order_string, group.ordering);
  }
  return true;
}

// Adds the group, or rewrites the protected one of that title when its description differs. The
// description is the only field compared, so a changed filter or order reaches existing databases
// only if the description changes with it. Returns true only when a row was posted.
bool ClipStore::AddOrFixTableGroup_Virtual(const std::string& old_title, const std::string& title,
                                           const std::string& description,
                                           std::int32_t image_index,
                                           const std::string& parent_title,
                                           const std::string& filter,
                                           const std::string& order_string,
                                           std::int32_t ordering) {
  dbc::TLEDRATable& groups = TableGroups;
  bool written = false;
  Reported(host_, "EXFGVF1", "EXFGVF2", "AddOrFixTableGroup_Virtual", [&] {
    // Must come before the searches below: it moves the cursor of the same table, and afterwards
    // Edit would change the parent's row.
    const std::int32_t parent_id = lookupGroupIdByTitle(parent_title);
    bool found = false;
    // The old title is tried first, so a renamed group is rewritten in its own row instead of
    // being added a second time.
    if (!old_title.empty()) found = groups.Locate("Title", classlib::TVariant(old_title), 0);
    if (!found) found = groups.Locate("Title", classlib::TVariant(title), 0);
    if (!found) {
      groups.Append();
    } else {
      // Leaves only the lambda, with written still false.
      if (groups.FieldByName("Description").AsString() == description) return;
      // A group the user made (not protected) under a built-in title keeps its own values.
      if (!groups.FieldByName("Protected").AsBoolean()) return;
      groups.Edit();
    }
    SetGroupRowFields(groups, {title, parent_id, parent_title, image_index, description, true,
                               host_.GetNewRecordDateTime(), filter, order_string, 0,
                               static_cast<double>(ordering)});
    groups.Post();
    written = true;
  });
  // The table is still in one of these states if the work stopped between Append or Edit and Post;
  // the half-filled row is dropped.
  if (groups.State() == classlib::dsEdit || groups.State() == classlib::dsInsert) groups.Cancel();
  return written;
}

// On success the cursor of TableGroups stays on the row found, so callers must position the table
// again afterwards. Not found and a database error both give -1.
std::int32_t ClipStore::lookupGroupIdByTitle(const std::string& title) {
  try {
    if (TableGroups.Locate("Title", classlib::TVariant(title), 0)) {
      return TableGroups.FieldByName("Index").AsInteger();
    }
  } catch (const classlib::EDatabaseError& error) {
    host_.ShowStatusMessageError("Error EXFGVFB1: " + error.Message(), true);
  }
  return -1;
}

// An empty title is replaced in the caller's own string. A parent_id of -1 means the group under
// the cursor becomes the parent, if the table has rows. Returns the new group's id, or -1 if none
// was posted.
std::int32_t ClipStore::MakeNewGroup(std::string& title, std::int32_t parent_id) {
  if (title.empty()) title = "New Group";
  dbc::TLEDRATable& groups = TableGroups;
  host_.BeginGroupTreeUpdate();
  std::int32_t result = -1;
  Reported(host_, "EX20", "EX21", "MakeNewGroup", [&] {
    std::string parent_title;
    if (parent_id == -1 && groups.RecordCount() > 0) {
      parent_title = groups.FieldByName("Title").AsString();
      // With AvoidNestedNewGroups set, a new group made while a "New Group" under "My Notes" is
      // current also goes under "My Notes", as its sibling.
      if (parent_title == "New Group" && AvoidNestedNewGroups) {
        parent_title = groups.FieldByName("ParentGroup").AsString();
        parent_id = groups.FieldByName("ParentId").AsInteger();
      } else {
        parent_id = groups.FieldByName("Index").AsInteger();
      }
    }
    groups.Append();
    // Not protected, so AddOrFixTableGroup_Virtual leaves the group alone even if it bears a
    // built-in title.
    SetGroupRowFields(groups, {title, parent_id, parent_title, 0, "", false,
                               host_.GetCurrentDateTime(), "", kOrderingByModification, 0, 1000});
    groups.Post();
    result = groups.GetLastAutoIncValue();
  });
  // The result is still -1 if the work stopped before the Post was done, and then the unfinished
  // row is dropped.
  if (result == -1 && (groups.State() == classlib::dsEdit || groups.State() == classlib::dsInsert)) {
    groups.Cancel();
  }
  // Refreshed before the update ends, and after a failed insert too.
  RefreshGroupTree();
  host_.EndGroupTreeUpdate();
  return result;
}

}  // namespace clipstore
