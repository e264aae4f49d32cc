// The formatting dialog's user tools: the list read from its file fills the "&User Tools" menu
// above "&Configure User Tools..", a chosen tool runs on the dialog's text, and the editor the
// command opens writes its list back into the menu and into the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "formatting_test_host.h"
#include "support/scripted_views.h"

namespace formatting_test {
namespace {

// Adds a tools file in the test folder and helpers for the menu. Naming or writing the file
// changes nothing in the menu; a test has to call ToolsManager.Load after WriteTools.
class FormattingUserToolsTest : public FormattingFixture, public ::testing::Test {
 protected:
  FormattingUserToolsTest() { form_.INIMenuStorage.FileName = dir_ / "Quillvane_UserTools.ini"; }

  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = dir_ / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
  }
  // Binary mode keeps the CR LF line ends exactly as the test spells them.
  void WriteTools(const std::string& text) {
    std::ofstream(form_.INIMenuStorage.FileName, std::ios::binary) << text;
  }
  std::vector<std::string> MenuCaptions() const {
    std::vector<std::string> captions;
    for (const auto& item : form_.UserToolsMenu->Items()) captions.push_back(item->Caption());
    return captions;
  }
  // Throws on an unknown caption, so a missing item fails the test with its name rather than
  // through a bad reference.
  classlib::TMenuItem& MenuItem(const std::string& caption) {
    for (const auto& item : form_.UserToolsMenu->Items()) {
      if (item->Caption() == caption) return *item;
    }
    throw std::runtime_error("no menu item " + caption);
  }
};

TEST_F(FormattingUserToolsTest, ToolsFromTheFileComeBeforeTheConfigureCommand) {
  // The three entries cover a plain title, a separator and an empty title, for which the menu
  // shows the program's file name: /usr/bin/fmt becomes fmt.
  WriteTools("[UserTools]\r\nTool_Count=3\r\nTitle0=Upper\r\nProgramFile0=/bin/upper\r\n"
             "Title1=-\r\nTitle2=\r\nProgramFile2=/usr/bin/fmt\r\n");
  EXPECT_EQ(MenuCaptions(), std::vector<std::string>{"&Configure User Tools.."}) << "nothing loaded yet";
  // Loading again must replace the earlier items; if it appended, the menu would hold nine tool
  // entries instead of three.
  for (int i = 0; i < 3; ++i) form_.ToolsManager.Load();
  EXPECT_EQ(MenuCaptions(),
            (std::vector<std::string>{"Upper", "-", "fmt", "&Configure User Tools.."}));
  ASSERT_EQ(form_.ToolsManagerEditor.Macros.size(), 3u);
  EXPECT_EQ(form_.ToolsManagerEditor.Macros[0],
            "\"%infile%\"| temp. input file (holding original text; full path)");
  EXPECT_FALSE(form_.ToolsManagerEditor.Help.HasHelp());
  EXPECT_FALSE(form_.ToolsManagerEditor.Help_2.HasHelp());
}

TEST_F(FormattingUserToolsTest, AChosenToolRunsOnTheDialogsText) {
  const std::string tool = Script("upper.sh", "tr a-z A-Z < \"$1\" > \"$2\"");
  // The file holds &Quote; where the parameters have a double quote, so both file macros are
  // quoted when the tool is called.
  WriteTools("[UserTools]\r\nTool_Count=1\r\nTitle0=Upper\r\nProgramFile0=" + tool +
             "\r\nParameters0=&Quote;%infile%&Quote; &Quote;%outfile%&Quote;\r\n");
  form_.ToolsManager.Load();
  form_.SetOriginalText("abc");
  MenuItem("Upper").Click();
  // The tool runs without waiting; its end arrives through the loop.
  for (int i = 0; i < 1000 && form_.GetWorkingText() == "abc"; ++i) {
    // The wait is bounded at 1000 rounds of 10 ms, about ten seconds.
    loop_.ProcessMessages();
    usleep(10'000);
  }
  EXPECT_EQ(form_.GetWorkingText(), "ABC\r\n");
}

TEST_F(FormattingUserToolsTest, ConfigureWritesTheEditedListIntoTheMenuAndTheFile) {
  WriteTools("[UserTools]\r\nTool_Count=2\r\nTitle0=A\r\nProgramFile0=/bin/a\r\n"
             "Title1=B\r\nProgramFile1=/bin/b\r\n");
  form_.ToolsManager.Load();
  testing_support::ScriptedViews views;
  // The editor keeps a pointer to this local object, so no dialog may be opened through it once
  // the test body has ended.
  form_.ToolsManagerEditor.Views = &views;
  // No script is registered yet, so the dialog ends as cancelled and the list must stay as loaded.
  EXPECT_FALSE(form_.ConfigureUserToolsItemClick()) << "cancelled";
  EXPECT_EQ(MenuCaptions(), (std::vector<std::string>{"A", "B", "&Configure User Tools.."}));

  // The key is the name of the form to answer for. The cast to a reference throws if another kind
  // of form arrives.
  views.scripts["ToolsManagerEditor_Form"] = [](classlib::TForm& form) {
    auto& options = dynamic_cast<actions::TToolsManagerEditor_Form&>(form);
    options.SelectRow(0);
    // Button3 removes the selected row: with A gone, B moves up to index 0.
    options.Button3Click();
    return classlib::mrOk;
  };
  MenuItem("&Configure User Tools..").Click();
  EXPECT_EQ(MenuCaptions(), (std::vector<std::string>{"B", "&Configure User Tools.."}));
  // Written at once, before any settings save.
  actions::TINIMenuStorage stored;
  // A second storage object reads the file itself, so the check cannot be met from the form's
  // memory.
  stored.FileName = form_.INIMenuStorage.FileName;
  stored.Section = "UserTools";
  // The default of -1 is no possible count, which makes a missing key visible.
  EXPECT_EQ(stored.ReadInteger("Tool_Count", -1, 0, 0), 1);
  EXPECT_EQ(stored.ReadString("Title0", ""), "B");
}

}  // namespace
}  // namespace formatting_test
