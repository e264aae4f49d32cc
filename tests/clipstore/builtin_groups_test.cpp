// The default group tree, the built-in virtual groups kept current at every start, and new
// ordinary groups.
#include "clip_store_fixture.h"
#include "platform/classlib/variant.h"

namespace clipstore {
namespace {

using BuiltinGroupsTest = ClipStoreTest;

// Checks the rows of the group table after a first start, after a restart and after new groups are
// made. The helper moves the table's cursor to the row with a given title, and the FieldByName
// reads, edits and MakeNewGroup calls that follow work from that current row, so a failed search
// has to end the test before them. The tests share the numbering of a new database: the default
// groups take Index 1 to 15, so the next group made is 16. Errors and tree updates are read back
// from the recording host.
bool LocateTitle(dbc::TLEDRATable& table, const std::string& title) {
  return table.Locate("Title", classlib::TVariant(title), 0);
}

TEST_F(BuiltinGroupsTest, NewDatabaseHoldsTheDefaultTreeAndTheVirtualGroups) {
  Start();
  ClipStore& store = Store();
  store.TableGroups.SetIndexName("");  // the primary index: Index order
  // The position in this list is also the group's Index: "Old" is third and has Index 3, "New" is
  // 4, "Virtual Groups" 9 and "My Notes" 10. The ParentId values below and the bare group numbers
  // in the other tests rely on this order.
  EXPECT_EQ(Column(store.TableGroups, "Title"),
            (std::vector<std::string>{"All", "Clipboard", "Old", "New", "My Favorites",
                                      "Quick Paste", "Recycle Bin", "Ungrouped", "Virtual Groups",
                                      "My Notes", "Clips with URLs", "Clips from Web",
                                      "Clips with Images", "Clips with Other", "Large Clips"}));
  // Read together with the titles: "Ungrouped" is eighth and has parent 7, the Recycle Bin, while
  // the last five rows have parent 9, "Virtual Groups". The root has -1, and its ParentGroup is
  // empty because there is no parent title to hold.
  EXPECT_EQ(Column(store.TableGroups, "ParentId"),
            (std::vector<std::string>{"-1", "1", "2", "2", "1", "1", "1", "7", "1", "1", "9", "9",
                                      "9", "9", "9"}));
  EXPECT_EQ(Column(store.TableGroups, "ParentGroup"),
            (std::vector<std::string>{"", "All", "Clipboard", "Clipboard", "All", "All", "All",
                                      "Recycle Bin", "All", "All", "Virtual Groups",
                                      "Virtual Groups", "Virtual Groups", "Virtual Groups",
                                      "Virtual Groups"}));
  EXPECT_EQ(Column(store.TableGroups, "Protected"), std::vector<std::string>(15, "True"));
  EXPECT_EQ(Column(store.TableGroups, "ImageIndex"),
            (std::vector<std::string>{"0", "1", "0", "0", "2", "3", "4", "4", "13", "8", "14",
                                      "14", "15", "24", "24"}));
  // The filter names parents 1 to 8 only, so children of "Virtual Groups" (9) and "My Notes" (10)
  // fall outside it.
  EXPECT_EQ(store.BuiltinGroupsFilter,
            "ParentId=1 OR ParentId=2 OR ParentId=3 OR ParentId=4 OR ParentId=5 OR ParentId=6 OR "
            "ParentId=7 OR ParentId=8");
  EXPECT_EQ(store.lookupGroupIdByTitle("Recycle Bin"), store.GroupIdRecycleBin);
  EXPECT_EQ(store.lookupGroupIdByTitle("Quick Paste"), store.GroupIdQuickPaste);
  // An unknown title gives -1, which is also the root's ParentId, so a caller has to test for it
  // before using the result as a group.
  EXPECT_EQ(store.lookupGroupIdByTitle("Nope"), -1);

  // "Virtual Groups" is rewritten at once by its built-in entry.
  ASSERT_TRUE(LocateTitle(store.TableGroups, "Virtual Groups"));
  EXPECT_EQ(store.TableGroups.FieldByName("Description").AsString(),
            "Groups defined by sql filter rules");
  EXPECT_EQ(store.TableGroups.FieldByName("VirtualOrderString").AsString(), "");
  EXPECT_FALSE(store.TableGroups.FieldByName("IsVirtual").AsBoolean());
  ASSERT_TRUE(LocateTitle(store.TableGroups, "Quick Paste"));
  EXPECT_EQ(store.TableGroups.FieldByName("VirtualFilterStringM").AsString(),
            "NOT (IsInRecyleBin) AND (ModificationDateTime>=DateTimeMinusOneDay)");
  EXPECT_EQ(store.TableGroups.FieldByName("VirtualOrderLimit").AsInteger(), 10);
  ASSERT_TRUE(LocateTitle(store.TableGroups, "Clips with Images"));
  EXPECT_EQ(store.TableGroups.FieldByName("VirtualFilterStringM").AsString(),
            "(ClipFormatNum=1) AND (NOT IsInRecyleBin)");
  // The cursor is still on "Clips with Images" here. HotkeyId has to be NULL, not merely zero.
  EXPECT_TRUE(store.TableGroups.FieldByName("HotkeyId").IsNull());
  EXPECT_TRUE(host_.errors.empty());
}

// Edits built-in groups in several ways, restarts, and checks which edits survive. A built-in row
// is found by its title and rewritten only while its Protected flag is set, so clearing the flag
// or changing the title takes the row out of the repair.
TEST_F(BuiltinGroupsTest, NextStartRepairsOnlyWhatIsItsOwn) {
  Start();
  dbc::TLEDRATable& groups = Store().TableGroups;
  struct Change {
    const char* title;
    const char* field;
    const char* value;
  };
  // Each entry changes one field of one row and leaves Protected as it was, which is true for the
  // default groups. The first order string has a misspelt field name, which the restart has to
  // replace with the right one.
  for (const Change& change : {Change{"Clips with Images", "VirtualOrderString",
                                      "Ordering,ModificationateTime"},
                               Change{"Large Clips", "Description", "mine now"},
                               Change{"Large Clips", "VirtualOrderString", "Title"},
                               Change{"Clips with Other", "Description", "mine too"},
                               Change{"Clips from Web", "Title", "Web clips"}}) {
    ASSERT_TRUE(LocateTitle(groups, change.title)) << change.title;
    groups.Edit();
    groups.FieldByName(change.field).SetAsString(change.value);
    groups.Post();
  }
  // This is the only row whose flag is cleared, so its changed description has to survive while
  // that of "Large Clips" does not.
  ASSERT_TRUE(LocateTitle(groups, "Clips with Other"));
  groups.Edit();
  groups.FieldByName("Protected").SetAsBoolean(false);
  groups.Post();
  Restart();
  dbc::TLEDRATable& again = Store().TableGroups;
  ASSERT_TRUE(LocateTitle(again, "Clips with Images"));
  EXPECT_EQ(again.FieldByName("VirtualOrderString").AsString(), "Ordering,ModificationDateTime");
  ASSERT_TRUE(LocateTitle(again, "Large Clips"));  // protected: rewritten
  EXPECT_EQ(again.FieldByName("Description").AsString(), "Clips that are exceptionally large");
  EXPECT_EQ(again.FieldByName("VirtualOrderString").AsString(), "Ordering,ModificationDateTime");
  ASSERT_TRUE(LocateTitle(again, "Clips with Other"));  // the user's now: left alone
  EXPECT_EQ(again.FieldByName("Description").AsString(), "mine too");
  // A renamed built-in group gets a new one of its title beside it.
  EXPECT_NE(Store().lookupGroupIdByTitle("Web clips"), -1);
  // The fifteen default rows are still there, one of them now titled "Web clips", so the
  // replacement gets the next Index, 16.
  EXPECT_EQ(Store().lookupGroupIdByTitle("Clips from Web"), 16);
}

// Follows one cursor through four calls: a parent of -1 lets the current row decide where the
// group goes, any other value is taken as the parent. The order of calls matters, because each
// Locate also sets the starting point for the next call.
TEST_F(BuiltinGroupsTest, MakeNewGroupPlacesItUnderTheCurrentGroup) {
  Start();
  ClipStore& store = Store();
  std::string title;
  ASSERT_TRUE(LocateTitle(store.TableGroups, "My Notes"));
  // The title goes in empty and comes back as the default name, so the argument is both input and
  // output.
  const std::int32_t first = store.MakeNewGroup(title, -1);
  EXPECT_EQ(title, "New Group");
  EXPECT_EQ(first, 16);
  // The new row is current: another new group beside it, not inside it.
  std::string second_title;
  const std::int32_t second = store.MakeNewGroup(second_title, -1);
  ASSERT_TRUE(store.TableGroups.Locate("Index", classlib::TVariant(second), 0));
  // The second group has parent 10, "My Notes", and not 16, the group that was current when it was
  // made.
  EXPECT_EQ(store.TableGroups.FieldByName("ParentId").AsInteger(), 10);
  EXPECT_EQ(store.TableGroups.FieldByName("ParentGroup").AsString(), "My Notes");
  EXPECT_FALSE(store.TableGroups.FieldByName("Protected").AsBoolean());
  EXPECT_EQ(store.TableGroups.FieldByName("VirtualOrderString").AsString(),
            "Ordering,ModificationDateTime");
  // While nesting is allowed it goes inside.
  store.AvoidNestedNewGroups = false;
  std::string third_title = "Deeper";
  // The Locate above left the cursor on the second group, so that group becomes the parent of this
  // one.
  const std::int32_t third = store.MakeNewGroup(third_title, -1);
  ASSERT_TRUE(store.TableGroups.Locate("Index", classlib::TVariant(third), 0));
  EXPECT_EQ(store.TableGroups.FieldByName("ParentId").AsInteger(), second);
  // A given parent is used as it is.
  std::string fourth_title = "Given";
  const std::int32_t fourth = store.MakeNewGroup(fourth_title, 3);
  ASSERT_TRUE(store.TableGroups.Locate("Index", classlib::TVariant(fourth), 0));
  EXPECT_EQ(store.TableGroups.FieldByName("ParentId").AsInteger(), 3);
  // With a given parent only the number is stored: 3 is "Old", yet ParentGroup stays empty,
  // whereas the -1 route filled in "My Notes".
  EXPECT_EQ(store.TableGroups.FieldByName("ParentGroup").AsString(), "");
  // None of the four calls asks the host to update its tree; that is left to the caller.
  EXPECT_EQ(host_.tree_updates, 0);
  EXPECT_TRUE(host_.errors.empty());
}

}  // namespace
}  // namespace clipstore
