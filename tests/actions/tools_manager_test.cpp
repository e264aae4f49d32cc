// The user tools list: its file (byte for byte, "&Quote;" for double quotes, the count written
// before and after the tools), what loading keeps and drops, the menu items a refresh makes
// (one set, however often), their icons, and a click handed to the owner.
#include "actions/tools_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

using actions::TINIMenuStorage;
using actions::TMenuStorage;
using actions::TToolsManager;

// Reads in binary mode so that "\r\n" arrives unchanged for the byte comparison. A file that
// cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Records the writes in order.
class RecordingStorage final : public TMenuStorage {
 public:
  void WriteString(const std::string& name, const std::string& value) override {
    writes.push_back(name + "=" + value);
  }
  void WriteInteger(const std::string& name, std::int32_t value) override {
    // The "#" marks a value written as a number, so the expected lists can tell it from the same
    // digits written as a string.
    writes.push_back(name + "=#" + std::to_string(value));
  }
  std::vector<std::string> writes;
};

// Each test gets a fresh folder with its own tools file, a manager that stores to it, and a menu.
// The menu is not connected at first; tests that need it call SetToolMenuItem.
class ToolsManagerTest : public ::testing::Test {
 protected:
  ToolsManagerTest() {
    storage_.FileName = dir_.str() + "/Quillvane_UserTools.ini";
    storage_.Section = "UserTools";
    tools_.SetMenuStorage(&storage_);
  }
  void WriteToolsFile(const std::string& content) {
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // text is on disk before Load reads it.
    std::ofstream(storage_.FileName, std::ios::binary) << content;
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const auto& item : menu_.Items()) captions.push_back(item->Caption());
    return captions;
  }

  // Declared first and so destroyed last, after the members that use files in it.
  testing_support::TempDir dir_;
  TINIMenuStorage storage_;
  TToolsManager tools_;
  classlib::TMenuItem menu_{"ItemUserTools", "&User Tools"};
};

TEST_F(ToolsManagerTest, SaveWritesTheCountThenTheOwnToolsThenTheirCount) {
  tools_.Add("A", "/usr/bin/a", "/tmp", "\"%infile%\" -x", "", "");
  tools_.Add("-", "", "", "", "", "");
  // Comes from another file, so Save counts it in the first Tool_Count but does not write it.
  tools_.Add("B", "/usr/bin/b", "", "", "", "/etc/other.ini");
  RecordingStorage recorder;
  tools_.SetMenuStorage(&recorder);
  tools_.Save();
  // The first count, 3, takes in all tools; the last one, 2, only those written. The quotes arrive
  // here as they are, so it is the file storage that turns them into "&Quote;".
  EXPECT_EQ(recorder.writes,
            (std::vector<std::string>{"Tool_Count=#3", "Title0=A", "ProgramFile0=/usr/bin/a",
                                      "WorkingDir0=/tmp", "Parameters0=\"%infile%\" -x", "Title1=-",
                                      "ProgramFile1=", "WorkingDir1=", "Parameters1=",
                                      "Tool_Count=#2"}));
  // Switches back before the second save. The recorder is local to this test, and the manager must
  // not keep pointing to it.
  tools_.SetMenuStorage(&storage_);
  tools_.Save();
  // Both counts have the same key, so in the file the later 2 replaces the 3 and stays in its
  // place at the top.
  EXPECT_EQ(ReadFile(storage_.FileName),
            "[UserTools]\r\nTool_Count=2\r\nTitle0=A\r\nProgramFile0=/usr/bin/a\r\n"
            "WorkingDir0=/tmp\r\nParameters0=&Quote;%infile%&Quote; -x\r\nTitle1=-\r\n"
            "ProgramFile1=\r\nWorkingDir1=\r\nParameters1=\r\n");
}

TEST_F(ToolsManagerTest, ValuesRoundTripWithTheirDoubleQuotes) {
  tools_.Add("Quote \"it\"", "/usr/bin/a", "", "\"%infile%\" \"%outfile%\"", "", "");
  tools_.Save();
  // A second manager starts out empty, so what it holds can only have come from the file.
  TToolsManager loaded;
  loaded.SetMenuStorage(&storage_);
  loaded.Load();
  ASSERT_EQ(loaded.GetCount(), 1);
  EXPECT_EQ(loaded.Get(0), "Quote \"it\"");
  EXPECT_EQ(loaded.Get4(0), "\"%infile%\" \"%outfile%\"");
}

