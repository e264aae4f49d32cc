// The default group tree of a new database, the built-in virtual groups kept current at every
// start, group lookup by title and new ordinary groups.
#include <vector>

#include "clipstore/clip_store.h"
#include "platform/classlib/database_error.h"
#include "platform/classlib/variant.h"

namespace clipstore {

namespace {

constexpr char kOrderingByModification[] = "Ordering,ModificationDateTime";

// One row of the default tree. parent: the index of an earlier row (-1: the root has none).
struct DefaultGroup {
  const char* title;
  int parent;
  std::int32_t image_index;
  const char* description;
  const char* filter;
  const char* order_string;
  std::int32_t order_limit;
  double ordering;
};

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

struct BuiltinVirtualGroup {
  const char* title;
  const char* parent;
  std::int32_t image_index;
  const char* description;
  const char* filter;
  const char* order_string;
  std::int32_t ordering;
};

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
    BuiltinGroupsFilter += (BuiltinGroupsFilter.empty() ? "ParentId=" : " OR ParentId=") +
                           std::to_string(id);
  }
}

void ClipStore::CreateGroupRootIfNesc() {
  dbc::TLEDRATable& groups = TableGroups;
  if (groups.RecordCount() > 0) {
    // An early version stored this group's order with a misspelt field name.
    try {
      if (groups.Locate("Title", classlib::TVariant(std::string("Clips with Images")), 0) &&
          groups.FieldByName("VirtualOrderString").AsString() == "Ordering,ModificationateTime") {
        groups.Edit();
        groups.FieldByName("VirtualOrderString").SetAsString(kOrderingByModification);
        groups.Post();
      }
    } catch (const classlib::EDatabaseError& error) {
      host_.ShowStatusMessageError("Error EXFG1: " + error.Message(), true);
    } catch (const classlib::Exception& error) {
      host_.ShowStatusMessageError("Error EXFG2: " + error.Message(), true);
    } catch (const std::exception&) {
      host_.ShowStatusMessageError("Exception in CreateGroupRootIfNesc.", false);
    }
    return;
  }
  // Each row's Index and Title as read back once posted: the parents of later rows.
  std::vector<std::pair<std::int32_t, std::string>> posted;
  for (const DefaultGroup& group : kDefaultGroups) {
    groups.Append();
    const std::int32_t parent_id = group.parent < 0 ? -1 : posted[group.parent].first;
    const std::string parent_title = group.parent < 0 ? "" : posted[group.parent].second;
    groups.FieldByName("Title").SetAsString(group.title);
    groups.FieldByName("ParentId").SetAsInteger(parent_id);
    groups.FieldByName("ParentGroup").SetAsString(parent_title);
    groups.FieldByName("ImageIndex").SetAsInteger(group.image_index);
    groups.FieldByName("Description").SetAsString(group.description);
    groups.FieldByName("ChildrenProper").SetAsInteger(0);
    groups.FieldByName("ChildrenAll").SetAsInteger(0);
    groups.FieldByName("Protected").SetAsBoolean(true);
    const classlib::TDateTime now = host_.GetNewRecordDateTime();
    groups.FieldByName("CreationDateTime").SetAsDateTime(now);
    groups.FieldByName("ModificationDateTime").SetAsDateTime(now);
    groups.FieldByName("IsVirtual").SetAsBoolean(group.filter[0] != '\0');
    groups.FieldByName("VirtualFilterStringM").SetAsString(group.filter);
    groups.FieldByName("VirtualOrderString").SetAsString(group.order_string);
    groups.FieldByName("VirtualOrderLimit").SetAsInteger(group.order_limit);
    groups.FieldByName("Ordering").SetAsFloat(group.ordering);
    groups.Post();
    posted.emplace_back(groups.FieldByName("Index").AsInteger(),
                        groups.FieldByName("Title").AsString());
  }
}

bool ClipStore::AddOrFixBuiltinVirtualGroups() {
  for (const BuiltinVirtualGroup& group : kBuiltinVirtualGroups) {
    AddOrFixTableGroup_Virtual("", group.title, group.description, group.image_index,
                               group.parent, group.filter, group.order_string, group.ordering);
  }
  return true;
}

