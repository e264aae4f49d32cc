/*
 * Runs the choice of the configuration folder and its first filling on real temporary folders.
 * KV_GetConfigDirectory reads ConfigDir.ini beside the program and otherwise settles on the
 * documents location; PrepareConfigurationFolder then makes the sub-folders and copies settings
 * and seed files that are not there yet. The fixture points HOME at an empty folder and clears the
 * related variables, so each expected path follows from the test alone. Later tests cover awkward
 * layouts: a configuration folder inside its own seed, links, cut-off copies and special files.
 */
#include "util/kv_config_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/os/files.h"
#include "support/scoped_environment.h"
#include "support/scoped_file_size_limit.h"
#include "support/temp_dir.h"
#include "util/kv_config_seeding.h"
#include "util/kv_config_startup.h"
#include "util/kv_folder_ops.h"
#include "util/log_file.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScopedEnvironment;
using testing_support::TempDir;

constexpr char kProductName[] = "Quillvane";
constexpr char kProductSubPath[] = "Fernhollow/Quillvane";

// Does not make folders: if the parent is missing, nothing is written and no error is raised, so
// tests create the folder first. The stream closes with the statement, leaving the file complete
// for the next call.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(os::ToNativePath(path), std::ios::binary) << bytes;
}

// A missing file reads as empty text, so comparing with non-empty text also proves that the file
// exists.
std::string ReadFile(const std::string& path) {
  std::ifstream in(os::ToNativePath(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every path under a folder with its file content ("<dir>" for folders).
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  // Comparing two such maps shows added, removed and changed files at once; a file rewritten with
  // the same bytes goes unnoticed.
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    tree[entry.path().string()] = entry.is_directory() ? "<dir>" : ReadFile(entry.path().string());
  }
  return tree;
}

class ConfigDirectoryTest : public ::testing::Test {
 protected:
  // Without this, the folders of the user running the tests would decide the results and could be
  // written to.
  void SetUp() override {
    env_.Set("HOME", home_.str());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "APPDATA", "QVN_UNSET"}) {
      env_.Unset(name);
    }
  }

  // Ends with a slash, the form in which configuration folders are returned, so the two can be
  // compared directly.
  std::string App() const { return app_.str() + "/"; }
  std::string Home() const { return home_.str(); }
  std::string Documents() const { return Home() + "/Documents/Fernhollow/Quillvane/"; }

  bool Resolve(std::string& config_dir, bool& portable, bool create = true) {
    return KV_GetConfigDirectory(App(), config_dir, create, kProductName, kProductSubPath,
                                 portable);
  }

  TempDir home_;
  TempDir app_;
  TempDir elsewhere_;
  ScopedEnvironment env_;
};

