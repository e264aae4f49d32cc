// The group tree's commands: the keys as a table, new groups from the keys, the edit-group
// dialog's exchange (Cancel stores nothing, the tree is refreshed either way), the move
// commands that are not built, drops, new groups from the clip view and the test menu's groups.
#include <gtest/gtest.h>

#include "clip_store_fixture.h"
#include "clipstore/group_tree_keys.h"
#include "platform/classlib/variant.h"

namespace clipstore {
namespace {

// A plain table checks how a key and the Ctrl state map to a command; the other tests run the
// commands against a real store. Commands act on the row TableGroups stands on, so a test selects
// a group first and afterwards reads the new row or the stored fields. The host stands in for the
// user interface: edited_group is the dialog's answer, with no value meaning Cancel,
// shown_group_edits keeps what each dialog was given, and counters record refreshes.
TEST(GroupTreeKeysTest, EachKeyRunsItsCommand) {
  // Ctrl matters only for the arrows, which do nothing without it. Delete and Insert give the same
  // command either way.
  const struct {
    const char* name;
    std::uint16_t key;
    bool ctrl;
    GroupTreeCommand command;
  } cases[] = {
      {"Ctrl+Up", kVkUp, true, GroupTreeCommand::kMoveUp},
      {"Ctrl+Down", kVkDown, true, GroupTreeCommand::kMoveDown},
      {"Up alone", kVkUp, false, GroupTreeCommand::kNone},
      {"Down alone", kVkDown, false, GroupTreeCommand::kNone},
      {"Delete", kVkDelete, false, GroupTreeCommand::kDelete},
      {"Ctrl+Delete still deletes", kVkDelete, true, GroupTreeCommand::kDelete},
      {"Insert", kVkInsert, false, GroupTreeCommand::kNew},
      {"Ctrl+Insert", kVkInsert, true, GroupTreeCommand::kNew},
      {"F2", kVkF2, false, GroupTreeCommand::kEdit},
      {"a letter", 'A', false, GroupTreeCommand::kNone},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(GroupTreeKeyCommand(row.key, row.ctrl), row.command);
  }
}

class GroupTreeCommandsTest : public ClipStoreTest {
 protected:
  void Select(std::int32_t group) {
    Store().TableGroups.Locate("Index", classlib::TVariant(std::to_string(group)), 0);
  }
  std::int32_t Current() { return Store().TableGroups.FieldByName("Index").AsInteger(); }
  // Reading a field moves the table to that group and leaves it there. ParentOf does the same, so
  // a test that needs another row afterwards must select it again.
  std::string Field(std::int32_t group, const std::string& name) {
    Select(group);
    return Store().TableGroups.FieldByName(name).AsString();
  }
  std::int32_t ParentOf(std::int32_t group) { return std::stoi(Field(group, "ParentId")); }
};

TEST_F(GroupTreeCommandsTest, InsertTwiceMakesAChildThenItsSibling) {
  Start();
  const std::int32_t mine = AddGroup("Mine", 1);
  Select(mine);
  std::uint16_t key = kVkInsert;
  Store().GroupTreeKeyDown(key, false);
  // The handler takes the key by reference and sets it to 0 once it has dealt with it.
  EXPECT_EQ(key, 0);
  // The new group becomes the current row, which is how its id is found.
  const std::int32_t first = Current();
  EXPECT_EQ(Field(first, "Title"), "New Group");
  EXPECT_EQ(ParentOf(first), mine);
  Select(first);
  key = kVkInsert;
  // Insert on the group just made gives it a sibling, not a child, so both end up with Mine as
  // parent. Ctrl is held this time and changes nothing.
  Store().GroupTreeKeyDown(key, true);
  const std::int32_t second = Current();
  EXPECT_NE(second, first);
  EXPECT_EQ(ParentOf(second), mine);
  // A key the tree does not handle stays for the next handler.
  key = kVkUp;
  Store().GroupTreeKeyDown(key, false);
  EXPECT_EQ(key, kVkUp);
}

TEST_F(GroupTreeCommandsTest, MoveCommandsAreNotBuiltButRefreshTheTree) {
  Start();
  // The count is taken after Start, so only the refresh caused by the key is measured.
  const int updates = host_.hotkey_updates;
  std::uint16_t key = kVkDown;
  Store().GroupTreeKeyDown(key, true);
  // The key counts as handled even though the host is only told that the command is not
  // implemented.
  EXPECT_EQ(key, 0);
  EXPECT_EQ(host_.not_implemented, 1);
  EXPECT_EQ(host_.hotkey_updates, updates + 1);
}

TEST_F(GroupTreeCommandsTest, TheEditDialogShowsTheRowAndStoresItsValuesOnOk) {
  Start();
  const std::int32_t mine = AddGroup("Mine", 1);
  Select(mine);
  dbc::TLEDRATable& groups = Store().TableGroups;
  groups.Edit();
  // A weight with a fraction is stored because the dialog holds whole numbers: 2500.75 must appear
  // as 2500, cut off and not rounded to 2501.
  groups.FieldByName("Ordering").SetAsFloat(2500.75);
  groups.FieldByName("Description").SetAsString("about");
  groups.Post();

  GroupEditValues edited{.title = "Renamed", .image_index = 3, .description = "new words",
                         .is_virtual = true, .sql_filter = "IsFavorite=true",
                         .custom_sort = "Title", .order_weight = 77, .hotkey = 0x0341,
                         .group_id = mine};
  // The dialog will answer OK with these values, while the host separately records the ones it was
  // shown. That lets one call check both directions of the exchange.
  host_.edited_group = edited;
  Store().ItemEditGroupClick();
  ASSERT_EQ(host_.shown_group_edits.size(), 1u);
  const GroupEditValues& shown = host_.shown_group_edits[0];
  EXPECT_EQ(shown.title, "Mine");
  EXPECT_EQ(shown.description, "about");
  EXPECT_EQ(shown.order_weight, 2500);
  EXPECT_EQ(shown.group_id, mine);
  EXPECT_EQ(host_.hotkey_releases, 1);
  EXPECT_EQ(Field(mine, "Title"), "Renamed");
  EXPECT_EQ(Field(mine, "ImageIndex"), "3");
  EXPECT_EQ(Field(mine, "Description"), "new words");
  EXPECT_EQ(Field(mine, "VirtualFilterStringM"), "IsFavorite=true");
  EXPECT_EQ(Field(mine, "VirtualOrderString"), "Title");
  // This reads the current row directly, which is Mine because the Field calls above left the
  // table there.
  EXPECT_EQ(Store().TableGroups.FieldByName("Ordering").AsFloat(), 77.0);
  // The hotkey is stored as a number and read back as decimal text, so 0x0341 is compared as
  // "833".
  EXPECT_EQ(Field(mine, "HotkeyId"), std::to_string(0x0341));
  EXPECT_TRUE(Store().TableGroups.FieldByName("IsVirtual").AsBoolean());

  // An Ordering of 2500.75 is shown as 2500; OK without a change stores 2500.
  Select(mine);
  groups.Edit();
  groups.FieldByName("Ordering").SetAsFloat(2500.75);
  groups.Post();
  // The first call is cancelled and serves only to capture what the dialog shows. Those values are
  // then handed back untouched as the answer of a second call.
  host_.edited_group.reset();
  Store().ItemEditGroupClick();
  ASSERT_EQ(host_.shown_group_edits.size(), 2u);
  // A copy is taken because the next dialog adds another entry to the list.
  GroupEditValues unchanged = host_.shown_group_edits[1];
  EXPECT_EQ(unchanged.order_weight, 2500);
  host_.edited_group = unchanged;
  Store().ItemEditGroupClick();
  Select(mine);
  EXPECT_EQ(Store().TableGroups.FieldByName("Ordering").AsFloat(), 2500.0);
}

TEST_F(GroupTreeCommandsTest, CancelStoresNothingButStillRefreshesTheHotkeys) {
  Start();
  const std::int32_t mine = AddGroup("Mine", 1);
  Select(mine);
  const int updates = host_.hotkey_updates;
  host_.edited_group.reset();
  Store().ItemEditGroupClick();
  EXPECT_EQ(host_.shown_group_edits.size(), 1u);
  EXPECT_EQ(Field(mine, "Title"), "Mine");
  EXPECT_EQ(host_.hotkey_releases, 1);
  // The hotkeys are released for the dialog, so they have to be set up again after Cancel as well,
  // or they would stay off.
  EXPECT_EQ(host_.hotkey_updates, updates + 1);
}

TEST_F(GroupTreeCommandsTest, ANewGroupTakesTheSelectedClipsAndOpensForEditing) {
  Start();
  const std::int32_t mine = AddGroup("Mine", 1);
  const std::int32_t a = AddClip({.title = "a", .parent = mine});
  AddClip({.title = "b", .parent = mine});
  const std::int32_t c = AddClip({.title = "c", .parent = mine});
  Select(mine);
  // The clip b is left out, so the test also shows that an unselected clip stays in its old group.
  host_.selection = {a, c};
  Store().CreateGroupAndMoveSelectedClips();
  ASSERT_EQ(host_.shown_group_edits.size(), 1u);
  // The id comes from the values given to the dialog, so the group already had its row when the
  // dialog opened.
  const std::int32_t group = host_.shown_group_edits[0].group_id;
  EXPECT_EQ(host_.shown_group_edits[0].title, "New Group");
  EXPECT_EQ(ParentOf(group), mine);
  EXPECT_EQ(ClipTitlesIn(group), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(ClipTitlesIn(mine), (std::vector<std::string>{"b"}));

  // Nothing selected: the group is still made and opened.
  host_.selection.clear();
  Select(mine);
  Store().CreateGroupAndMoveSelectedClips();
  ASSERT_EQ(host_.shown_group_edits.size(), 2u);
  EXPECT_TRUE(ClipTitlesIn(host_.shown_group_edits[1].group_id).empty());
}

TEST_F(GroupTreeCommandsTest, AVirtualGroupFromTheSearchKeepsTheViewsFilter) {
  Start();
  const std::int32_t mine = AddGroup("Mine", 1);
  Select(mine);
  host_.clip_view_filter = "(Title LIKE '%x%')";
  Store().CreateVirtualGroupFromSearch();
  ASSERT_EQ(host_.shown_group_edits.size(), 1u);
  EXPECT_TRUE(host_.shown_group_edits[0].is_virtual);
  // The view's filter arrives unchanged, its outer parentheses included.
  EXPECT_EQ(host_.shown_group_edits[0].sql_filter, "(Title LIKE '%x%')");
}

TEST_F(GroupTreeCommandsTest, DroppedClipsAreFiledUnderTheNode) {
  Start();
  const std::int32_t target = AddGroup("Target", 1);
  const std::int32_t a = AddClip({.title = "a", .parent = 4});
  AddClip({.title = "b", .parent = 4});
  host_.selection = {a};
  Store().ClipsDroppedOnGroup(target);
  EXPECT_EQ(ClipTitlesIn(target), (std::vector<std::string>{"a"}));
  // Moving clips changes no group, so the tree is not updated. The clip view's filter is, since a
  // dropped clip may no longer belong in the view.
  EXPECT_EQ(host_.tree_updates, 0);
  EXPECT_GT(host_.filter_updates, 0);
}

TEST_F(GroupTreeCommandsTest, TestMenuGroupsAreSiblingsOrNested) {
  Start();
  const std::int32_t mine = AddGroup("Mine", 1);
  Select(mine);
  Store().AddSiblingGroups(10);
  // The table returns to the group it started from, unlike after Insert, which leaves it on the
  // new group.
  EXPECT_EQ(Current(), mine);
  int children = 0;
  dbc::TLEDRATable& groups = Store().TableGroups;
  // The comparison yields 0 or 1, so the sum is the number of rows whose parent is Mine.
  for (const std::string& parent : Column(groups, "ParentId")) children += parent == std::to_string(mine);
  EXPECT_EQ(children, 10);

  const std::int32_t deep = AddGroup("Deep", 1);
  Select(deep);
  Store().AddNestedGroups(5);
  // The table is left on the deepest group, from which the loop climbs by parent. Five steps must
  // end exactly at Deep: a shorter chain would pass it, and a longer one would stop below it.
  std::int32_t node = Current();
  for (int level = 5; level > 0; --level) {
    EXPECT_EQ(Field(node, "Title"), "New Group");
    node = ParentOf(node);
  }
  EXPECT_EQ(node, deep);
  // Nesting new groups is the opposite of what Insert does on a new group, so the flag must be
  // true again once the chain is built.
  EXPECT_TRUE(Store().AvoidNestedNewGroups);
}

}  // namespace
}  // namespace clipstore
