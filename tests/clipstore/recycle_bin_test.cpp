// Deleting groups and clips in two stages, emptying the recycle bin (whole or by age) and the
// aging moves between the clipboard groups, on the host's clock.
#include "clip_store_fixture.h"
#include "platform/classlib/variant.h"

namespace clipstore {
namespace {

// The tests work on the built-in groups by number: 1 is the root "All", 4 holds new clips and 3
// old ones, and 7 and 8 form the recycle bin. Deleted groups go under 7 and deleted clips into 8.
// Commands act on the current row of TableGroups, so the helpers that look up a group also choose
// the one that the next command works on.
class RecycleBinTest : public ClipStoreTest {
 protected:
  RecycleBinTest() {
    Start();
    Store().RefreshGroupTree();
  }

  void SelectGroup(std::int32_t group) {
    ASSERT_TRUE(Store().TableGroups.Locate("Index", classlib::TVariant(group), 0));
    Store().UpdateCurrentGroup();
  }

  // Besides answering, this leaves the table on the group's row when it is found. The deletion
  // tests rely on that to pick the group for ItemDeleteGroupClick.
  bool GroupExists(std::int32_t group) {
    return Store().TableGroups.Locate("Index", classlib::TVariant(group), 0);
  }

  // Moves the table's current row as well. If the group is missing, the failure is noted and the
  // value read belongs to another row.
  std::int32_t ParentOf(std::int32_t group) {
    EXPECT_TRUE(GroupExists(group));
    return Store().TableGroups.FieldByName("ParentId").AsInteger();
  }
};

// With now at 46100 and 30 days, the cut-off is 46070. A clip dated exactly 46070 goes, and one
// dated 46071 stays. Clips in groups below the bin are purged too, but the groups themselves
// remain.
TEST_F(RecycleBinTest, EmptyingByAgeDeletesOnlyOldUnprotectedRecycledClips) {
  host_.now = 46100;
  AddClip({.title = "old", .parent = 8, .modified = 46100 - 31});
  AddClip({.title = "exactly 30 days", .parent = 7, .modified = 46100 - 30});
  AddClip({.title = "recent", .parent = 8, .modified = 46100 - 29});
  AddClip({.title = "old protected", .parent = 8, .is_protected = true, .modified = 46100 - 90});
  AddClip({.title = "old elsewhere", .parent = 4, .modified = 46100 - 90});
  const std::int32_t below = AddGroup("Below", 8);
  AddClip({.title = "old below", .parent = below, .modified = 46100 - 90});
  // The fixture read the group tree before this subgroup existed, so it is read again to make the
  // subgroup known as part of the bin.
  Store().RefreshGroupTree();
  host_.checks["CheckBoxConfirmDeleteItems"] = true;
  // The second argument, true, suppresses the question even though the confirmation box is ticked.
  EXPECT_TRUE(Store().EmptyRecycleBin(30, true));
  EXPECT_TRUE(host_.questions.empty());
  EXPECT_EQ(ClipTitlesIn(8), (std::vector<std::string>{"recent", "old protected"}));
  EXPECT_TRUE(ClipTitlesIn(7).empty());
  EXPECT_TRUE(ClipTitlesIn(below).empty());
  EXPECT_EQ(ClipTitlesIn(4), std::vector<std::string>{"old elsewhere"});
  EXPECT_TRUE(GroupExists(below));
  // The streamed part of a gtest assertion runs only on failure, so front() is not called on an
  // empty list.
  EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();
}

// Emptying by command, with 0 days and false, asks once and then clears the bin at any depth. Here
// the subgroups go as well, unlike the purge by age. A protected clip cannot stay in a group that
// is being deleted, so it is moved to group 1.
TEST_F(RecycleBinTest, EmptyingByCommandKeepsTheBinAndRescuesProtectedClips) {
  const std::int32_t below = AddGroup("Below", 8);
  const std::int32_t deeper = AddGroup("Deeper", below);
  AddClip({.title = "gone", .parent = deeper});
  AddClip({.title = "rescued", .parent = below, .is_protected = true});
  AddClip({.title = "also gone", .parent = 8});
  AddClip({.title = "outside", .parent = 4});
  Store().RefreshGroupTree();
  host_.checks["CheckBoxConfirmDeleteItems"] = true;
  host_.answer_yes = true;
  Store().EmptyRecycleBin(0, false);
  EXPECT_EQ(host_.questions.size(), 1u);
  EXPECT_FALSE(GroupExists(below));
  EXPECT_FALSE(GroupExists(deeper));
  EXPECT_TRUE(GroupExists(7));
  EXPECT_TRUE(GroupExists(8));
  EXPECT_EQ(ParentOf(1), -1);
  EXPECT_EQ(ClipTitlesIn(1), std::vector<std::string>{"rescued"});
  EXPECT_TRUE(ClipTitlesIn(8).empty());
  EXPECT_EQ(ClipTitlesIn(4), std::vector<std::string>{"outside"});
  // The ids of the deleted subgroups must have left the list, while the two built-in bin groups
  // stay.
  EXPECT_EQ(Store().RecycleBinGroupIds, (std::deque<std::int32_t>{7, 8}));
}

// The first limit is in hours. At 12 hours "plain", a full day old, moves and "fresh", with age 0,
// stays. A limit of 0 takes "fresh" too, so whatever is then left in group 4 stayed because of its
// flags and not its age.
TEST_F(RecycleBinTest, AgingMovesSkipProtectedFavouritesAndChildGroups) {
  host_.now = 46100;
  const std::int32_t child = AddGroup("Child of New", 4);
  AddClip({.title = "plain", .parent = 4, .modified = 46099});
  AddClip({.title = "protected", .parent = 4, .is_protected = true});
  AddClip({.title = "favourite", .parent = 4, .favorite = true});
  AddClip({.title = "in child", .parent = child});
  AddClip({.title = "fresh", .parent = 4, .modified = 46100});
  EXPECT_TRUE(Store().MoveAgedNewClipsToOld(12));
  EXPECT_EQ(ClipTitlesIn(3), std::vector<std::string>{"plain"});
  EXPECT_TRUE(Store().MoveAgedNewClipsToOld(0));
  EXPECT_EQ(ClipTitlesIn(3), (std::vector<std::string>{"plain", "fresh"}));
  EXPECT_EQ(ClipTitlesIn(4), (std::vector<std::string>{"protected", "favourite"}));
  EXPECT_EQ(ClipTitlesIn(child), std::vector<std::string>{"in child"});
  // The move out of group 3 goes to group 8, again with a limit of 0 so that age holds nothing
  // back.
  EXPECT_TRUE(Store().MoveAgedOldClipsToRecycleBin(0));
  EXPECT_EQ(ClipTitlesIn(8), (std::vector<std::string>{"plain", "fresh"}));
}

// The same command deletes in two stages, and where the group stands decides which one applies.
// Each GroupExists call before a click is needed as more than a check: it puts the table on the
// group to delete, which the queries in between may have left.
TEST_F(RecycleBinTest, DeletingGroups) {
  const std::int32_t mine = AddGroup("Mine", 10);
  AddClip({.title = "in mine", .parent = mine});
  Store().RefreshGroupTree();
  // Outside the bin: the group moves under it with its clips.
  ASSERT_TRUE(GroupExists(mine));
  Store().ItemDeleteGroupClick();
  EXPECT_EQ(ParentOf(mine), 7);
  EXPECT_TRUE(Store().IsGroupInRecycleBin(mine));
  EXPECT_EQ(ClipTitlesIn(mine), std::vector<std::string>{"in mine"});
  // Inside the bin: for good.
  ASSERT_TRUE(GroupExists(mine));
  Store().ItemDeleteGroupClick();
  EXPECT_FALSE(GroupExists(mine));
  EXPECT_TRUE(ClipTitlesIn(mine).empty());

  // Built-in groups are refused, "All" with its own message when allowed.
  ASSERT_TRUE(GroupExists(1));
  Store().ItemDeleteGroupClick();
  // Ticking the box changes the refusal and not the outcome: group 1 gets the second message, and
  // it is still there afterwards.
  host_.checks["CheckBoxAllowDeleteProtected"] = true;
  ASSERT_TRUE(GroupExists(1));
  Store().ItemDeleteGroupClick();
  EXPECT_EQ(host_.boxes,
            (std::vector<std::string>{
                "Error..|Sorry, but this built-in group is needed; you may not delete it.",
                "Error..|You need to move the root group 'All' out of this group before you can "
                "delete it."}));
  EXPECT_TRUE(GroupExists(1));
  EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();
}

// The group already lies under 8, so one click deletes it for good. Its protection does not hold
// it back while the box is ticked.
TEST_F(RecycleBinTest, AllowedProtectedGroupInTheBinIsReallyDeleted) {
  const std::int32_t kept = AddGroup("Kept", 8, /*is_protected=*/true);
  Store().RefreshGroupTree();
  host_.checks["CheckBoxAllowDeleteProtected"] = true;
  ASSERT_TRUE(GroupExists(kept));
  Store().ItemDeleteGroupClick();
  EXPECT_FALSE(GroupExists(kept));
}

// Deleting "Outer" means moving it under 7, but 7 has just been placed inside "Outer". The two
// would then be each other's parent, cut off from the root, so group 7 has to return to group 1.
TEST_F(RecycleBinTest, DeletingTheGroupThatHoldsTheBinPutsTheBinBack) {
  const std::int32_t outer = AddGroup("Outer", 1);
  dbc::TLEDRATable& groups = Store().TableGroups;
  ASSERT_TRUE(GroupExists(7));
  groups.Edit();
  groups.FieldByName("ParentId").SetAsInteger(outer);
  groups.Post();
  // The parent was changed directly in the table, so the tree has to be read again before the
  // command relies on it.
  Store().RefreshGroupTree();
  ASSERT_TRUE(GroupExists(outer));
  Store().ItemDeleteGroupClick();
  EXPECT_EQ(ParentOf(outer), 7);
  EXPECT_EQ(ParentOf(7), 1);
  EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();
}

// Deletes the contents of a group and not the group: clips move from 3 to 8, while protected and
// favourite ones stay where they are.
TEST_F(RecycleBinTest, GroupContentsGoToTheBinExceptProtectedAndFavourites) {
  AddClip({.title = "goes", .parent = 3});
  AddClip({.title = "protected", .parent = 3, .is_protected = true});
  AddClip({.title = "favourite", .parent = 3, .favorite = true});
  host_.checks["CheckBoxShowRecursive"] = true;
  SelectGroup(3);
  Store().ItemGroupContentsDeleteClick();
  EXPECT_EQ(ClipTitlesIn(3), (std::vector<std::string>{"protected", "favourite"}));
  EXPECT_EQ(ClipTitlesIn(8), std::vector<std::string>{"goes"});
  EXPECT_EQ(host_.tree_updates, 0);
  EXPECT_EQ(host_.grid_updates, 0);
}

}  // namespace
}  // namespace clipstore
