// The main window's own preset and layout items: "&Modify Format/Case " lists the formatting
// presets newest scan entry first and applies one to the clip memo; "Band Config" and the
// export dialog's folder are kept in the settings file with the window.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "main_form_fixture.h"

namespace testing_support {
namespace {

class MainMenuPresetsTest : public MainFormTest {
 protected:
  // A preset that changes the case as chosen, saved under the name where the scan looks.
  void SaveCasePreset(ProgramInstance& program, const std::string& name, bool upper) {
    formatting::TFormattingForm& form = program.main->FormattingForm();
    form.ChangeCaseCheckGroupBox.SetChecked(true);
    (upper ? form.RadioButtonUppercase : form.RadioButtonLowercase).SetChecked(true);
    form.SavePreset(program.main->MakeConfigPath("PresetFormats/" + name + ".preset.format"));
    form.ChangeCaseCheckGroupBox.SetChecked(false);
  }
};

TEST_F(MainMenuPresetsTest, ModifyFormatCaseListsPresetsInReverseAndAppliesThem) {
  auto program = Start();
  mainwindow::TMainForm& main = *program->main;
  SaveCasePreset(*program, "Lower", false);
  SaveCasePreset(*program, "Upper", true);
  main.BuildFormattingPresetMenus();
  main.BuildFormattingPresetMenus();
  const KvConfigManager<>& scan = main.FormattingPresets();
  ASSERT_EQ(scan.getEntryCount(), 2);
  classlib::TMenuItem& menu = main.ModifyFormatCaseItem();
  ASSERT_EQ(menu.Items().size(), 3u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const classlib::TMenuItem& item = *menu.Items()[static_cast<std::size_t>(1 - i)];
    EXPECT_EQ(item.Caption(), scan.getEntry(i).getDisplayName());
    EXPECT_EQ(item.Tag, i);
  }
  EXPECT_EQ(menu.Items()[2]->Caption(), "-");
  EXPECT_EQ(menu.Items()[2]->Tag, -1);

  program->options->CheckBoxPreviewFormatting.SetChecked(false);
  for (const auto& item : menu.Items()) {
    if (item->Caption() == "-") continue;
    SCOPED_TRACE(item->Caption());
    main.ClipPanel.MemoRichEdit.SetText("Mixed Case");
    item->Click();
    const bool upper = item->Caption().find("Upper") != std::string::npos;
    EXPECT_EQ(main.ClipPanel.MemoRichEdit.Text(), upper ? "MIXED CASE" : "mixed case");
  }
  main.ClipPanel.MemoRichEdit.SetText("unchanged");
  main.Item_RunFormattingPresetClick(-1);
  main.Item_RunFormattingPresetClick(2);
  EXPECT_EQ(main.ClipPanel.MemoRichEdit.Text(), "unchanged");
}

TEST_F(MainMenuPresetsTest, BandConfigAndTheExportFolderAreSavedWithTheWindow) {
  {
    auto program = Start();
    // The user ticks View > "Band Config".
    classlib::TMenuItem* item = program->main->MainMenuToolbar.Find("ViewMenu")->Find("ItemBandConfig");
    ASSERT_NE(item, nullptr);
    item->Click();
    ASSERT_TRUE(program->main->CheckBoxItemBandBoxView.Checked);
    ASSERT_TRUE(program->main->tvClips.ViewSettings().GroupByBox);
    program->main->SaveDialogExportClips.initial_dir = app_dir_ + "Exports/";
    program->main->SaveSettings();
  }
  std::ifstream in(app_dir_ + "Quillvane.ini", std::ios::binary);
  const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(ini.find("\r\nCheckBoxItemBandBoxView.Checked="), std::string::npos);
  EXPECT_NE(ini.find("\r\nSaveDialogExportClips.InitialDir="), std::string::npos);
  auto again = Start();
  EXPECT_TRUE(again->main->CheckBoxItemBandBoxView.Checked);
  EXPECT_EQ(again->main->SaveDialogExportClips.initial_dir, app_dir_ + "Exports/");
  // Start-up ran the item's handler: the grid follows it, and so does the View menu's item.
  EXPECT_TRUE(again->main->tvClips.ViewSettings().GroupByBox);
  EXPECT_TRUE(again->main->tvClips.ViewSettings().ColumnFiltering);
  classlib::TMenuItem* view = again->main->MainMenuToolbar.Find("ViewMenu");
  ASSERT_NE(view, nullptr);
  const classlib::TMenuItem* item = view->Find("ItemBandConfig");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->Checked);
}

}  // namespace
}  // namespace testing_support
