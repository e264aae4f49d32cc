// The option table: the saver list's order and size, phantoms and the user property where they
// belong, every control placed on a page with a caption of its own, and the page tree.
#include "mainwindow/settings/option_table.h"

#include <gtest/gtest.h>

#include <set>

#include "settings_fixture.h"

namespace mainwindow::testing {
namespace {

TEST(OptionTableTest, TheSaverListHas258EntriesWithoutRepeats) {
  const std::vector<std::string> properties = OptionsSaverProperties();
  // The set built from the same list drops duplicates, so equal sizes mean that no entry repeats;
  // the fixed count makes an added or dropped option fail here.
  EXPECT_EQ(properties.size(), 258u);
  EXPECT_EQ(std::set<std::string>(properties.begin(), properties.end()).size(), properties.size());
  EXPECT_EQ(properties.front(), "CheckBoxAutoCopy.Checked");
  // Positions are checked as well as names, so a row that moves within the first part of the list
  // fails even when the list stays complete.
  EXPECT_EQ(properties[14], "PageControl.ActivePage");
  // This entry has no dot between a component and a property: it is a user property, not a
  // control's.
  EXPECT_EQ(properties[253], "CustomAdvancedRules,\"\",\"CustomAdvancedRules\",EUD");
  EXPECT_EQ(properties.back(), "CheckBoxAdvancedRules.Checked");
  std::size_t phantoms = 0;
  for (const OptionRow& row : OptionRows()) phantoms += row.kind == OptionKind::kPhantom;
  EXPECT_EQ(phantoms, 25u);
}

TEST(OptionTableTest, EveryControlSitsOnAPageOrInsideACheckGroupBox) {
  testing_support::TempDir dir;
  // The rig names the storage file but loads nothing, so the dialog is checked in the state its
  // constructor leaves.
  SettingsRig rig(dir.str());
  for (const OptionRow& row : OptionRows()) {
    if (row.kind == OptionKind::kPhantom || row.kind == OptionKind::kUserProperty) continue;
    SCOPED_TRACE(std::string(row.name));
    // The cast gives null both when no component has the row's name and when the component is not
    // a control, so the next assertion covers both cases.
    auto* control = dynamic_cast<classlib::TControl*>(rig.options.Components().FindComponent(row.name));
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->Parent(), nullptr);
    // A row without a group expects its page as the direct parent; a row with one expects the
    // group box, and its page is then not compared.
    EXPECT_EQ(control->Parent()->Name(), row.group.empty() ? row.page : row.group);
  }
  // A check group box turns its contents off while unchecked.
  EXPECT_FALSE(rig.options.Button_GridFont.IsUsable());
  // Checking this box has to enable the button inside it, while CheckBoxAutoMouseCopy stays
  // unusable: one group box must not turn on controls elsewhere.
  rig.options.acCheckGroupBoxCustomizeFonts.SetChecked(true);
  EXPECT_TRUE(rig.options.Button_GridFont.IsUsable());
  EXPECT_FALSE(rig.options.CheckBoxAutoMouseCopy.IsUsable());
}

TEST(OptionTableTest, TheTreeShowsPagesAndParentsShowTheBlankPage) {
  testing_support::TempDir dir;
  SettingsRig rig(dir.str());
  TOptionsForm& o = rig.options;
  ASSERT_EQ(o.OptionTreeTreeView.RootCount(), 6u);
  EXPECT_EQ(o.OptionTreeTreeView.Selected()->Text(), "Startup and Tray");
  classlib::TTreeNode& capture = o.OptionTreeTreeView.Root(1);
  EXPECT_EQ(capture.Text(), "Capture Options");
  o.OptionTreeTreeView.SetSelected(&capture);
  EXPECT_EQ(o.OptionTreePageControl.ActivePage(), &o.TabSheetDefaultMissingNodePage);
  // Root and Item count from 0, so this is the fifth page below the second root.
  o.OptionTreeTreeView.SetSelected(&capture.Item(4));
  EXPECT_EQ(o.OptionTreePageControl.ActivePage(), &o.TabSheetHotkeys);
  // This is the other direction: the connector is handed a sheet and the tree's selection has to
  // follow it.
  o.FhOptionsTree_Connector1.OptionTree_PageControlChangeForce(o.TabSheetStats);
  EXPECT_EQ(o.OptionTreeTreeView.Selected()->Text(), "Statistics");
  std::size_t nodes = 0;
  // GetNext goes from a node into its children as well as on to the next root, so the walk reaches
  // nodes of both levels.
  for (auto* node = o.OptionTreeTreeView.GetFirstNode(); node; node = o.OptionTreeTreeView.GetNext(*node)) ++nodes;
  EXPECT_EQ(nodes, 29u);  // 6 roots, 23 pages below five of them
}

TEST(OptionTableTest, ControlsCarryTheirCaptions) {
  testing_support::TempDir dir;
  SettingsRig rig(dir.str());
  // Captions are compared exactly, so the spaces around the group box titles, the line break in
  // MemoAppOnly's text and the backslash before the n in the CSV one all count.
  const struct {
    std::string_view name;
    std::string_view caption;
  } cases[] = {
      {"EditUtilitySoundPath", "Utility Sound:"},
      {"CheckBoxPlaySound", "Play Sound on Capture:"},
      {"ComboBoxWithDuplicateDo", "When duplicate found:"},
      {"acCheckGroupBoxImageLimits", " Image Capture Limits "},
      {"InfoDisplayRadioGroup", "Extra Information Display (character count,etc.)"},
      {"HotKeyShowQvn", "Show/Hide QVN Window:"},
      {"CheckBox_Winkey_ShowQvn", "Winkey"},
      {"CheckBoxExportCsvConvertNewlines", "When exporting to CSV, convert all newlines to \\n"},
      {"MemoAppOnly", "ONLY capture from these apps\r\n(leave blank to capture from all others)"},
      {"CheckBoxShowRecursive", "Show Recursive Contents of Groups"},
      {"acNumberEditRestablishChain", "Re-establish every (minutes):"},
      {"Button_PrinterFont", "Printer Font"},
      {"acCheckGroupBoxCustomizeFonts", " Customize Fonts "},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.name));
    auto* control = dynamic_cast<classlib::TControl*>(rig.options.Components().FindComponent(row.name));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Caption(), row.caption);
  }
}