TEST_F(ToolsManagerTest, LoadKeepsSeparatorsDropsToolsWithoutProgramsAndNamesUntitledOnes) {
  // The count of 4 covers indexes 0 to 3, so "Stale" at 4 is ignored. Tool 0 has no title and
  // takes the file name of its program, even from a path with backslashes. Tool 1 has no program
  // and is dropped, while the separator is kept without one. "Edit" therefore moves from 3 in the
  // file to 2 in the list.
  WriteToolsFile(
      "[UserTools]\r\nTool_Count=4\r\nTitle0=\r\nProgramFile0=C:\\Tools\\fmt.exe\r\n"
      "Title1=NoProgram\r\nProgramFile1=\r\nTitle2=-\r\nTitle3=Edit\r\nProgramFile3=/usr/bin/ed\r\n"
      "WorkingDir3=/tmp\r\nParameters3=&Quote;x&Quote;\r\nTitle4=Stale\r\nProgramFile4=/bin/stale\r\n");
  tools_.Load();
  ASSERT_EQ(tools_.GetCount(), 3);
  EXPECT_EQ(tools_.Get(0), "fmt.exe");
  EXPECT_EQ(tools_.Get(1), "-");
  EXPECT_EQ(tools_.Get(2), "Edit");
  EXPECT_EQ(tools_.Get3(2), "/tmp");
  EXPECT_EQ(tools_.Get4(2), "\"x\"");
  // A tool loaded from the manager's own storage has no source file, so a later Save writes it
  // again.
  EXPECT_EQ(tools_.Get_sourcefiles(2), "");
}

TEST_F(ToolsManagerTest, MissingOrDamagedFileGivesAnEmptyList) {
  const struct {
    const char* name;
    const char* content;
  } rows[] = {
      {"no file", nullptr},
      {"count not a number", "[UserTools]\r\nTool_Count=many\r\nTitle0=A\r\nProgramFile0=/a\r\n"},
      {"negative count", "[UserTools]\r\nTool_Count=-3\r\n"},
      {"other section", "[Other]\r\nTool_Count=1\r\nTitle0=A\r\nProgramFile0=/a\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears away the file of the row before. On the first row there is none, and the failed
    // removal does no harm.
    std::remove(storage_.FileName.c_str());
    if (row.content != nullptr) WriteToolsFile(row.content);
    // Puts a tool in first, so that a count of 0 shows that Load empties the list even when it
    // finds nothing to read.
    tools_.Add("Old", "/old", "", "", "", "");
    tools_.Load();
    EXPECT_EQ(tools_.GetCount(), 0);
  }
}

TEST_F(ToolsManagerTest, LongValuesAreCutAt2047Characters) {
  // 3000 characters go in and the first 2047 come back; the tool itself is kept.
  WriteToolsFile("[UserTools]\r\nTool_Count=1\r\nTitle0=A\r\nProgramFile0=/a\r\nParameters0=" +
                 std::string(3000, 'p') + "\r\n");
  tools_.Load();
  ASSERT_EQ(tools_.GetCount(), 1);
  EXPECT_EQ(tools_.Get4(0), std::string(2047, 'p'));
}

TEST_F(ToolsManagerTest, RefreshesLeaveOneSetOfItemsAboveTheMenusOwn) {
  // Added before any tool, yet it has to end up below all of them.
  menu_.Add("ItemConfigureTools", "&Configure User Tools..");
  tools_.SetToolMenuItem(&menu_);
  tools_.Add("A", "/usr/bin/a", "", "", "", "");
  tools_.Add("-", "", "", "", "", "");
  tools_.Add("B", "/usr/bin/b", "", "", "", "");
  int refreshed = 0;
  // Set after the tools were added, so it counts just the three Refresh calls below.
  tools_.OnRefreshed = [&](TToolsManager& sender) {
    EXPECT_EQ(&sender, &tools_);
    ++refreshed;
  };
  for (int i = 0; i < 3; ++i) tools_.Refresh();
  EXPECT_EQ(refreshed, 3);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"A", "-", "B", "&Configure User Tools.."}));
  // The tag is the tool's index plus one. Separators take part in the count, so "B" behind one has
  // 3.
  EXPECT_EQ(menu_.Items()[0]->Tag, 1);
  EXPECT_EQ(menu_.Items()[2]->Tag, 3);
  tools_.Clear();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"&Configure User Tools.."}));
  // Moving to another menu item takes the items out of the first.
  classlib::TMenuItem other{"Other", "Other"};
  // Goes into the first menu, which is still connected; the next call then moves it to the other
  // one.
  tools_.Add("C", "/usr/bin/c", "", "", "", "");
  tools_.SetToolMenuItem(&other);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"&Configure User Tools.."}));
  ASSERT_EQ(other.Items().size(), 1u);
  EXPECT_EQ(other.Items()[0]->Caption(), "C");
}