TEST_F(ConfigDirectoryTest, FolderChoiceFileRows) {
  env_.Set("QVN_BASE", elsewhere_ / "MyQuillvane");
  const std::string other = elsewhere_.str();
  struct Row {
    const char* name;
    std::string file_bytes;  // of ConfigDir.ini; empty: no file
    std::string expected;
    bool portable;
  };
  // Among the values tried for PORTABLE, only "false" and "FALSE" switch it off; "False" and an
  // empty value leave it on. A base folder such as %APPDATA% standing alone gets the product
  // sub-path, unless its path already holds the product name, as MyQuillvane does. With a name
  // behind it, as in %APPDATA%\Mine, nothing is added. In the long-line row CONFIGDIR follows 2 +
  // 2020 = 2022 characters and still counts, so the tail is taken as a line of its own.
  const Row rows[] = {
      {"no file", "", Documents(), false},
      {"portable key alone", "PORTABLE\r\n", App(), true},
      {"portable False", "PORTABLE=False\n", App(), true},
      {"portable empty value", "PORTABLE=\n", App(), true},
      {"portable false", "PORTABLE=false\n", Documents(), false},
      {"portable FALSE", "PORTABLE = FALSE\n", Documents(), false},
      {"dot", "CONFIGDIR=.\n", App(), false},
      {"empty value", "CONFIGDIR=\n", Documents(), false},
      {"empty value portable", "PORTABLE=1\nCONFIGDIR=\n", App(), true},
      {"dot backslash", "CONFIGDIR=.\\Data\\Cfg\n", App() + "Data/Cfg/", false},
      {"dot slash", "CONFIGDIR=./Data\n", App() + "Data/", false},
      {"exedir", "CONFIGDIR=%EXEDIR%Cfg\n", App() + "Cfg/", false},
      {"appdir and name", "CONFIGDIR=%APPDIR%\\Cfg\n", App() + "Cfg/", false},
      {"appdir alone", "CONFIGDIR=%APPDIR%\n", App(), false},
      {"appdata base folder", "CONFIGDIR=%APPDATA%\n", Home() + "/.config/Fernhollow/Quillvane/",
       false},
      {"appdata and name", "CONFIGDIR=%APPDATA%\\Mine\n", Home() + "/.config/Mine/", false},
      {"base holding the product name", "CONFIGDIR=%ENV:QVN_BASE%\n", other + "/MyQuillvane/",
       false},
      {"absolute", "CONFIGDIR=" + other + "/abs\n", other + "/abs/", false},
      {"relative to the program", "CONFIGDIR=rel\n", App() + "rel/", false},
      {"first line wins", "CONFIGDIR=./one\nCONFIGDIR=./two\n", App() + "one/", false},
      {"comment", "//CONFIGDIR=./one\n", Documents(), false},
      {"key case", "configdir=./one\n", Documents(), false},
      {"last line without break", "X=1\nCONFIGDIR=" + other + "/Caf\xE9", other + "/Caf\xE9/",
       false},
      {"long line", "Z=" + std::string(2020, 'z') + "CONFIGDIR=./tail\n", App() + "tail/", false},
      {"drive letter", "CONFIGDIR=C:\\nowhere\n", Documents(), false},
      {"network path", "CONFIGDIR=\\\\server\\share\n", Documents(), false},
      {"cannot be made", "CONFIGDIR=" + other + "/file.txt/sub\n", Documents(), false},
  };
  // A plain file where the last row needs a folder, so creating file.txt/sub must fail.
  WriteFile(elsewhere_ / "file.txt", "x");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Starts each row without a choice file; removing one that does not exist is no error.
    fs::remove(app_.path() / "ConfigDir.ini");
    if (!row.file_bytes.empty()) WriteFile(App() + "ConfigDir.ini", row.file_bytes);

    std::string config_dir = "stale";
    // Begins with the opposite of the expected value, so a call that leaves it unset fails the
    // row.
    bool portable = !row.portable;
    // Success is expected even for unusable choices, because the documents location can be made
    // instead.
    EXPECT_TRUE(Resolve(config_dir, portable));
    EXPECT_EQ(config_dir, row.expected);
    EXPECT_EQ(portable, row.portable);
    EXPECT_TRUE(os::IsDirectory(config_dir));
  }
  // The drive-letter row must not be taken as a path relative to the program, which would have
  // made a folder named "C:" there.
  EXPECT_FALSE(os::IsDirectory(App() + "C:"));
}

TEST_F(ConfigDirectoryTest, DefaultChoiceFileOnlyWhenTheMainOneIsMissing) {
  WriteFile(App() + "ConfigDir_Default.ini", "CONFIGDIR=./fromdefault\n");
  std::string config_dir;
  bool portable = false;
  Resolve(config_dir, portable);
  EXPECT_EQ(config_dir, App() + "fromdefault/");

  // This file names no folder, yet "fromdefault" no longer applies: the default file is not
  // consulted to fill gaps in the main one.
  WriteFile(App() + "ConfigDir.ini", "PORTABLE\n");
  Resolve(config_dir, portable);
  EXPECT_EQ(config_dir, App());
  EXPECT_TRUE(portable);
}

TEST_F(ConfigDirectoryTest, WithoutCreatingAMissingFolderFallsBackToTheDocumentsLocation) {
  WriteFile(App() + "ConfigDir.ini", "CONFIGDIR=./missing\n");
  std::string config_dir;
  bool portable = false;
  // The documents location is not made here either, so it fails the probe too.
  EXPECT_FALSE(Resolve(config_dir, portable, /*create=*/false));
  EXPECT_EQ(config_dir, Documents());
  EXPECT_FALSE(os::IsDirectory(App() + "missing"));

  // Now the fallback exists and the call succeeds, although the folder named in the choice file is
  // still missing.
  fs::create_directories(Documents());
  EXPECT_TRUE(Resolve(config_dir, portable, /*create=*/false));
  EXPECT_EQ(config_dir, Documents());
}

