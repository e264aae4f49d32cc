// View layout presets of the main window: the marker and its companions as the three choices
// make and delete them, restoring what exists, the "&Layouts" menu and the reported failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "main_form_fixture.h"
#include "support/file_bytes.h"

namespace testing_support {
namespace {

namespace fs = std::filesystem;

// These tests save view presets, disturb the window or the files, restore, and compare. A preset
// is a marker file plus up to three companions whose names add ".dock", ".grid" or ".groupnodes"
// to the marker's. SetUp starts the program for each test, and the helpers build paths under
// PresetViews and list which files of a preset exist. Dialog tests must queue the file dialog's
// answers and the modal script before they click the menu item, because the click runs the whole
// dialog.
class ViewPresetsTest : public MainFormTest {
 protected:
  void SetUp() override { program_ = Start(); }
  mainwindow::TMainForm& Main() { return *program_->main; }
  std::string Preset(const std::string& name) { return app_dir_ + "PresetViews/" + name; }
  // The names come back in a fixed order, marker first, then dock, grid and group nodes, so they
  // can be compared directly with a literal list.
  std::vector<std::string> PresetFiles(const std::string& name) {
    std::vector<std::string> found;
    for (const char* suffix : {"", ".dock", ".grid", ".groupnodes"}) {
      if (fs::exists(Preset(name) + suffix)) found.push_back(name + suffix);
    }
    return found;
  }
  std::vector<std::string> MenuCaptions() {
    std::vector<std::string> captions;
    for (const auto& item : Main().ItemPresets().Items()) captions.push_back(item->Caption());
    return captions;
  }

