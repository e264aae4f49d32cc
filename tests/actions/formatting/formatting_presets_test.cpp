/*
 * Saves the dialog's settings to preset files and loads them back, checking the bytes written as
 * well as the controls after a load. The files live in the fixture's temporary folder and are read
 * and written in binary, so CR LF breaks are compared as they stand. The last test goes through
 * the save command, with the file choice scripted by the host.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "actions/formatting/formatting_preset_keys.h"
#include "formatting_test_host.h"

namespace formatting_test {
namespace {

// A file that cannot be opened gives an empty string, so a check for non-empty bytes also proves
// that the file exists.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are written out before a
  // load.
  std::ofstream(path, std::ios::binary) << bytes;
}

class FormattingPresetsTest : public FormattingFixture, public ::testing::Test {
 protected:
  std::string Preset() const { return dir_ / "Upper.preset.format"; }
};

TEST_F(FormattingPresetsTest, FileHoldsEveryKeyInItsGrammar) {
  form_.FindEdit.SetText("a\r\nb$");
  form_.NumberEditWidth.SetValue(40);
  // 0x4000 with 'Q' is 16384 + 81 = 16465, the number expected in the file below.
  form_.FormatterHotKey.SetHotKey(0x4000 | 'Q');
  form_.SavePreset(Preset());
  const std::string bytes = ReadBytes(Preset());

  EXPECT_EQ(bytes.rfind("[FormattingForm.rsPropSaver1]\r\nFormatterHotKey.HotKey=16465\r\n", 0), 0u) << bytes;
  EXPECT_NE(bytes.find("\r\nacCheckGroupBoxHotkey.Checked=\"True\"\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\nChangeCaseCheckGroupBox.Checked=\"False\"\r\n"), std::string::npos);
  // Control characters switch the value to the text: form, with $ and two hex digits for CR and LF
  // and a doubled $ for the sign itself; the date format below stands in plain quotes.
  EXPECT_NE(bytes.find("\r\nFindEdit.Text=text:\"a$0D$0Ab$$\"\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\nNumberEditWidth.Value=40\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\nAddDateFormatEdit.Text=\"%A, %B %d, %Y - %I:%M %p\"\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\nComboBoxWhenRunTool.ItemIndex=1\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\nMyCustomToolArgs=\"(\"%infile%\" \"%outfile%\")\"\r\n"), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 4), "\r\n\r\n");
  // One section line, 79 keys and the closing blank line; the LF inside FindEdit is written as $0A
  // and does not add to the count.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 1 + 79 + 1);
  for (const char* key : formatting::kPresetPropertyKeys) {
    EXPECT_NE(bytes.find(std::string("\r\n") + key + "="), std::string::npos) << key;
  }
}

TEST_F(FormattingPresetsTest, SaveThenLoadRoundTripsEveryControl) {
  form_.FormatterHotKey.SetHotKey(0x2000 | 'F');
  form_.FindEdit.SetText("x\ty");
  form_.FindEdit3.SetText("\"quoted\"");
  form_.RepEdit4.SetText("r4");
  form_.StripLeadingEdit.SetText("");
  form_.TrimLeftCountEdit.SetValue(3);
  form_.ComboBoxSortLines.SetItemIndex(4);
  form_.ComboBoxToolio_Output.SetItemIndex(2);
  form_.LabeledEditToolPath.SetText("/usr/bin/tool");
  form_.LabeledEditToolArgs.SetText("\"%cliptext%\"");
  form_.RadioButtonInvertCase.SetChecked(true);
  form_.CheckBoxRegexPerLine.SetChecked(false);
  form_.SavePreset(Preset());

  // The second dialog starts from the options as created, so the changed values must have come
  // through the file.
  formatting::TFormattingForm other(host_, nullptr, loop_);
  other.LoadPreset(Preset());
  for (const char* key : formatting::kPresetPropertyKeys) {
    const std::string path(key);
    // A key reads Component.Property: the part before the dot finds the control, the part after it
    // the value to compare.
    const std::size_t dot = path.find('.');
    const classlib::TComponent* mine = form_.Components().FindComponent(path.substr(0, dot));
    const classlib::TComponent* theirs = other.Components().FindComponent(path.substr(0, dot));
    ASSERT_NE(mine, nullptr) << key;
    ASSERT_NE(theirs, nullptr) << key;
    EXPECT_EQ(mine->GetPropertyValue(path.substr(dot + 1)), theirs->GetPropertyValue(path.substr(dot + 1))) << key;
  }
  EXPECT_EQ(other.LabeledEditToolArgs.Text(), "\"%cliptext%\"");
  EXPECT_TRUE(other.RadioButtonInvertCase.Checked());
  EXPECT_FALSE(other.RadioButtonSentenceCase.Checked());
}

TEST_F(FormattingPresetsTest, MissingKeysResetOnlyToolHotkeyAndLaterFindRows) {
  form_.FindEdit.SetText("kept");
  form_.FindEdit2.SetText("old2");
  form_.FindEdit4.SetText("old4");
  form_.FormatterHotKey.SetHotKey(0x4000 | 'Z');
  form_.LabeledEditToolPath.SetText("/bin/old");
  form_.ComboBoxToolio_Input.SetItemIndex(1);
  form_.NumberEditWidth.SetValue(10);
  WriteBytes(Preset(),
             "[FormattingForm.rsPropSaver1]\r\nChangeCaseCheckGroupBox.Checked=True\r\n"
             "LabeledEditToolArgs.Text=\"\"%infile%\"\"\r\nMyCustomToolArgs=\"(\"%infile%\" x)\"\r\n\r\n");
  form_.LoadPreset(Preset());
  EXPECT_TRUE(form_.ChangeCaseCheckGroupBox.Checked());
  EXPECT_EQ(form_.FindEdit.Text(), "kept");
  EXPECT_EQ(form_.FindEdit2.Text(), "");
  EXPECT_EQ(form_.FindEdit4.Text(), "");
  EXPECT_EQ(form_.FormatterHotKey.HotKey(), 0);
  EXPECT_EQ(form_.LabeledEditToolPath.Text(), "");
  EXPECT_FALSE(form_.acCheckGroupBoxRunTool.Checked());
  EXPECT_EQ(form_.ComboBoxToolio_Input.ItemIndex(), 0);
  EXPECT_EQ(form_.NumberEditWidth.Value(), 10);
  // The file's two tool argument keys differ: the custom one wins and loses its parentheses.
  EXPECT_EQ(form_.LabeledEditToolArgs.Text(), "\"%infile%\" x");
}

TEST_F(FormattingPresetsTest, UnreadableFileLeavesTheResetControls) {
  form_.FindEdit2.SetText("old");
  form_.NumberEditWidth.SetValue(10);
  form_.LoadPreset(dir_ / "missing.preset.format");
  // The reset does not depend on reading: the second find row is emptied though there was no file,
  // and the width stays.
  EXPECT_EQ(form_.FindEdit2.Text(), "");
  EXPECT_EQ(form_.NumberEditWidth.Value(), 10);
}

TEST_F(FormattingPresetsTest, SaveAsKeepsOneExtensionAndRebuildsTheMenus) {
  host_.next_choice = dir_ / "Mine.preset.format.preset.format";
  form_.SaveSettingsItemClick();
  // ASSERT ends the test here if no choice was recorded, before choices[0] is read from an empty
  // list.
  ASSERT_EQ(host_.choices.size(), 1u);
  EXPECT_EQ(host_.choices[0].initial_dir, dir_.str() + "/PresetFormats");
  EXPECT_EQ(host_.choices[0].default_ext, "preset.format");
  EXPECT_FALSE(ReadBytes(dir_ / "Mine.preset.format").empty());
  EXPECT_EQ(host_.menu_builds, 1);
}

}  // namespace
}  // namespace formatting_test
