// The main window's side of the formatting dialog: the preset scan and the dialog's "&Presets"
// menu, applying a preset to a text or to the clip memo, presets by position, and the user
// tools list read and written with the settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "main_form_fixture.h"

namespace testing_support {
namespace {

class MainFormFormattingTest : public MainFormTest {
 protected:
  // A preset that upper-cases, saved where the scan looks.
  std::string SaveUpperPreset(ProgramInstance& program) {
    formatting::TFormattingForm& form = program.main->FormattingForm();
    // SavePreset stores the dialog's present settings, so they are set up first.
    form.ChangeCaseCheckGroupBox.SetChecked(true);
    form.RadioButtonUppercase.SetChecked(true);
    const std::string path = program.main->MakeConfigPath("PresetFormats/Upper.preset.format");
    form.SavePreset(path);
    // Switched off again, so that upper-casing seen later in a test has to come from the saved
    // file and not from the dialog's leftover state.
    form.ChangeCaseCheckGroupBox.SetChecked(false);
    return path;
  }
};

TEST_F(MainFormFormattingTest, ScanFillsThePresetMenuOnceEachTime) {
  auto program = Start();
  SaveUpperPreset(*program);
  // Each scan must replace the result of the one before. One preset, the separator and "&Save
  // As.." make three items; a menu that kept growing would hold more.
  for (int i = 0; i < 3; ++i) program->main->BuildFormattingPresetMenus();
  ASSERT_EQ(program->main->FormattingPresets().getEntryCount(), 1);
  const classlib::TMenuItem& menu = *program->main->FormattingForm().PresetsMenu;
  ASSERT_EQ(menu.Items().size(), 3u);
  EXPECT_EQ(menu.Items()[1]->Caption(), "-");
  EXPECT_EQ(menu.Items()[2]->Caption(), "&Save As..");
}

TEST_F(MainFormFormattingTest, PresetsApplyToTextsAndTheMemo) {
  auto program = Start();
  const std::string path = SaveUpperPreset(*program);
  program->main->BuildFormattingPresetMenus();

  // The result differs in more than case: the spaces at both ends are gone and the lone line feed
  // has become CR LF.
  std::string text = " abc\ndef ";
  EXPECT_TRUE(program->main->RunFormattingPresetByIndex(0, text));
  EXPECT_EQ(text, "ABC\r\nDEF");
  // Position -1 stands for no preset: the call succeeds and leaves the text as it was.
  std::string kept = "kept";
  EXPECT_TRUE(program->main->RunFormattingPresetByIndex(-1, kept));
  EXPECT_EQ(kept, "kept");

  // With the preview option off, the formatted text goes into the memo within the call. The null
  // text pointer makes the memo the target, and the preset is named by its path instead of its
  // position.
  program->options->CheckBoxPreviewFormatting.SetChecked(false);
  program->main->ClipPanel.MemoRichEdit.SetText("memo text");
  EXPECT_TRUE(program->main->ApplyFormattingPreset(path, nullptr));
  EXPECT_EQ(program->main->ClipPanel.MemoRichEdit.Text(), "MEMO TEXT");
}

TEST_F(MainFormFormattingTest, ToolMacrosSeeTheProgramsFolders) {
  auto program = Start();
  formatting::TFormattingForm& form = program->main->FormattingForm();
  // ConfigDirectory ends with a separator, so names are appended to it directly; the tools folder
  // below comes without one.
  EXPECT_EQ(form.MakeConfigPath("tmpin.txt"), program->main->ConfigDirectory() + "tmpin.txt");
  EXPECT_EQ(form.GetToolsDirectory(), app_dir_ + "Tools");
}


TEST_F(MainFormFormattingTest, LastSettingsLiveInTheSettingsFile) {
  {
    // The inner block ends the first program before the file is read and the second one started.
    auto program = Start();
    program->main->FormattingForm().FindEdit.SetText("remembered");
    program->main->SaveSettings();
  }
  std::ifstream in(app_dir_ + "Quillvane.ini", std::ios::binary);
  const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(ini.find("[FormattingForm.rsPropSaver1]\r\n"), std::string::npos);
  // The line breaks on both sides pin the whole line, so a longer key or value would not match.
  EXPECT_NE(ini.find("\r\nFindEdit.Text=\"remembered\"\r\n"), std::string::npos);
  auto again = Start();
  EXPECT_EQ(again->main->FormattingForm().FindEdit.Text(), "remembered");
}

TEST_F(MainFormFormattingTest, UserToolsAreReadAtStartAndWrittenWithTheSettings) {
  // Written before the start, because the tools are read then. The working folder and parameters
  // are left out on purpose of the check below, where they come back as empty values.
  const std::string tools_file = app_dir_ + "Quillvane_UserTools.ini";
  std::ofstream(tools_file, std::ios::binary)
      << "[UserTools]\r\nTool_Count=1\r\nTitle0=Sort\r\nProgramFile0=/usr/bin/sort\r\n";
  {
    auto program = Start();
    formatting::TFormattingForm& form = program->main->FormattingForm();
    // One tool from the file and the configure command after it.
    ASSERT_EQ(form.UserToolsMenu->Items().size(), 2u);
    EXPECT_EQ(form.UserToolsMenu->Items()[0]->Caption(), "Sort");
    EXPECT_EQ(form.UserToolsMenu->Items()[1]->Caption(), "&Configure User Tools..");
    // The quotes in the title test the escaping: the file holds them as &Quote; and the next start
    // turns them back into quotes.
    form.ToolsManager.Add("Count \"words\"", "/usr/bin/wc", "", "-w", "", "");
    program->main->SaveSettings();
  }
  std::ifstream in(tools_file, std::ios::binary);
  const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The whole file is compared, which fixes the order of the keys, the count raised to 2 and the
  // empty entries added for the first tool.
  EXPECT_EQ(ini,
            "[UserTools]\r\nTool_Count=2\r\nTitle0=Sort\r\nProgramFile0=/usr/bin/sort\r\n"
            "WorkingDir0=\r\nParameters0=\r\nTitle1=Count &Quote;words&Quote;\r\n"
            "ProgramFile1=/usr/bin/wc\r\nWorkingDir1=\r\nParameters1=-w\r\n");
  auto again = Start();
  EXPECT_EQ(again->main->FormattingForm().ToolsManager.GetCount(), 2);
  EXPECT_EQ(again->main->FormattingForm().ToolsManager.Get(1), "Count \"words\"");
}

}  // namespace
}  // namespace testing_support

