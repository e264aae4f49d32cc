// The main window's saver keeps what it names beyond its user properties: the "Band Config"
// and "Stay On Top" check marks and the CSV export dialog's folder go into Quillvane.ini and
// come back when the settings are loaded again.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "main_form_fixture.h"

namespace testing_support {
namespace {

class MainFormSavedLinksTest : public MainFormTest {
 protected:
  std::string SettingsText() const {
    std::ifstream in(app_dir_ + "Quillvane.ini", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static classlib::TMenuItem& OnTop(mainwindow::TMainForm& main) {
    return *main.MainMenuToolbar.Find("Item_OnTopToggle");
  }
};

TEST_F(MainFormSavedLinksTest, CheckMarksAndTheExportFolderRoundTrip) {
  auto program = Start();
  mainwindow::TMainForm& main = *program->main;
  ASSERT_NE(main.MainMenuToolbar.Find("Item_OnTopToggle"), nullptr);
  const std::string folder = app_dir_ + "exports here";

  struct Case {
    bool band_box;
    bool on_top;
    std::string folder;
  };
  for (const Case& row : {Case{true, true, folder}, Case{false, false, app_dir_}}) {
    SCOPED_TRACE(row.folder);
    main.CheckBoxItemBandBoxView.Checked = row.band_box;
    OnTop(main).Checked = row.on_top;
    main.SaveDialogExportClips.initial_dir = row.folder;
    main.SaveSettings();

    const std::string text = SettingsText();
    EXPECT_NE(text.find("SaveDialogExportClips.InitialDir="), std::string::npos) << text;
    EXPECT_NE(text.find("CheckBoxItemBandBoxView.Checked="), std::string::npos);
    EXPECT_NE(text.find("Item_OnTopToggle.Checked="), std::string::npos);

    // Changed after saving: loading brings back what was saved.
    main.CheckBoxItemBandBoxView.Checked = !row.band_box;
    OnTop(main).Checked = !row.on_top;
    main.SaveDialogExportClips.initial_dir = "/elsewhere";
    main.LoadSettings();
    EXPECT_EQ(main.CheckBoxItemBandBoxView.Checked, row.band_box);
    EXPECT_EQ(OnTop(main).Checked, row.on_top);
    EXPECT_EQ(main.SaveDialogExportClips.initial_dir, row.folder);
  }
}

}  // namespace
}  // namespace testing_support