TEST_F(ConfigDirectoryTest, EmptyProgramFolderMeansTheRealOne) {
  std::string config_dir;
  bool portable = true;
  // The real program folder is outside the test's control, so create is false and only the form of
  // the result is checked.
  KV_GetConfigDirectory("", config_dir, /*create=*/false, kProductName, kProductSubPath, portable);
  EXPECT_FALSE(config_dir.empty());
  EXPECT_EQ(config_dir.back(), '/');
}

TEST_F(ConfigDirectoryTest, FirstStartSeedsAndASecondStartCopiesAndCreatesNothing) {
  WriteFile(App() + "Quillvane.ini", "[Main]\n");
  WriteFile(App() + "Quillvane_UserTools.ini", "[Tools]\n");
  fs::create_directories(app_.path() / "PresetViews");
  WriteFile(App() + "PresetViews/view.ini", "v");
  fs::create_directories(app_.path() / "Database/Files/nested");
  WriteFile(App() + "Database/Files/nested/clip.bin", "b");
  // One file directly in Database and one two levels down show that the seed is copied with its
  // whole tree.
  WriteFile(App() + "Database/Clips.dat", "d");

  const std::string config_dir = util::PrepareConfigurationFolder(App()).folder;
  ASSERT_EQ(config_dir, Documents());

  EXPECT_EQ(ReadFile(config_dir + "Quillvane.ini"), "[Main]\n");
  EXPECT_EQ(ReadFile(config_dir + "Quillvane_UserTools.ini"), "[Tools]\n");
  EXPECT_EQ(ReadFile(config_dir + "PresetViews/view.ini"), "v");
  EXPECT_EQ(ReadFile(config_dir + "Database/Clips.dat"), "d");
  EXPECT_EQ(ReadFile(config_dir + "Database/Files/nested/clip.bin"), "b");
  // These have no seed beside the program and are expected all the same, as empty folders.
  for (const char* sub : {"Backups", "Database/Temp", "PresetFormats", "Dictionaries"}) {
    EXPECT_TRUE(os::IsDirectory(config_dir + sub)) << sub;
  }

  // The user's changes survive the next start.
  WriteFile(config_dir + "Quillvane.ini", "[Main]\nchanged\n");
  // The deleted file has to stay deleted. PresetViews still exists in the configuration folder,
  // and the folder's presence, not that of single files, decides whether its seed is copied.
  fs::remove(config_dir + "PresetViews/view.ini");
  const auto before = Snapshot(Home());

  EXPECT_EQ(util::PrepareConfigurationFolder(App()).folder, config_dir);
  EXPECT_EQ(Snapshot(Home()), before);
}

TEST_F(ConfigDirectoryTest, PortableRunCopiesNothing) {
  WriteFile(App() + "ConfigDir.ini", "PORTABLE\n");
  WriteFile(App() + "Quillvane.ini", "[Main]\n");
  std::string config_dir;
  bool portable = false;
  ASSERT_TRUE(Resolve(config_dir, portable));
  ASSERT_EQ(config_dir, App());
  const auto before = Snapshot(app_.str());
  // Source and target are the same folder here. The call reports success without copying, and the
  // snapshot would reveal a file that was emptied or added.
  EXPECT_TRUE(KV_CopyFileToConfigDirIfMissing(App(), "Quillvane.ini", config_dir, true));
  EXPECT_EQ(Snapshot(app_.str()), before);
}

TEST_F(ConfigDirectoryTest, SeedingNeverCopiesAFolderIntoItself) {
  // Makes the program's Database folder the configuration folder, so the seed for its Database
  // sub-folder would be that same folder.
  WriteFile(App() + "ConfigDir.ini", "CONFIGDIR=./Database\n");
  fs::create_directories(app_.path() / "Database/Files");
  fs::create_directories(app_.path() / "Database/Temp");
  WriteFile(App() + "Database/Files/clip.bin", "b");
  WriteFile(App() + "Database/Clips.dat", "d");

  const std::string config_dir = util::PrepareConfigurationFolder(App()).folder;
  ASSERT_EQ(config_dir, App() + "Database/");

  // The seed of "Database" is the configuration folder itself: its content (the backups
  // folder made a moment ago included) is the configuration, not a seed.
  EXPECT_TRUE(os::IsDirectory(config_dir + "Database/Files"));
  EXPECT_TRUE(os::IsDirectory(config_dir + "Database/Temp"));
  // Copying App/Database/ into App/Database/Database/ would bring in each of these three: the
  // target itself, the fresh Backups folder and Clips.dat.
  EXPECT_FALSE(fs::exists(config_dir + "Database/Database"));
  EXPECT_FALSE(fs::exists(config_dir + "Database/Backups"));
  EXPECT_FALSE(fs::exists(config_dir + "Database/Clips.dat"));
}

