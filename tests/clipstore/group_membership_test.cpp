// Group membership conditions, the current group's condition, the virtual groups' variables
// and the group tree's filter.
#include <filesystem>
#include <regex>

#include "clip_store_fixture.h"
#include "platform/classlib/variant.h"

namespace clipstore {
namespace {

// Each test drives the store's group SQL from a tree that has already been read, then compares the
// resulting text character by character. The store takes its settings from host_.checks and the
// row that TableGroups stands on, so a test sets the boxes first, then the group's fields, and
// calls Select last, which rebuilds the CurrentGroup members. Errors the store reports collect in
// host_.errors. The base fixture gives group 7 with child 8 as the recycle bin, and group 2 with 3
// and 4 below it.
class GroupMembershipTest : public ClipStoreTest {
 protected:
  GroupMembershipTest() {
    host_.checks["CheckBoxShowRecursive"] = true;
    Start();
    Store().RefreshGroupTree();
  }

  // Makes the group current and rebuilds the current-group members.
  void Select(std::int32_t group) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the checks that
    // follow would then compare the members of the group selected before.
    ASSERT_TRUE(Store().TableGroups.Locate("Index", classlib::TVariant(group), 0));
    Store().UpdateCurrentGroup();
  }

  // Sets a group's virtual fields.
  void MakeVirtual(std::int32_t group, const std::string& filter, const std::string& order,
                   std::int32_t limit) {
    // Only the row is changed here. The CurrentGroup members keep their old values until Select
    // runs, so every use is followed by Select.
    dbc::TLEDRATable& groups = Store().TableGroups;
    ASSERT_TRUE(groups.Locate("Index", classlib::TVariant(group), 0));
    groups.Edit();
    groups.FieldByName("IsVirtual").SetAsBoolean(true);
    groups.FieldByName("VirtualFilterStringM").SetAsString(filter);
    groups.FieldByName("VirtualOrderString").SetAsString(order);
    groups.FieldByName("VirtualOrderLimit").SetAsInteger(limit);
    groups.Post();
  }
};

TEST_F(GroupMembershipTest, MembershipConditionsFollowTheTree) {
  ClipStore& store = Store();
  // The first term is spelled ParentId and the later ones ParentID. The comparison is exact, so a
  // change of case or of group order fails here.
  EXPECT_EQ(store.BuildSqlForRecursiveGroupMembership(7), "(ParentId = 7 OR ParentID = 8)");
  EXPECT_EQ(store.BuildSqlForRecursiveGroupMembership(2),
            "(ParentId = 2 OR ParentID = 3 OR ParentID = 4)");
  EXPECT_EQ(store.RecycleBinSqlFilter, "(ParentId = 7 OR ParentID = 8)");
  EXPECT_EQ(store.RecycleBinGroupIds, (std::deque<std::int32_t>{7, 8}));
  EXPECT_TRUE(store.IsGroupInRecycleBin(8));
  EXPECT_FALSE(store.IsGroupInRecycleBin(4));
  for (std::int32_t group = 1; group <= 15; ++group) EXPECT_TRUE(store.IsGroupInSubtree(group, group));
  // The group comes first and the root of the subtree second: 14 lies below 1, but 1 does not lie
  // below 9.
  EXPECT_TRUE(store.IsGroupInSubtree(14, 1));
  EXPECT_FALSE(store.IsGroupInSubtree(1, 9));
  EXPECT_EQ(ClipStore::BuildIndexFilter({7, 8}), "Index=7 OR Index=8");
  EXPECT_EQ(ClipStore::BuildIndexFilter({}), "");
}

TEST_F(GroupMembershipTest, CyclicTreeEnds) {
  // Each of the two groups has the other as its parent. The walk from a reaches b and must stop on
  // meeting a again, so each id appears once; without that stop it would never end.
  const auto [a, b] = AddGroupCycle();
  EXPECT_EQ(Store().BuildSqlForRecursiveGroupMembership(a),
            "(ParentId = " + std::to_string(a) + " OR ParentID = " + std::to_string(b) + ")");
  EXPECT_TRUE(Store().IsGroupInSubtree(a, b));
}

TEST_F(GroupMembershipTest, CurrentGroupConditions) {
  const std::int32_t leaf = AddGroup("Leaf", 10);
  struct Case {
    const char* name;
    std::int32_t group;
    bool recursive;
    bool recycled_on_all;
    std::string want;
  };
  // Recursive display wraps the membership in one more pair of parentheses, even for a group
  // without children. Group 1 is not listed by its subtree but as everything outside the bin, and
  // when recycled clips are shown too, no condition remains and the text is empty.
  const Case cases[] = {
      {"leaf recursive", leaf, true, false, "((ParentId = " + std::to_string(leaf) + "))"},
      {"leaf flat", leaf, false, false, "(ParentId = " + std::to_string(leaf) + ")"},
      {"all", 1, true, false, "NOT ((ParentId = 7 OR ParentID = 8))"},
      {"all with recycled", 1, true, true, ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Both boxes are set before Select, otherwise a row would be built with the settings of the
    // row before it.
    host_.checks["CheckBoxShowRecursive"] = row.recursive;
    host_.checks["CheckBoxShowRecycleOnAll"] = row.recycled_on_all;
    Select(row.group);
    EXPECT_EQ(Store().CurrentGroupSqlFilter, row.want);
    EXPECT_EQ(Store().CurrentGroupMembershipFilter, row.want);
    EXPECT_EQ(Store().CurrentGroupOrderBy, "");
    EXPECT_EQ(Store().CurrentGroupRowLimit, 0);
    EXPECT_EQ(Store().CurrentGroupId, row.group);
  }
}

TEST_F(GroupMembershipTest, VirtualGroupConditions) {
  const std::int32_t group = AddGroup("Virtual", 1);
  const std::string id = std::to_string(group);
  // Recursive display is still on from the constructor, which accounts for the innermost extra
  // parentheses. The group's own clips are joined by OR with the condition, so a clip filed in the
  // group shows even when it is no favorite.
  MakeVirtual(group, "IsFavorite=true", "", 0);
  Select(group);
  EXPECT_EQ(Store().CurrentGroupSqlFilter,
            "( (((ParentId = " + id + "))) OR (IsFavorite=true) )");
  EXPECT_TRUE(Store().CurrentGroupIsVirtual);
  host_.checks["CheckBoxShowRecursive"] = false;
  // With an empty filter the OR part is left out altogether instead of becoming an empty pair of
  // parentheses. The order text gains its keyword and a leading blank, ready to be appended to a
  // statement.
  MakeVirtual(group, "", "ModificationDateTime", 10);
  Select(group);
  EXPECT_EQ(Store().CurrentGroupSqlFilter, "(ParentId = " + id + ")");
  EXPECT_EQ(Store().CurrentGroupOrderBy, " ORDER BY ModificationDateTime");
  EXPECT_EQ(Store().CurrentGroupRowLimit, 10);
}

TEST_F(GroupMembershipTest, ConditionThatClosesItsParenthesesIsRefused) {
  const std::int32_t group = AddGroup("Sneaky", 1);
  host_.checks["CheckBoxShowRecursive"] = false;
  // The parentheses balance in number, two closed and two opened, but the first one closes a pair
  // this text never opened. Counting alone would accept it. The refused condition is replaced by
  // 1=0, so the group shows just the clips filed in it.
  MakeVirtual(group, "1=1) ) OR ( (1=1", "", 0);
  Select(group);
  EXPECT_FALSE(Store().CurrentGroupConditionValid);
  EXPECT_EQ(Store().CurrentGroupSqlFilter, "( ((ParentId = " + std::to_string(group) + ")) OR (1=0) )");
  ASSERT_EQ(host_.errors.size(), 1u);
  EXPECT_EQ(host_.errors[0],
            "Error EX25: Invalid virtual group condition: 1=1) ) OR ( (1=1 [shown]");
  // Its contents cannot be sent to the recycle bin with protected clips among them.
  const std::int32_t kept = AddClip({.title = "kept", .parent = 4, .is_protected = true});
  // Recording starts after the clip is added, so anything in statements_ would come from the
  // delete command. The refused group is still the current one.
  RecordStatements();
  Store().ItemGroupContentsDeleteClick();
  EXPECT_TRUE(statements_.empty());
  EXPECT_EQ(ClipTitlesIn(4), std::vector<std::string>{"kept"});
  (void)kept;
  EXPECT_TRUE(ClipStore::IsOneCondition("IsFavorite=true AND NOT ((ParentId = 7))"));
  // A parenthesis inside a quoted string is text and does not count towards the nesting.
  EXPECT_TRUE(ClipStore::IsOneCondition("Title LIKE '%)%'"));
  EXPECT_FALSE(ClipStore::IsOneCondition("(a=1"));
  EXPECT_FALSE(ClipStore::IsOneCondition("a=1) OR (b=2"));
}

TEST_F(GroupMembershipTest, VariablesAreReplaced) {
  ClipStore& store = Store();
  struct Case {
    std::string text, want;
  };
  // IsInClipboardOld and IsInClipboardNew begin with IsInClipboard, so the longer names must win:
  // replacing the short one first would leave a stray "Old" behind its condition. Names match
  // exactly, case included, and every occurrence is replaced.
  const Case cases[] = {
      {"IsFavorite=true AND NOT (IsInRecyleBin)",
       "IsFavorite=true AND NOT ((ParentId = 7 OR ParentID = 8))"},
      {"IsInClipboardNew", "(ParentId = 4)"},
      {"IsInClipboardOld OR IsInClipboard",
       "(ParentId = 3) OR (ParentId = 2 OR ParentID = 3 OR ParentID = 4)"},
      {"IsInRecycleBin AND isinrecylebin", "IsInRecycleBin AND isinrecylebin"},
      {"IsInFavorites OR IsInFavorites", "IsFavorite=true OR IsFavorite=true"},
      {"Title='plain'", "Title='plain'"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    std::string text = row.text;
    store.ReplaceVirtualFilterVariables(text);
    EXPECT_EQ(text, row.want);
  }
  // The clock is fixed so that the expected text can be computed from the same moment. A TDateTime
  // counts days, so subtracting 1 gives 3 March at 15:30.
  host_.now = classlib::EncodeDate(2026, 3, 4) + classlib::EncodeTime(15, 30, 0, 0);
  std::string text = "ModificationDateTime>=DateTimeMinusOneDay AND ModificationDateTime<DateTimeCurrent";
  store.ReplaceVirtualFilterVariables(text);
  const std::string day_before = dbc::TLEDRAEngine::DateTimeToSQLStr(host_.now - 1, false);
  const std::string now = dbc::TLEDRAEngine::DateTimeToSQLStr(host_.now, false);
  EXPECT_EQ(text, "ModificationDateTime>=" + ClipStore::QuoteSqlString(day_before) +
                      " AND ModificationDateTime<" + ClipStore::QuoteSqlString(now));
  // If both moments gave the same text, the comparison above could not tell the two variables
  // apart.
  EXPECT_NE(day_before, now);

  // A new group under "New" is part of IsInClipboardNew after the tree refresh.
  const std::int32_t child = AddGroup("Child", 4);
  store.RefreshGroupTree();
  std::string again = "IsInClipboardNew";
  store.ReplaceVirtualFilterVariables(again);
  EXPECT_EQ(again, "(ParentId = 4 OR ParentID = " + std::to_string(child) + ")");
}

// The recycle bin's condition is there whenever a group's condition needs it: before the
// first tree refresh (the tables just opened with the last run's group current), and as the bin
// alone when the tree cannot be read, so no condition ever holds "NOT ()".
TEST_F(ClipStoreTest, TheRecycleBinConditionIsNeverMissing) {
  // The base fixture is used directly because GroupMembershipTest refreshes the tree in its
  // constructor, and this test needs the state before that.
  host_.checks["CheckBoxShowRecursive"] = true;
  Start();
  ClipStore& store = Store();
  const std::int32_t large = store.lookupGroupIdByTitle("Large Clips");
  ASSERT_TRUE(store.TableGroups.Locate("Index", classlib::TVariant(large), 0));
  store.UpdateCurrentGroup();
  EXPECT_EQ(host_.errors, std::vector<std::string>{});
  EXPECT_TRUE(store.CurrentGroupConditionValid);
  EXPECT_NE(store.CurrentGroupSqlFilter.find(
                "(DataSize>100000) AND (NOT (ParentId = 7 OR ParentID = 8))"),
            std::string::npos)
      << store.CurrentGroupSqlFilter;

  // The tree cannot be read (its folder gone): reported, and the bin stands in.
  store.LEDRADatabase.SetConnected(false);
  store.LEDRADatabase.SetDirectory(DatabaseFolder() + "/gone/");
  store.RefreshRecycleBinSqlFilter();
  std::string text = "NOT IsInRecyleBin";
  store.ReplaceVirtualFilterVariables(text);
  // Only group 7 remains, without its child 8, because the children can be found only by reading
  // the tree. NOT still has an operand.
  EXPECT_EQ(text, "NOT (ParentId = 7)");
  ASSERT_FALSE(host_.errors.empty());
  for (const std::string& error : host_.errors) {
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(error.rfind("Error EX26: ", 0), 0u) << error;
  }
}

TEST_F(GroupMembershipTest, HiddenRecycleBinKeepsTheCurrentGroup) {
  host_.checks["CheckBoxHideRecyleBin"] = true;
  // The cursor is placed before the refresh, which applies the filter, to show that filtering does
  // not move it off group 4.
  ASSERT_TRUE(Store().TableGroups.Locate("Index", classlib::TVariant(4), 0));
  Store().RefreshGroupTree();
  EXPECT_EQ(Store().GroupTreeSqlFilter, "NOT (Index=7 OR Index=8)");
  EXPECT_TRUE(Store().TableGroups.Filtered());
  EXPECT_EQ(Store().TableGroups.FieldByName("Index").AsInteger(), 4);
  const std::vector<std::string> shown = Column(Store().TableGroups, "Title");
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Recycle Bin"), 0);
  // The 15 groups less 7 and 8 leave 13, so the bin's child is hidden along with the bin.
  EXPECT_EQ(shown.size(), 13u);
}

}  // namespace
}  // namespace clipstore
