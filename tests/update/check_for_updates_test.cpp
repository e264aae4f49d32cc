/*
 * Tests the choice between handing an update check to a separate updater program and running the
 * built-in one, and the redirect file that records a program's folder. The plan tests look at the
 * texts and arguments without starting anything. The fixture tests then put updaters into
 * temporary folders and go through the real entry point, where 1 means handed over and 0 means the
 * built-in check ran. The redirect tests compare the written file byte for byte.
 */
#include "update/check_for_updates.h"

#include <gtest/gtest.h>

#include "platform/os/files.h"
#include "support/argv_recorder.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "update/redirect_file.h"
#include "update_test_support.h"
#include "util/kv_app_folder.h"
#include "util/kv_paths.h"

namespace {

// The switches come first, followed by the fixed ones and the quoted folder. The folder loses its
// trailing delimiter: "/opt/q/" becomes "/opt/q". Title "a" is replaced by the automatic caption,
// while an empty title and "." pass through for the check to interpret.
TEST(PlanUpdateHandOff, BuildsTheParameterTextFolderAndTitle) {
  const std::string app = KV_GetAppDirectory(nullptr);
  struct Row {
    const char* name;
    std::string scan_folder;
    std::string switches;
    std::string title;
    std::string folder;
    std::string parameters;
    std::string resolved_title;
  };
  const Row rows[] = {
      {"switches and a folder", "/opt/q/", "-show", "a", "/opt/q",
       "-show -check -closexits \"-scandir=/opt/q\"", "Update Check for: Quillvane"},
      {"no switches, no leading blank", "/opt/q", "", "Mine", "/opt/q",
       "-check -closexits \"-scandir=/opt/q\"", "Mine"},
      {"empty folder is the program's", "", "", "a", app,
       "-check -closexits \"-scandir=" + app + "\"", "Update Check for: Quillvane"},
      {"dot is the program's folder", "./", "", "", app,
       "-check -closexits \"-scandir=" + app + "\"", ""},
      {"two dots are its parent", "..", "", ".", KV_ExtractFolder(app),
       "-check -closexits \"-scandir=" + KV_ExtractFolder(app) + "\"", "."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto plan = update::PlanUpdateHandOff("Quillvane", row.scan_folder, row.switches, row.title);
    EXPECT_EQ(plan.scan_folder, row.folder);
    EXPECT_EQ(plan.parameters, row.parameters);
    EXPECT_EQ(plan.title, row.resolved_title);
  }
  // Without a program name the automatic caption drops the "for:" part too.
  EXPECT_EQ(update::PlanUpdateHandOff("", "/x", "", "a").title, "Update Check");
}

// The argument list is built apart from the parameter text, so quotes, blanks and switch text in
// the folder cannot split it. Only the backslash at the end goes, as a trailing delimiter. Two
// blanks between switches do not produce an empty argument.
TEST(PlanUpdateHandOff, TheFolderStaysOneArgumentWhateverItHolds) {
  const std::string folder = "/tmp/a \"b\" -silenterror\\";
  const auto plan = update::PlanUpdateHandOff("Q", folder, "-shownew  -nothingexit", "a");
  EXPECT_EQ(plan.updater_arguments,
            (std::vector<std::string>{"-shownew", "-nothingexit", "-check", "-closexits",
                                      "-scandir=/tmp/a \"b\" -silenterror"}));
}

class CheckForUpdatesTest : public ::testing::Test {
 protected:
  int Check(const std::string& hint, bool force) {
    return KV_CheckForUpdates(fakes_.services, "Quillvane", program_folder_, hint,
                              "-shownew -silenterror", "a", force);
  }

  testing_support::TempDir dir_;
  // Uses dir_ and so must be declared after it. The blank in the name shows whether the folder
  // stays one argument. Each test creates the folder itself where it needs one.
  std::string program_folder_ = dir_ / "my programs/";
  update_testing::TTestServices fakes_;
};

TEST_F(CheckForUpdatesTest, AnUpdaterInTheProgramFolderTakesOverWithItsArguments) {
  ASSERT_TRUE(os::CreateDirectory(program_folder_));
  testing_support::ArgvRecorder updater(program_folder_ + "FhUppdater.exe");
  // The name is joined with "/" even if the folder already ends in one, so the expected path holds
  // two slashes in a row.
  EXPECT_EQ(KV_FindUpdaterProgram(program_folder_, ""), program_folder_ + "/FhUppdater.exe");
  EXPECT_EQ(Check("", false), 1);
  // The updater runs on its own, so its arguments have to be waited for before the working folder
  // is compared.
  EXPECT_EQ(updater.WaitForArguments(),
            (std::vector<std::string>{"-shownew", "-silenterror", "-check", "-closexits",
                                      "-scandir=" + dir_ / "my programs"}));
  EXPECT_EQ(updater.WorkingFolder(), dir_ / "my programs");
  EXPECT_TRUE(fakes_.dialogs.dialogs.empty());
}

TEST_F(CheckForUpdatesTest, TheSecondNameAndTheHintAreLookedAt) {
  ASSERT_TRUE(os::CreateDirectory(program_folder_));
  const std::string elsewhere = dir_ / "updater";
  ASSERT_TRUE(os::CreateDirectory(elsewhere));
  // Searching only needs the file to be there; an empty one is enough, as nothing is started.
  testing_support::WriteFileBytes(program_folder_ + "fhupdater.exe", "");
  testing_support::WriteFileBytes(elsewhere + "/fhupdater.exe", "");
  EXPECT_EQ(KV_FindUpdaterProgram(program_folder_, ""), program_folder_ + "/fhupdater.exe");
  // The hint may name the folder or the file, and comes first.
  EXPECT_EQ(KV_FindUpdaterProgram(program_folder_, elsewhere), elsewhere + "/fhupdater.exe");
  EXPECT_EQ(KV_FindUpdaterProgram("", elsewhere + "/fhupdater.exe"), elsewhere + "/fhupdater.exe");
  // Folders that do not exist give an empty result and no error.
  EXPECT_EQ(KV_FindUpdaterProgram(dir_ / "none", dir_ / "none"), "");
}

TEST_F(CheckForUpdatesTest, WithoutAnUpdaterOrWhenForcedTheBuiltInCheckRuns) {
  ASSERT_TRUE(os::CreateDirectory(program_folder_));
  // No descriptor: the built-in check has no web page and says so.
  EXPECT_EQ(Check("", false), 0);
  ASSERT_EQ(fakes_.dialogs.dialogs.size(), 1u);
  EXPECT_EQ(fakes_.dialogs.dialogs[0].message, "Could not determine web page to check.");

  // An updater is now present, so only the force flag can keep the built-in check in charge. The
  // second dialog adds to the first, hence the count of 2.
  testing_support::ArgvRecorder updater(program_folder_ + "FhUppdater.exe");
  EXPECT_EQ(Check("", true), 0);
  EXPECT_EQ(fakes_.dialogs.dialogs.size(), 2u);
  EXPECT_FALSE(updater.WasStarted());
}

// The updater file is found but cannot be executed. The call still gives 1, and the built-in check
// does not step in.
TEST_F(CheckForUpdatesTest, AnUpdaterThatCannotStartStillCountsAsStarted) {
  ASSERT_TRUE(os::CreateDirectory(program_folder_));
  testing_support::WriteFileBytes(program_folder_ + "FhUppdater.exe", "not a program");
  EXPECT_EQ(Check("", false), 1);
  EXPECT_TRUE(fakes_.dialogs.dialogs.empty());
}

TEST(UpdateRedirectFile, HoldsTheFolderBytesExactly) {
  testing_support::TempDir dir;
  // Nothing below the temporary folder exists yet, so the call has to create the whole chain,
  // including RedirectFiles.
  const std::string root = dir / "shared/Fernhollow/FhUpdater/";
  struct Row {
    const char* name;
    std::string folder;
    std::string bytes;
  };
  // The file holds the folder with neither line end nor terminator: "/opt/qv/" is written as the
  // seven bytes "/opt/qv". In the last row the bytes 0xD0 0x94 must survive the way into the
  // program's own form and back.
  const Row rows[] = {
      {"seven characters and a delimiter", "/opt/qv/", "/opt/qv"},
      {"no delimiter", "/opt/qv", "/opt/qv"},
      // A name the code page lacks is written as the file system names it.
      {"outside the code page", os::FromNativePath("/opt/\xD0\x94ir/"), "/opt/\xD0\x94ir"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(update::WriteUpdateRedirectFileIn(root, "Quillvane", row.folder));
    EXPECT_EQ(testing_support::ReadFileBytes(root + "RedirectFiles/Quillvane.fhupdateredirect"),
              row.bytes);
  }
}

// A plain file sits where the root folder should be, so no folder can be created below it. The
// failure is reported through the result.
TEST(UpdateRedirectFile, AFolderThatCannotBeMadeGivesFalse) {
  testing_support::TempDir dir;
  testing_support::WriteFileBytes(dir / "file", "");
  EXPECT_FALSE(update::WriteUpdateRedirectFileIn(dir / "file/", "Quillvane", "/opt/qv"));
}

}  // namespace