// A configuration folder inside a seed folder is passed over when that seed is copied.
TEST_F(ConfigDirectoryTest, AConfigurationFolderInsideASeedIsNotCopiedIntoItself) {
  struct Case {
    const char* name;
    const char* choice;
    const char* seeded;  // the sub-folder whose seed holds the configuration folder
  };
  // In the first row the seed PresetViews holds cfg, and its copy goes to
  // PresetViews/cfg/PresetViews. A copy that entered cfg would meet its own output and could go on
  // without end. The second row puts the folder one level deeper, so looking at direct children
  // alone is not enough.
  const Case cases[] = {
      {"preset views", "CONFIGDIR=./PresetViews/cfg\n", "PresetViews"},
      {"backups, two levels down", "CONFIGDIR=./Backups/a/cfg\n", "Backups"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // A new program folder for each row, so the choice file and seeds of one cannot affect the
    // next.
    TempDir app;
    const std::string app_dir = app.str() + "/";
    WriteFile(app_dir + "ConfigDir.ini", row.choice);
    WriteFile(app_dir + "Quillvane.ini", "[Main]\n");
    fs::create_directories(app.path() / row.seeded);
    WriteFile(app_dir + row.seeded + "/seed.ini", "s");

    const std::string config_dir = util::PrepareConfigurationFolder(app_dir).folder;
    EXPECT_EQ(ReadFile(config_dir + row.seeded + "/seed.ini"), "s");
    // Nothing of the configuration folder (its settings file, its Database) came along.
    for (const auto& entry : fs::recursive_directory_iterator(config_dir + row.seeded)) {
      // The settings file and the Database folder belong to the configuration folder, so finding
      // either here means that cfg was copied along.
      EXPECT_NE(entry.path().filename(), "Quillvane.ini") << entry.path();
      EXPECT_NE(entry.path().filename(), "Database") << entry.path();
    }
  }
}

// A folder name with blanks at either end or with double quotes is made as it is.
TEST_F(ConfigDirectoryTest, FolderNamesAreMadeAsTheyAre) {
  // elsewhere_ starts empty and receives only these four folders. The closing count therefore also
  // catches a trimmed or unquoted spelling made beside the right one.
  const char* const names[] = {"Quill vane ", " Quill vane", "\"Quill\" vane", "a \" b"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string folder = elsewhere_.str() + "/" + name;
    // The blank at the end of "sub " sits in the middle of the path, so inner parts are tested as
    // well as the last one.
    ASSERT_TRUE(KV_CreateFolderPath(folder + "/sub " + "/x"));
    EXPECT_TRUE(os::IsDirectory(folder + "/sub /x"));

    // A portable program in such a folder makes its sub-folders there, nowhere else.
    fs::create_directories(os::ToNativePath(folder + "/app"));
    WriteFile(folder + "/app/ConfigDir.ini", "PORTABLE\n");
    EXPECT_EQ(util::PrepareConfigurationFolder(folder + "/app/").folder, folder + "/app/");
    EXPECT_TRUE(os::IsDirectory(folder + "/app/Database/Files"));
  }
  // Every name made exactly once, under its own spelling.
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere_.path()), fs::directory_iterator()),
            std::size(names));
}

// A settings or seed file that cannot be copied whole (a full disk) leaves no part behind, is
// noted, and is copied on the next start.
TEST_F(ConfigDirectoryTest, ACopyCutShortIsNotedAndCopiedOnTheNextStart) {
  // Both files are far above the limit of 1000 bytes set below, so each copy starts and then
  // breaks off.
  const std::string settings(20000, 's');
  const std::string view(20000, 'v');
  WriteFile(App() + "Quillvane.ini", settings);
  fs::create_directories(app_.path() / "PresetViews");
  WriteFile(App() + "PresetViews/view.ini", view);

  // Declared outside the block so that the result outlives the limit, which must end before the
  // second start.
  util::ConfigurationFolder first;
  {
    testing_support::ScopedFileSizeLimit limit(1000);
    first = util::PrepareConfigurationFolder(App());
  }
  ASSERT_EQ(first.folder, Documents());
  // A partial file would be taken for an existing one on the next start and never be completed.
  EXPECT_FALSE(fs::exists(Documents() + "Quillvane.ini"));
  EXPECT_FALSE(fs::exists(Documents() + "PresetViews/view.ini"));
  // Stops the test here on a wrong count, since the next checks index both entries.
  ASSERT_EQ(first.failed_copies.size(), 2u);
  EXPECT_NE(first.failed_copies[0].find(App() + "Quillvane.ini"), std::string::npos)
      << first.failed_copies[0];
  EXPECT_NE(first.failed_copies[1].find("PresetViews/view.ini"), std::string::npos)
      << first.failed_copies[1];

  // The preset folder exists now, so only the settings file comes on the next start.
  const util::ConfigurationFolder second = util::PrepareConfigurationFolder(App());
  // Empty although view.ini is still missing: its folder exists, so that copy is not tried again
  // and cannot fail.
  EXPECT_TRUE(second.failed_copies.empty());
  EXPECT_EQ(ReadFile(Documents() + "Quillvane.ini"), settings);
}