// The dialog labels a control by its caption alone, so one without a caption would show its bare name.
TEST(OptionTableTest, EveryControlTheDialogHasIsCaptioned) {
  testing_support::TempDir dir;
  SettingsRig rig(dir.str());
  for (const OptionRow& row : OptionRows()) {
    if (row.kind == OptionKind::kPhantom || row.kind == OptionKind::kUserProperty) continue;
    auto* control = dynamic_cast<classlib::TControl*>(rig.options.Components().FindComponent(row.name));
    // A missing control ends the test because the next line dereferences it; an empty caption is
    // just recorded, so one run can name several such rows.
    ASSERT_NE(control, nullptr) << row.name;
    EXPECT_FALSE(control->Caption().empty()) << row.name;
  }
}

TEST(OptionTableTest, PagesCarryTheTitlesTheTreeShows) {
  testing_support::TempDir dir;
  SettingsRig rig(dir.str());
  const struct {
    std::string_view sheet;
    std::string_view title;
  } cases[] = {
      {"TabSheetMain", "Startup and Tray"},
      {"TabSheetImageCaptureOptions", "Capture - Images"},
      {"TabSheetMiscRules", "Capture Rules / Limits"},
      {"TabSheetMiscOptions2", "Miscelaneous Options"},
      {"TabSheetBackups", "Backup/Maintanence"},
      {"TabSheetDefaultMissingNodePage", "Blank Parent Page"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.sheet));
    const classlib::TTabSheet* sheet = rig.options.FindSheet(row.sheet);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->Caption(), row.title);
  }
}

TEST(OptionTableTest, EachWinKeyBoxSharesItsHotkeysLine) {
  testing_support::TempDir dir;
  SettingsRig rig(dir.str());
  TOptionsForm& o = rig.options;
  // The table holds references to the rig's own controls, because Beside is compared by address;
  // the rig must outlive it.
  const struct {
    const classlib::TControl& box;
    const classlib::TControl& hot_key;
  } cases[] = {
      {o.CheckBox_Winkey_HotKeyStackPop, o.HotKeyStackPop},
      {o.CheckBox_Winkey_Spell, o.HotKeyEditSpell},
      {o.CheckBox_Winkey_ShowQvn, o.HotKeyShowQvn},
      {o.CheckBox_Winkey_Append, o.HotKeyAppend},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.box.Name());
    EXPECT_EQ(row.box.Beside(), &row.hot_key);
    // The link runs one way: the box names the hotkey it stands beside, and the hotkey names
    // nothing.
    EXPECT_EQ(row.hot_key.Beside(), nullptr);
  }
}

}  // namespace
}  // namespace mainwindow::testing