TEST_F(ToolsManagerTest, ItemIconsFromTheIconFileElseTheProgram) {
  // A file that exists, used once as the program and once as the icon file.
  const std::string existing = dir_.str() + "/tool.sh";
  std::ofstream(existing) << "#!/bin/sh\n";
  tools_.SetToolMenuItem(&menu_);
  // The three tools cover the choices: neither file exists, so there is no icon (-1); the icon
  // file is missing, so the program supplies it; the icon file exists, so it is enough without a
  // program.
  tools_.Add("Missing", dir_.str() + "/none", "", "", dir_.str() + "/none.ico", "");
  tools_.Add("Program", existing, "", "", dir_.str() + "/none.ico", "");
  tools_.Add("Icon", dir_.str() + "/none", "", "", existing, "");
  ASSERT_EQ(menu_.Items().size(), 3u);
  EXPECT_EQ(menu_.Items()[0]->ImageIndex, -1);
  // The exact number depends on the image list, so only its being a valid index is checked.
  EXPECT_GE(menu_.Items()[1]->ImageIndex, 0);
  EXPECT_GE(menu_.Items()[2]->ImageIndex, 0);
  // Takes effect on the items already in the menu, without a call to Refresh.
  tools_.SetShowIcons(false);
  EXPECT_EQ(menu_.Items()[1]->ImageIndex, -1);
}

TEST_F(ToolsManagerTest, TheSystemImageListHandsOutOneIndexPerDesktopIcon) {
  const std::string runnable = dir_.str() + "/run.sh";
  const std::string other_runnable = dir_.str() + "/other.sh";
  const std::string picture = dir_.str() + "/tool.png";
  for (const std::string& path : {runnable, other_runnable, picture}) std::ofstream(path) << "x";
  // Only the two scripts are made executable, which is what gives them the general program icon.
  // The picture is left without that permission and serves as its own icon, under its path.
  for (const std::string& path : {runnable, other_runnable}) {
    std::filesystem::permissions(path, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
  }
  const actions::TSystemImageList images{std::vector<std::string>{}};
  const std::int32_t program = images.GetImageIndex(runnable);
  const std::int32_t own_picture = images.GetImageIndex(picture);
  EXPECT_EQ(images.IconName(program), "application-x-executable");
  EXPECT_EQ(images.IconName(own_picture), picture);
  EXPECT_NE(program, own_picture);
  EXPECT_EQ(images.GetImageIndex(other_runnable), program) << "one icon, one index";
  // A file that does not exist gets -1, and -1 in turn has an empty icon name.
  EXPECT_EQ(images.GetImageIndex(dir_.str() + "/none"), -1);
  EXPECT_EQ(images.IconName(-1), "");
}

TEST_F(ToolsManagerTest, ClickGoesToTheOwnersHandlerWithTheToolsIndex) {
  tools_.SetToolMenuItem(&menu_);
  // Neither path exists, so no program can start even though the handler below leaves handled
  // false.
  tools_.Add("A", "/nonexistent/a", "", "", "", "");
  tools_.Add("B", "/nonexistent/b", "", "", "", "");
  std::vector<std::int32_t> clicked;
  tools_.OnToolItemClick = [&](TToolsManager&, std::int32_t index, bool& handled) {
    EXPECT_FALSE(handled);
    clicked.push_back(index);
  };
  // Clicked in reverse order to show that the index belongs to the item and not to the order of
  // clicks. It counts from 0, unlike the tag.
  menu_.Items()[1]->Click();
  menu_.Items()[0]->Click();
  EXPECT_EQ(clicked, (std::vector<std::int32_t>{1, 0}));
}

TEST_F(ToolsManagerTest, NoStorageNoLoadOrSave) {
  tools_.SetMenuStorage(nullptr);
  tools_.Add("A", "/usr/bin/a", "", "", "", "");
  tools_.Save();
  // Without a storage Load returns with the list untouched, whereas a storage whose file is
  // missing empties it.
  tools_.Load();
  EXPECT_EQ(tools_.GetCount(), 1);
  // The file cannot be opened because Save never created it.
  EXPECT_FALSE(std::ifstream(storage_.FileName).good());
}

}  // namespace