bool ClipStore::AddOrFixTableGroup_Virtual(const std::string& old_title, const std::string& title,
                                           const std::string& description,
                                           std::int32_t image_index,
                                           const std::string& parent_title,
                                           const std::string& filter,
                                           const std::string& order_string,
                                           std::int32_t ordering) {
  dbc::TLEDRATable& groups = TableGroups;
  try {
    const std::int32_t parent_id = lookupGroupIdByTitle(parent_title);
    bool found = false;
    if (!old_title.empty()) found = groups.Locate("Title", classlib::TVariant(old_title), 0);
    if (!found) found = groups.Locate("Title", classlib::TVariant(title), 0);
    if (!found) {
      groups.Append();
    } else {
      if (groups.FieldByName("Description").AsString() == description) return false;
      // A group the user made (not protected) under a built-in title keeps its own values.
      if (!groups.FieldByName("Protected").AsBoolean()) return false;
      groups.Edit();
    }
    groups.FieldByName("Title").SetAsString(title);
    groups.FieldByName("ParentId").SetAsInteger(parent_id);
    groups.FieldByName("ParentGroup").SetAsString(parent_title);
    groups.FieldByName("ImageIndex").SetAsInteger(image_index);
    groups.FieldByName("Description").SetAsString(description);
    groups.FieldByName("ChildrenProper").SetAsInteger(0);
    groups.FieldByName("ChildrenAll").SetAsInteger(0);
    groups.FieldByName("Protected").SetAsBoolean(true);
    const classlib::TDateTime now = host_.GetNewRecordDateTime();
    groups.FieldByName("CreationDateTime").SetAsDateTime(now);
    groups.FieldByName("ModificationDateTime").SetAsDateTime(now);
    groups.FieldByName("IsVirtual").SetAsBoolean(!filter.empty());
    groups.FieldByName("VirtualFilterStringM").SetAsString(filter);
    groups.FieldByName("VirtualOrderString").SetAsString(order_string);
    groups.FieldByName("VirtualOrderLimit").SetAsInteger(0);
    groups.FieldByName("Ordering").SetAsFloat(ordering);
    groups.Post();
    return true;
  } catch (const classlib::EDatabaseError& error) {
    host_.ShowStatusMessageError("Error EXFGVF1: " + error.Message(), true);
  } catch (const classlib::Exception& error) {
    host_.ShowStatusMessageError("Error EXFGVF2: " + error.Message(), true);
  } catch (const std::exception&) {
    host_.ShowStatusMessageError("Exception in AddOrFixTableGroup_Virtual.", false);
  }
  if (groups.State() == classlib::dsEdit || groups.State() == classlib::dsInsert) groups.Cancel();
  return false;
}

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

std::int32_t ClipStore::MakeNewGroup(std::string& title, std::int32_t parent_id) {
  if (title.empty()) title = "New Group";
  dbc::TLEDRATable& groups = TableGroups;
  host_.BeginGroupTreeUpdate();
  std::int32_t result = -1;
  try {
    std::string parent_title;
    if (parent_id == -1 && groups.RecordCount() > 0) {
      parent_title = groups.FieldByName("Title").AsString();
      if (parent_title == "New Group" && AvoidNestedNewGroups) {
        parent_title = groups.FieldByName("ParentGroup").AsString();
        parent_id = groups.FieldByName("ParentId").AsInteger();
      } else {
        parent_id = groups.FieldByName("Index").AsInteger();
      }
    }
    groups.Append();
    groups.FieldByName("Title").SetAsString(title);
    groups.FieldByName("ParentId").SetAsInteger(parent_id);
    groups.FieldByName("ParentGroup").SetAsString(parent_title);
    groups.FieldByName("ImageIndex").SetAsInteger(0);
    groups.FieldByName("Description").SetAsString("");
    groups.FieldByName("ChildrenProper").SetAsInteger(0);
    groups.FieldByName("ChildrenAll").SetAsInteger(0);
    groups.FieldByName("Protected").SetAsBoolean(false);
    const classlib::TDateTime now = host_.GetCurrentDateTime();
    groups.FieldByName("CreationDateTime").SetAsDateTime(now);
    groups.FieldByName("ModificationDateTime").SetAsDateTime(now);
    groups.FieldByName("IsVirtual").SetAsBoolean(false);
    groups.FieldByName("VirtualOrderString").SetAsString(kOrderingByModification);
    groups.FieldByName("VirtualOrderLimit").SetAsInteger(0);
    groups.FieldByName("VirtualFilterStringM").SetAsString("");
    groups.FieldByName("Ordering").SetAsFloat(1000);
    groups.Post();
    result = groups.GetLastAutoIncValue();
  } catch (const classlib::EDatabaseError& error) {
    host_.ShowStatusMessageError("Error EX20: " + error.Message(), true);
  } catch (const classlib::Exception& error) {
    host_.ShowStatusMessageError("Error EX21: " + error.Message(), true);
  } catch (const std::exception&) {
    host_.ShowStatusMessageError("Exception in MakeNewGroup.", false);
  }
  if (result == -1 && (groups.State() == classlib::dsEdit || groups.State() == classlib::dsInsert)) {
    groups.Cancel();
  }
  RefreshGroupTree();
  host_.EndGroupTreeUpdate();
  return result;
}

}  // namespace clipstore