namespace testing_support {
namespace {

// The formatting dialog's file dialogs on the desktop: "&Save As.." and the tool browser.
TEST_F(MainFormFormattingTest, SaveAsThroughTheDesktopsDialog) {
  auto program = Start();
  formatting::TFormattingForm& form = program->main->FormattingForm();
  sim::SimFileDialogs& dialogs = program->platform.FileDialogScript();
  const std::string folder = program->main->MakeConfigPath("PresetFormats");
  const std::string mine = folder + "/Mine.preset.format";

  // The answer is set before the click that opens the dialog. A cancelled dialog still records its
  // request, so its title, filter and folder can be checked while nothing is saved.
  dialogs.Cancel();
  form.SaveSettingsItemClick();
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  // This refers into the recorded list, so it is read before the next dialog adds to that list.
  const desktop::FileDialogRequest& request = dialogs.Requests()[0];
  EXPECT_EQ(request.kind, desktop::FileDialogKind::kSave);
  EXPECT_EQ(request.title, "Save Format Presets File As..");
  EXPECT_EQ(request.filter, "Formatting Preset Files (*.preset.format)|*.preset.format");
  EXPECT_EQ(request.default_ext, "preset.format");
  EXPECT_EQ(request.initial_dir, folder);
  EXPECT_FALSE(std::filesystem::exists(mine));

  // The bare name gets the default extension and the initial folder, giving Mine.preset.format
  // under PresetFormats. The count of 1 shows that saving also rescans the presets, as no scan is
  // called here.
  dialogs.Choose("Mine");
  form.SaveSettingsItemClick();
  ASSERT_TRUE(std::filesystem::exists(mine));
  EXPECT_EQ(program->main->FormattingPresets().getEntryCount(), 1);

  // Marker text takes the preset's place, so that any overwriting would show. The false passed to
  // Choose declines the question about replacing the file.
  std::ofstream(mine, std::ios::binary) << "kept";
  dialogs.Choose("Mine", false);
  form.SaveSettingsItemClick();
  std::ifstream in(mine, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
  EXPECT_TRUE(program->Traced("file dialog asks to replace " + mine));
}

TEST_F(MainFormFormattingTest, TheToolBrowserStartsInTheToolsFolderAndTakesTheChoice) {
  auto program = Start();
  formatting::TFormattingForm& form = program->main->FormattingForm();
  sim::SimFileDialogs& dialogs = program->platform.FileDialogScript();
  // Cancelling comes first, while the path is still empty, so a path written by mistake would
  // show.
  dialogs.Cancel();
  form.ButtonBrowseForTool.Click();
  EXPECT_EQ(form.LabeledEditToolPath.Text(), "");
  dialogs.Choose("/bin/sh");
  form.ButtonBrowseForTool.Click();
  EXPECT_EQ(form.LabeledEditToolPath.Text(), "/bin/sh");
  // Both openings are recorded, the cancelled one too; the first is the one examined.
  ASSERT_EQ(dialogs.Requests().size(), 2u);
  EXPECT_EQ(dialogs.Requests()[0].kind, desktop::FileDialogKind::kOpen);
  EXPECT_EQ(dialogs.Requests()[0].title, "Browse for your tool executable or script file");
  EXPECT_EQ(dialogs.Requests()[0].filter, "all files (exe,py,perl,etc.) |*.*");
  EXPECT_EQ(dialogs.Requests()[0].initial_dir, program->main->GetToolsDirectory());
}

}  // namespace
}  // namespace testing_support
