// The main window's saver keeps what it names beyond its user properties: the "Band Config"
// and "Stay On Top" check marks and the CSV export dialog's folder go into Quillvane.ini and
// come back when the settings are loaded again.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>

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

TEST_F(MainFormSavedLinksTest, TheQuickNoteWindowTakesItsSavedSizeAndFavouriteBoxWhenMade) {
  auto program = Start();
  mainwindow::TMainForm& main = *program->main;
  main.SaveSettings();
  std::string text = SettingsText();
  // The window does not exist yet: its saved values are edited in the file and loaded.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"CheckBoxMarkQuickAddAsFave.Checked=\"True\"",
                                                                     "CheckBoxMarkQuickAddAsFave.Checked=\"False\""}}) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, from.size(), to);
  }
  const std::size_t section = text.find("[QuickNoteForm.rsPropSaver1]");
  ASSERT_NE(section, std::string::npos);
  // The section's size lines, whatever they held, become the new size.
  std::string lines = text.substr(section);
  for (const char* key : {"\nWidth=", "\nHeight="}) {
    const std::size_t at = lines.find(key);
    if (at != std::string::npos) lines.erase(at + 1, lines.find('\n', at + 1) - at);
  }
  lines.insert(lines.find('\n') + 1, "Width=420\r\nHeight=333\r\n");
  text = text.substr(0, section) + lines;
  std::ofstream(app_dir_ + "Quillvane.ini", std::ios::binary | std::ios::trunc) << text;
  main.LoadSettings();

  mainwindow::TQuickNoteForm& note = main.QuickNoteForm();
  EXPECT_FALSE(note.CheckBoxMarkQuickAddAsFave.Checked());
  EXPECT_EQ(note.Placement.Width, 420);
  EXPECT_EQ(note.Placement.Height, 333);

  // From now on the window's own values are saved.
  note.CheckBoxMarkQuickAddAsFave.SetChecked(true);
  note.Placement.Width = 500;
  main.SaveSettings();
  text = SettingsText();
  EXPECT_NE(text.find("CheckBoxMarkQuickAddAsFave.Checked=\"True\""), std::string::npos) << text;
  const std::string note_section = text.substr(text.find("[QuickNoteForm.rsPropSaver1]"));
  EXPECT_NE(note_section.find("Width=500\r\n"), std::string::npos) << note_section;
}

}  // namespace
}  // namespace testing_support
