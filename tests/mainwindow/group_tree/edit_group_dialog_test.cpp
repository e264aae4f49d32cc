// The edit-group dialog from the group tree: filled from the current group row (the icon combo's
// 25 pictures, the order weight cut to a whole number), written back on OK, untouched on
// Cancel; hotkeys are ignored while it shows. And the menu bar's database commands: the test
// submenu's items make what their handlers make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clipstore/clip_store.h"
#include "group_tree_fixture.h"
#include "mainwindow/form/main_form.h"
#include "platform/classlib/virtual_keys.h"

namespace testing_support {
namespace {

constexpr std::uint32_t kQuickPasteKeys = 0xC051;  // Ctrl+Alt+Q, the quick-paste default

// The tests open the dialog the way a user does and answer it through Modal().Script, a callback
// that gets the shown form and returns its modal result. The script runs inside PressF2, so it has
// to be set before the key is pressed, and whatever it captured can be checked as soon as PressF2
// returns.
class EditGroupDialogTest : public GroupTreeTest {
 protected:
  // "My Notes" with a fractional order weight, current in the tree.
  std::unique_ptr<ProgramInstance> StartOnMyNotes() {
    auto program = StartWithGroupedClips();
    clipstore::ClipStore& store = Store(*program);
    // Choosing the node and then letting the program run brings the group table onto the "My
    // Notes" row. Edit below changes whichever row is current, so without these two steps the
    // values would land on another group.
    program->main->cxDBTreeListGroups.FocusNode(KeyOf(*program, "My Notes"));
    RunFor(*program, 150);
    store.TableGroups.Edit();
    // The fraction is what tells the outcomes apart: the dialog shows 2500, so OK stores 2500.0,
    // while Cancel must leave 2500.75 in the row.
    store.TableGroups.FieldByName("Ordering").SetAsFloat(2500.75);
    store.TableGroups.FieldByName("ImageIndex").SetAsInteger(7);
    store.TableGroups.Post();
    return program;
  }
  static dbc::TLEDRATable& Groups(ProgramInstance& program) { return Store(program).TableGroups; }
  // The clips "All" lists, counted row by row.
  int CountAllClips(ProgramInstance& program) {
    // The clip list follows the chosen group, so "All" has to be current before the rows are
    // counted. This leaves the tree focused on "All" and the clip table at its end, which callers
    // must expect.
    program.main->cxDBTreeListGroups.FocusNode(Store(program).GroupIdAll);
    RunFor(program, 150);
    dbc::TLEDRATable& clips = Table(program);
    int count = 0;
    for (clips.First(); !clips.Eof(); clips.Next()) ++count;
    return count;
  }
  // F2 on the tree, as the user edits a group.
  static void PressF2(ProgramInstance& program) {
    std::uint16_t key = classlib::kVkF2;
    program.main->cxDBTreeListGroupsKeyDown(key, false);
  }
};

TEST_F(EditGroupDialogTest, ShowsTheRowAndWritesTheUsersValuesBackOnOk) {
  auto program = StartOnMyNotes();
  mainwindow::TMainForm& main = *program->main;
  // The key is looked up while the title is still "My Notes". After the script renames the group,
  // a search by the old title would no longer find it, so the later checks use this number.
  const std::int32_t notes = static_cast<std::int32_t>(KeyOf(*program, "My Notes"));
  std::vector<std::string> icons;
  std::vector<int> pictures;
  // The starting values are ones a filled dialog would not show. If the script never reaches the
  // edit dialog, they stay as they are and the checks after PressF2 fail instead of passing by
  // accident.
  int icon_shown = -1;
  std::int64_t weight_shown = -1, id_shown = -1;
  std::string title_shown;
  bool visible_while_shown = false;
  program->platform.Modal().Script = [&](classlib::TForm& form) {
    auto* dialog = dynamic_cast<mainwindow::TEditGroupForm*>(&form);
    // Any other form is cancelled at once, which keeps the test from hanging on it and leaves the
    // captured values at their starting state.
    if (dialog == nullptr) return classlib::mrCancel;
    visible_while_shown = main.EditGroupFormVisible;
    // Everything shown is copied out before the first change below; read later, the title would
    // already be "Renamed". The checks wait until after the dialog because a gtest ASSERT cannot
    // be used in a callback that returns a value.
    icons = dialog->acImagesComboBoxGroupIcons.Items();
    pictures = dialog->acImagesComboBoxGroupIcons.ItemImages();
    icon_shown = dialog->acImagesComboBoxGroupIcons.ItemIndex();
    weight_shown = dialog->acNumberEditOrderWeight.Value();
    id_shown = dialog->acNumberEditGroupId.Value();
    title_shown = dialog->EditTitle.Text();
    dialog->EditTitle.SetText("Renamed");
    dialog->acImagesComboBoxGroupIcons.ChooseItem(12);
    dialog->MemoDescription.SetLines({"first line", "second line"});
    dialog->GroupHotKey.SetHotKey(0x6074);
    dialog->ButtonOk.Click();
    // The result is the one the OK click left in the form, not a fixed constant, so the button's
    // own handling is part of what is tested.
    return dialog->ModalResult;
  };
  PressF2(*program);
  EXPECT_TRUE(visible_while_shown);
  EXPECT_FALSE(main.EditGroupFormVisible);
  // This has to be an ASSERT: front, back and pictures[24] below are only defined when the lists
  // are long enough. With 25 entries the indexes run from 0 to 24, which is why the last caption
  // is "24|".
  ASSERT_EQ(icons.size(), 25u);
  EXPECT_EQ(icons.front(), "0|");
  EXPECT_EQ(icons.back(), "24|");
  EXPECT_EQ(pictures[24], 24);
  EXPECT_EQ(icon_shown, 7);
  EXPECT_EQ(weight_shown, 2500);
  EXPECT_EQ(id_shown, notes);
  EXPECT_EQ(title_shown, "My Notes");

  dbc::TLEDRATable& groups = Groups(*program);
  // Locate also moves the table to the found row, and the field checks below read from that
  // current row.
  ASSERT_TRUE(groups.Locate("Index", classlib::TVariant(notes), 0));
  EXPECT_EQ(groups.FieldByName("Title").AsString(), "Renamed");
  EXPECT_EQ(groups.FieldByName("ImageIndex").AsInteger(), 12);
  EXPECT_EQ(groups.FieldByName("Description").AsString(), "first line\r\nsecond line");
  EXPECT_EQ(groups.FieldByName("HotkeyId").AsInteger(), 0x6074);
  // The script never touched the weight, yet the row changes from 2500.75 to 2500.0, because OK
  // writes back the whole number the dialog displayed.
  EXPECT_EQ(groups.FieldByName("Ordering").AsFloat(), 2500.0) << "stored back as shown";
  EXPECT_EQ(NodeTitled(*program, "Renamed").Key, notes) << "the tree shows the new title";
}

TEST_F(EditGroupDialogTest, CancelWritesNothing) {
  auto program = StartOnMyNotes();
  const std::int32_t notes = static_cast<std::int32_t>(KeyOf(*program, "My Notes"));
  program->platform.Modal().Script = [&](classlib::TForm& form) {
    auto* dialog = dynamic_cast<mainwindow::TEditGroupForm*>(&form);
    if (dialog == nullptr) return classlib::mrCancel;
    // The title is changed before cancelling, so there is an edit to discard; an untouched dialog
    // would prove nothing.
    dialog->EditTitle.SetText("Renamed");
    dialog->ButtonCancel.Click();
    return dialog->ModalResult;
  };
  PressF2(*program);
  dbc::TLEDRATable& groups = Groups(*program);
  ASSERT_TRUE(groups.Locate("Index", classlib::TVariant(notes), 0));
  EXPECT_EQ(groups.FieldByName("Title").AsString(), "My Notes");
  // The fraction is still there, so the weight was not written back either; OK would have cut it
  // to 2500.0.
  EXPECT_EQ(groups.FieldByName("Ordering").AsFloat(), 2500.75);
  EXPECT_FALSE(program->main->EditGroupFormVisible);
}

TEST_F(EditGroupDialogTest, AHotkeyIsIgnoredWhileTheDialogShows) {
  auto program = StartOnMyNotes();
  mainwindow::TMainForm& main = *program->main;
  // The trace text carries the key code in decimal: 0xC051 is 49233, so the line counted here is
  // "hotkey 49233".
  const std::string pressed = "hotkey " + std::to_string(kQuickPasteKeys);
  // Starting at -1 makes the expected 0 meaningful: it can only come from the script having run
  // and counted.
  int traced_while_shown = -1;
  program->platform.Modal().Script = [&](classlib::TForm& form) {
    // A press already on its way when the hotkeys were let go.
    main.HotKeyManagerHotKeyPressed(kQuickPasteKeys, 1);
    traced_while_shown = program->platform.Count(pressed);
    return form.ModalResult = classlib::mrCancel;
  };
  PressF2(*program);
  EXPECT_EQ(traced_while_shown, 0);
  EXPECT_EQ(program->platform.Count("beep"), 0) << "ignored silently";
  // The same call as in the script, now with the dialog gone. The single trace line shows that the
  // earlier zero was caused by the open dialog and not by a press that is never traced.
  main.HotKeyManagerHotKeyPressed(kQuickPasteKeys, 1);
  EXPECT_EQ(program->platform.Count(pressed), 1) << "heard again once the dialog closed";
}

TEST_F(EditGroupDialogTest, TheTestSubmenuMakesWhatItsHandlersMake) {
  auto program = StartWithGroupedClips();
  mainwindow::TMainForm& main = *program->main;
  classlib::TMenuItem* test = main.MainMenuToolbar.Find("ItemStressTestMenu");
  ASSERT_NE(test, nullptr);
  std::vector<std::string> captions;
  for (const auto& item : test->Items()) captions.push_back(item->Caption());
  EXPECT_EQ(captions, (std::vector<std::string>{"Add 100 Clip Items", "Add 1000 Clip Items",
                                                "Add 10 Group Notes (Siblings)",
                                                "Add 5 Group Nodes (Nested)", "Add 5 x 5 x 5"}));
  EXPECT_NE(main.MainMenuToolbar.Find("ItemBackupAll"), nullptr);
  EXPECT_NE(main.MainMenuToolbar.Find("ItemStatistics"), nullptr);
  // The item named for 1000 clips makes 100; the one named for 100 groups makes 10.
  const struct {
    const char* item;
    int groups, clips;
  } rows[] = {{"Item_StressTest_Add1000Clips", 0, 100},
              {"Item_StressTest_Add100GroupNodes", 10, 0},
              {"Item_StressTest_Add25NestedGroupNodes", 5, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.item);
    // Both counts are taken afresh on each pass because the items add to the same store: the
    // second row already starts with the 100 clips of the first. CountAllClips also leaves "All"
    // as the chosen group, so each item is clicked from the same place in the tree.
    const int groups_before = Groups(*program).RecordCount();
    const int clips_before = CountAllClips(*program);
    main.MainMenuToolbar.Find(row.item)->Click();
    RunFor(*program, 150);
    EXPECT_EQ(Groups(*program).RecordCount(), groups_before + row.groups);
    EXPECT_EQ(CountAllClips(*program), clips_before + row.clips);
  }
}

}  // namespace
}  // namespace testing_support