TEST_F(ConfigDirectoryTest, SeedingDoesNotFollowLinksToFolders) {
  fs::create_directories(app_.path() / "PresetViews");
  WriteFile(App() + "PresetViews/view.ini", "v");
  WriteFile(App() + "shared.ini", "s");
  // The link leads back to the program folder, which holds PresetViews again; following it would
  // run in a circle.
  fs::create_directory_symlink("..", app_.path() / "PresetViews/up");
  // A relative target is resolved from the link's own folder. Copied as a link, it would point to
  // a shared.ini beside the new PresetViews, where there is none.
  fs::create_symlink("../shared.ini", app_.path() / "PresetViews/linked.ini");

  const std::string config_dir = util::PrepareConfigurationFolder(App()).folder;
  ASSERT_EQ(config_dir, Documents());

  EXPECT_EQ(ReadFile(config_dir + "PresetViews/view.ini"), "v");
  // A link to a file brings the file's contents; a link to a folder is left out.
  EXPECT_EQ(ReadFile(config_dir + "PresetViews/linked.ini"), "s");
  EXPECT_FALSE(fs::is_symlink(config_dir + "PresetViews/linked.ini"));
  // symlink_status looks at the link itself, so a copied link that leads nowhere would be found
  // too.
  EXPECT_FALSE(fs::exists(fs::symlink_status(config_dir + "PresetViews/up")));
}

// Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end. A plain read
// of either would therefore hang the test rather than fail a check.
TEST_F(ConfigDirectoryTest, SpecialFilesUnderTheNamesOfReadFilesDoNotHoldUpStartUp) {
  struct Row {
    const char* name;
    const char* file;  // ConfigDir.ini beside the program, or the log in the documents location
    bool is_fifo;      // else a link to /dev/zero
  };
  const Row rows[] = {
      {"FIFO as folder-choice file", "ConfigDir.ini", true},
      {"endless device as folder-choice file", "ConfigDir.ini", false},
      {"FIFO as log", "OperationsLog.txt", true},
      {"endless device as log", "OperationsLog.txt", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir app;
    // Each row gets a home folder named after it, so a log left by one row is not met by the next.
    env_.Set("HOME", (home_ / row.name));
    const bool is_log = std::string(row.file) == "OperationsLog.txt";
    const fs::path folder = is_log ? fs::path(home_ / row.name) / "Documents/Fernhollow/Quillvane"
                                   : app.path();
    // For the log rows this makes the documents location beforehand, so the special file is in
    // place before start-up looks at the folder.
    fs::create_directories(folder);
    const fs::path special = folder / row.file;
    if (row.is_fifo) {
      ASSERT_EQ(mkfifo(special.c_str(), 0600), 0);
    } else {
      fs::create_symlink("/dev/zero", special);
    }

    // A choice file that is no regular file counts as no choice, so all four rows end in the
    // documents location.
    const util::ConfigurationFolder config = util::PrepareConfigurationFolder(app.str() + "/");
    EXPECT_EQ(config.folder, (home_ / row.name) + "/Documents/Fernhollow/Quillvane/");
    TKVtlog log;
    // A log that is no regular file cannot be opened; the log stays closed, as for any log
    // file that cannot be opened.
    EXPECT_EQ(log.Open(config.folder + "OperationsLog.txt", true), !is_log);
    // Writing to a log that did not open must do nothing and must not open it.
    log.WriteStartBanner("Quillvane");
    EXPECT_EQ(log.IsOpen(), !is_log);
  }
}

}  // namespace