  std::unique_ptr<ProgramInstance> program_;
};

TEST_F(ViewPresetsTest, TheChoicesMakeAndDeleteTheFiles) {
  struct Step {
    const char* name;
    bool dock, grid, nodes;
    std::vector<std::string> files;
  } steps[] = {
      {"all three", true, true, true, {"A.preset", "A.preset.dock", "A.preset.grid",
                                        "A.preset.groupnodes"}},
      {"dock only", true, false, false, {"A.preset", "A.preset.dock"}},
      {"grid and nodes", false, true, true, {"A.preset", "A.preset.grid", "A.preset.groupnodes"}},
      {"none", false, false, false, {}},
  };
  // Every step saves over the same preset, so the order matters: "dock only" must delete the grid
  // and group node files left by "all three", and "none" must delete the marker as well.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_TRUE(Main().SaveViewPreset(Preset("A.preset"), step.dock, step.grid, step.nodes));
    EXPECT_EQ(PresetFiles("A.preset"), step.files);
  }
  // The last step removed the marker, so it is saved once more before its bytes are read.
  EXPECT_TRUE(Main().SaveViewPreset(Preset("A.preset"), true, false, false));
  EXPECT_EQ(ReadFileBytes(Preset("A.preset")), "Preset View Configuration File\r\n");
}

TEST_F(ViewPresetsTest, DockAndGridComeBackFromTheirCompanions) {
  Main().aqDockingManager.PanelResized(classlib::kDockGroupTree, 250);
  Main().aqDockingManager.LoadPanels({{classlib::kDockClipPanel, classlib::dsRight, false, 320}});
  const std::vector<classlib::TDockPanelState> saved_dock = Main().aqDockingManager.Panels();
  mainwindow::GridLayout grid = Main().CurrentGridLayout();
  // The swap comes first, so the width of 77 goes to the column that was second. Together with the
  // hidden third column this changes order, visibility and width.
  std::swap(grid.Columns[0], grid.Columns[1]);
  grid.Columns[2].Visible = false;
  grid.Columns[0].Width = 77;
  grid.View.SortField = "Title";
  grid.View.Filter = "Index > 3";
  grid.View.GroupByBox = true;
  Main().ApplyGridLayout(grid);
  // If the grid had not taken this layout, the comparison after the restore would prove nothing.
  ASSERT_EQ(Main().CurrentGridLayout(), grid);
  ASSERT_TRUE(Main().SaveViewPreset(Preset("B.preset"), true, true, false));

  // Panel size, grid layout and band box are all moved away from the saved state, so only a real
  // restore can make the checks below pass.
  Main().aqDockingManager.PanelResized(classlib::kDockGroupTree, 1);
  Main().ApplyGridLayout(mainwindow::GridLayout{});
  Main().CheckBoxItemBandBoxView.Checked = false;
  Main().RestoreViewPreset(Preset("B.preset"));
  EXPECT_EQ(Main().aqDockingManager.Panels(), saved_dock);
  EXPECT_EQ(Main().CurrentGridLayout(), grid);
  // The box was unticked after saving; it comes back through GroupByBox in the grid companion.
  EXPECT_TRUE(Main().CheckBoxItemBandBoxView.Checked);
  // The program's own columns stay first, so a row's clip Index is still column 0.
  EXPECT_EQ(Main().tvClips.Columns()[0].FieldName, "Index");
  EXPECT_FALSE(Main().tvClips.Columns()[0].Visible);
}

TEST_F(ViewPresetsTest, OnlyTheCompanionsThatExistAreRestored) {
  Main().aqDockingManager.PanelResized(classlib::kDockGroupTree, 250);
  ASSERT_TRUE(Main().SaveViewPreset(Preset("Last.preset"), true, true, false));
  // The saved dock held a size of 250. With its file gone the size of 99 set next must survive,
  // while the grid companion still loads.
  fs::remove(Preset("Last.preset.dock"));
  Main().aqDockingManager.PanelResized(classlib::kDockGroupTree, 99);
  EXPECT_FALSE(Main().LoadDockLayout(Preset("Last.preset")));
  EXPECT_TRUE(Main().LoadGridLayout(Preset("Last.preset")));
  Main().ItemPreset_LastClick();
  EXPECT_EQ(Main().aqDockingManager.Panels()[0].Size, 99);
  // A missing companion is a normal case and shows no message.
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(ViewPresetsTest, DamagedCompanionsLoadWhatTheyCan) {
  ASSERT_TRUE(Main().SaveViewPreset(Preset("D.preset"), true, true, true));
  WriteFileBytes(Preset("D.preset.dock"), "QVN-DOCK-LAYOUT 1\r\npanel\tDockGroupTree\t0\t1\t42\r\n"
                                          "panel\tDockClipGrid\t\xff\r\n\0\0\0");
  // The length is given because the text begins with a zero byte, at which a plain literal would
  // end: three control bytes and the seven letters of "garbage" make 10.
  WriteFileBytes(Preset("D.preset.grid"), std::string("\0\1\2garbage", 10));
  // "*x" is a bad starred line and becomes "*", the second line stays, "1" is a valid tree line,
  // and the last line is dropped.
  WriteFileBytes(Preset("D.preset.groupnodes"), "*x\r\n*\r\n1\r\nnot a number\r\n");
  Main().RestoreViewPreset(Preset("D.preset"));
  // The good first line of the dock file is applied although the line after it is damaged.
  EXPECT_EQ(Main().aqDockingManager.Panels()[0].Size, 42);
  EXPECT_EQ(program_->options->MemoOpenTreeNodes.Lines(), (classlib::TStringLines{"*", "*", "1"}));
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(ViewPresetsTest, TwoLineGroupNodesMoveNeitherTable) {
  ASSERT_TRUE(Main().SaveViewPreset(Preset("N.preset"), false, false, true));
  // Two starred lines with no tree lines after them make a complete file: loading succeeds and the
  // memo takes both lines as they are.
  WriteFileBytes(Preset("N.preset.groupnodes"), "*1\r\n*1\r\n");
  EXPECT_TRUE(Main().LoadGroupNodes(Preset("N.preset")));
  EXPECT_EQ(program_->options->MemoOpenTreeNodes.Lines(), (classlib::TStringLines{"*1", "*1"}));
}

TEST_F(ViewPresetsTest, MenuListsPresetsInReverseScanOrder) {
  Main().FillViewPresetMenu();
  // Without presets the menu still has its separator and "Save As..".
  EXPECT_EQ(MenuCaptions(), (std::vector<std::string>{"-", "Save As.."}));
  ASSERT_TRUE(Main().SaveViewPreset(Preset("A.preset"), true, false, false));
  Main().FillViewPresetMenu();
  ASSERT_EQ(Main().ViewPresetScanner.getEntryCount(), 1);
  ASSERT_TRUE(Main().SaveViewPreset(Preset("B.preset"), true, false, false));
  Main().FillViewPresetMenu();
  ASSERT_EQ(Main().ViewPresetScanner.getEntryCount(), 2);
  std::vector<std::string> expected;
  // The expected captions are read from the scanner, from entry 1 down to entry 0, so the test
  // does not depend on the order in which the folder is scanned.
  for (int i = 1; i >= 0; --i) {
    expected.push_back(Main().ViewPresetScanner.getEntry(i).getDisplayName());
  }
  expected.insert(expected.end(), {"-", "Save As.."});
  EXPECT_EQ(MenuCaptions(), expected);
  // Tag holds the scanner's entry number, not the menu position: the first item is entry 1. The
  // separator after the two presets has -1, as it stands for no entry.
  EXPECT_EQ(Main().ItemPresets().Items()[0]->Tag, 1);
  EXPECT_EQ(Main().ItemPresets().Items()[2]->Tag, -1);
}

TEST_F(ViewPresetsTest, SaveDialogSavesTheTickedPartsAndRefillsTheMenu) {
  sim::SimFileDialogs& dialogs = program_->platform.FileDialogScript();
  // A bare name typed in the dialog: its folder, and the default extension added.
  dialogs.Choose("Mine");
  // The script plays the user while the dialog is up. The cast to a reference throws if some other
  // form is shown.
  program_->platform.Modal().Script = [](classlib::TForm& form) {
    auto& save = dynamic_cast<mainwindow::TPresetSaveForm&>(form);
    EXPECT_TRUE(save.CheckBoxSaveDock.Checked());
    EXPECT_TRUE(save.CheckBoxSaveColumns.Checked());
    EXPECT_FALSE(save.CheckBoxSaveTree.Checked());
    // Dock and columns start ticked and the tree does not, so clearing the columns leaves only the
    // marker and the dock file to be written.
    save.CheckBoxSaveColumns.SetChecked(false);
    save.ButtonSave.Click();
    save.ButtonDone.Click();
    return classlib::mrOk;
  };
  Main().ItemPresets().Find("ItemPreset_SaveAs")->Click();
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  const desktop::FileDialogRequest& request = dialogs.Requests()[0];
  EXPECT_EQ(request.kind, desktop::FileDialogKind::kSave);
  EXPECT_EQ(request.title, "Save Preset as..");
  EXPECT_EQ(request.filter, "view preset configuration files (*.preset)|*.preset|all files(*.*)|*.*");
  EXPECT_EQ(request.default_ext, "preset");
  EXPECT_EQ(request.initial_dir, app_dir_ + "PresetViews/");
  EXPECT_EQ(PresetFiles("Mine.preset"),
            (std::vector<std::string>{"Mine.preset", "Mine.preset.dock"}));
  // The test never fills the menu itself, so this item shows that saving did. Its caption is the
  // file name without ".preset".
  EXPECT_EQ(Main().ItemPresets().Items()[0]->Caption(), "Mine");
}

TEST_F(ViewPresetsTest, ACancelledOrRefusedSaveWritesNothing) {
  ASSERT_TRUE(Main().SaveViewPreset(Preset("Old.preset"), false, true, false));
  const std::string grid = ReadFileBytes(Preset("Old.preset.grid"));
  sim::SimFileDialogs& dialogs = program_->platform.FileDialogScript();
  // The two answers are used in this order, one for each click on Save below: first a cancel, then
  // an existing file whose replacement is declined by the false.
  dialogs.Cancel();
  dialogs.Choose(Preset("Old.preset"), false);
  program_->platform.Modal().Script = [](classlib::TForm& form) {
    auto& save = dynamic_cast<mainwindow::TPresetSaveForm&>(form);
    save.ButtonSave.Click();
    save.ButtonSave.Click();
    save.ButtonDone.Click();
    return classlib::mrOk;
  };
  Main().ItemPresets().Find("ItemPreset_SaveAs")->Click();
  EXPECT_EQ(dialogs.Requests().size(), 2u);
  EXPECT_TRUE(program_->Traced("file dialog cancelled"));
  EXPECT_TRUE(program_->Traced("file dialog asks to replace " + Preset("Old.preset")));
  // The preset was made with a grid only, so a new ".dock" file would betray a save that went on
  // after the refusal.
  EXPECT_EQ(PresetFiles("Old.preset"), (std::vector<std::string>{"Old.preset", "Old.preset.grid"}))
      << "the ticked dock would have been written";
  EXPECT_EQ(ReadFileBytes(Preset("Old.preset.grid")), grid);
}

TEST_F(ViewPresetsTest, AFailedSaveIsReportedOnceWithItsCode) {
  // A folder with the marker's name makes writing the marker fail. PresetViews itself must already
  // exist, since create_directory makes only the last folder of the path.
  fs::create_directory(Preset("Dir.preset"));
  // The result is true even though the save fails, so callers can't tell a failure from it; the
  // message box is what reports it.
  EXPECT_TRUE(Main().SaveViewPreset(Preset("Dir.preset"), true, true, false));
  // One box is expected although two companions were asked for as well, and the dock file must not
  // be left behind without its marker.
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text.rfind("Error EX50: ", 0), 0u) << boxes_.boxes[0].text;
  EXPECT_FALSE(fs::exists(Preset("Dir.preset.dock")));
}

TEST_F(ViewPresetsTest, ExitSavesLastWithoutGroupNodes) {
  // A group node file left from earlier must be deleted by the save, not merely left unwritten;
  // otherwise restoring "Last" would pick up the stale nodes.
  WriteFileBytes(Preset("Last.preset.groupnodes"), "*1\r\n*1\r\n");
  Main().SaveLastViewPreset();
  EXPECT_EQ(PresetFiles("Last.preset"),
            (std::vector<std::string>{"Last.preset", "Last.preset.dock", "Last.preset.grid"}));
}

}  // namespace
}  // namespace testing_support
