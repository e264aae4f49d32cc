/*
 * Tests the expansion of percent placeholders in several layers: desktop folders, program-specific
 * tokens such as the program's own folder, and environment variables. The replace functions change
 * the text in place, and those that return a bool report whether a placeholder was handled. The
 * results depend on the process environment, so the fixture first points HOME at a temporary
 * folder and removes variables that could redirect the others. The last layer test runs the whole
 * expansion, where the order of the layers matters.
 */
#include "util/kv_placeholders.h"

#include <gtest/gtest.h>

#include "support/scoped_environment.h"
#include "support/temp_dir.h"
#include "util/kv_app_folder.h"
#include "util/kv_config_directory.h"
#include "util/kv_shell_folders.h"

namespace {

using testing_support::ScopedEnvironment;
using testing_support::TempDir;

// The program folder is returned with a final delimiter, while "%APPDIR%" expands without it; the
// expected texts need the second form.
std::string AppDirWithoutDelimiter() {
  std::string folder = KV_GetAppDirectory(nullptr);
  folder.pop_back();
  return folder;
}

class PlaceholdersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.Set("HOME", home_.str());
    // A value from the machine running the test would change the expected folders, for instance
    // XDG_CONFIG_HOME the one behind "%APPDATA%". The last name is one the tests rely on being
    // unset.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "APPDATA", "PROFILE",
                             "COMPUTERNAME", "SystemRoot", "WinDir", "QVN_UNSET"}) {
      env_.Unset(name);
    }
  }
  std::string Home() const { return home_.str(); }

  TempDir home_;
  ScopedEnvironment env_;
};

// A token matches as spelled or in capitals, but not in lower case. A known token without a folder
// here, or with its variable unset, is removed, so "a%SystemRoot%b" becomes "ab".
TEST_F(PlaceholdersTest, FolderPlaceholders) {
  struct Row {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Row rows[] = {
      {"documents", "%MyDocuments%/x", Home() + "/Documents/x"},
      {"documents upper", "%MYDOCUMENTS%/x", Home() + "/Documents/x"},
      {"documents lower stays", "%mydocuments%/x", "%mydocuments%/x"},
      {"pictures", "%MyPictures%", Home() + "/Pictures"},
      {"application data", "%APPDATA%", Home() + "/.config"},
      {"profile", "%PROFILE%/a", Home() + "/a"},
      {"common application data", "%COMMONAPPDATA%", "/etc/xdg"},
      {"no counterpart", "[%ProgramFiles%][%StartMenu%][%Favorites%]", "[][][]"},
      {"drives", "%Drives%", ""},
      {"unset variable", "a%SystemRoot%b", "ab"},
      {"every occurrence", "%PROFILE%:%PROFILE%", Home() + ":" + Home()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string text = row.text;
    KV_LaunchFileReplaceEnvVars(text);
    EXPECT_EQ(text, row.expected);
  }
}

// The folder is "/" itself, so the delimiter after the token, slash or backslash, is swallowed:
// "%PROFILE%\b" gives "/b". At the end of the text the single "/" remains.
TEST_F(PlaceholdersTest, TheRootAsAFolderDoesNotDoubleTheDelimiter) {
  env_.Set("HOME", "/");
  std::string text = "%PROFILE%/a|%PROFILE%\\b|%PROFILE%";
  EXPECT_TRUE(KV_ReplaceShellFolderPlaceholder(text, "%PROFILE%", util::kCsidlProfile, -1));
  EXPECT_EQ(text, "/a|/b|/");
}

TEST_F(PlaceholdersTest, FallbackFolderWhenTheFolderIsUnresolved) {
  env_.Set("XDG_DATA_HOME", "/data");
  std::string text = "%D%|%MyDocuments%";
  // Neither the folder nor its fallback has a folder here.
  EXPECT_TRUE(KV_ReplaceShellFolderPlaceholder(text, "%D%", util::kCsidlDrives,
                                               util::kCsidlStartMenu));
  // The token is replaced by nothing and the call still reports true; the other placeholder is
  // left alone.
  EXPECT_EQ(text, "|%MyDocuments%");

  std::string local = "%L%";
  EXPECT_TRUE(
      KV_ReplaceShellFolderPlaceholder(local, "%L%", util::kCsidlDrives, util::kCsidlLocalAppData));
  EXPECT_EQ(local, "/data");
  // The text is "/data" by now and has no token left to replace.
  EXPECT_FALSE(KV_ReplaceShellFolderPlaceholder(local, "%L%", util::kCsidlDrives, -1));
}

// The scan repeats, so a value that brings in a new token is expanded too: the variable's
// "%APPDIR%/inner" ends as the program folder plus "/inner". A token it can't handle ends the
// scan, and a later "%APPDIR%" stays unexpanded.
TEST_F(PlaceholdersTest, SpecialPlaceholders) {
  env_.Set("QVN_HOLDS_APPDIR", "%APPDIR%/inner");
  const std::string app = AppDirWithoutDelimiter();
  struct Row {
    const char* name;
    std::string text;
    std::string expected;
    bool replaced;
  };
  const Row rows[] = {
      {"program folder", "%APPDIR%/Data", app + "/Data", true},
      {"twice", "%APPDIR%:%APPDIR%", app + ":" + app, true},
      {"no drive here stops the scan", "%APPDRIVE%x%APPDIR%", "%APPDRIVE%x%APPDIR%", false},
      {"unset env gives the name", "%ENV:QVN_UNSET%/a", "QVN_UNSET/a", true},
      {"env value expands in the next pass", "%ENV:QVN_HOLDS_APPDIR%", app + "/inner", true},
      {"unset computer name stays", "pc-%COMPUTERNAME%", "pc-%COMPUTERNAME%", true},
      {"unknown token stops the scan", "%TMPDIR%/%APPDIR%", "%TMPDIR%/%APPDIR%", false},
      {"no percent", "plain", "plain", false},
      {"lone percent", "50%", "50%", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string text = row.text;
    // True means that a token was recognized, not that the text changed: the unset computer name
    // is left as it was and still gives true.
    EXPECT_EQ(KV_LaunchFileReplace_Specials(text), row.replaced);
    EXPECT_EQ(text, row.expected);
  }
}

// With the program in the root, "%APPDIR%" and the delimiter after it make one '/': "//x"
// would name a network share.
TEST_F(PlaceholdersTest, TheProgramFolderAtTheRootDoesNotDoubleTheDelimiter) {
  struct Row {
    const char* name;
    const char* text;
    const char* expected;
  };
  const Row rows[] = {
      {"slash after", "%APPDIR%/Data", "/Data"},
      {"backslash after", "%APPDIR%\\Data", "/Data"},
      {"alone", "%APPDIR%", "/"},
      {"twice", "%APPDIR%/a:%APPDIR%/b", "/a:/b"},
      {"name after", "%APPDIR%x", "/x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string text = row.text;
    // The program folder is a parameter of this form, so the root can be tested wherever the test
    // program lies.
    EXPECT_TRUE(util::ReplaceSpecialPlaceholders(text, "/"));
    EXPECT_EQ(text, row.expected);
    // Both functions must give the same folder for the same text, or the root would be handled in
    // two ways.
    EXPECT_EQ(util::FolderOfConfigDirValue(row.text, "/"), row.expected);
  }
  // Any other folder keeps the delimiter that follows.
  std::string text = "%APPDIR%/Data";
  EXPECT_TRUE(util::ReplaceSpecialPlaceholders(text, "/opt/q"));
  EXPECT_EQ(text, "/opt/q/Data");
}

TEST_F(PlaceholdersTest, AllLayersTogether) {
  env_.Set("TMPDIR", "/scratch");
  // The scan for special tokens stops at "%TMPDIR%", as tested above, so the variable must be
  // replaced before "%APPDIR%" can be reached.
  EXPECT_EQ(KV_ExpandAllPlaceholders("%TMPDIR%/%APPDIR%"), "/scratch/" + AppDirWithoutDelimiter());
  EXPECT_EQ(KV_ExpandAllPlaceholders("%APPDATA%/q"), Home() + "/.config/q");
  EXPECT_EQ(KV_ExpandAllPlaceholders("no placeholders\\"), "no placeholders\\");
  // An unset variable outside the known tokens keeps its placeholder, unlike "%SystemRoot%", which
  // is removed.
  EXPECT_EQ(KV_ExpandAllPlaceholders("%QVN_UNSET%/x"), "%QVN_UNSET%/x");
}

TEST_F(PlaceholdersTest, EnvVarPlaceholderLimits) {
  env_.Set("QVN_V", "v");
  std::string text = "a%QVN_V%b%QVN_V%";
  EXPECT_TRUE(KV_ReplaceEnvVarPlaceholder(text, "%QVN_V%"));
  EXPECT_EQ(text, "avbv");
  // The first call replaced both occurrences, so there is nothing left to find.
  EXPECT_FALSE(KV_ReplaceEnvVarPlaceholder(text, "%QVN_V%"));
  std::string short_one = "%%";
  EXPECT_FALSE(KV_ReplaceEnvVarPlaceholder(short_one, "%%"));
  // With both percent signs the token is 1 + 2022 + 1 = 2024 characters long.
  const std::string too_long = "%" + std::string(2022, 'A') + "%";
  std::string long_text = too_long;
  EXPECT_FALSE(KV_ReplaceEnvVarPlaceholder(long_text, too_long));
}

// Percent signs around the name are optional. "%%" leaves an empty name, which gives the default
// just as an unset variable does.
TEST_F(PlaceholdersTest, GetEnvVar) {
  env_.Set("QVN_V", "value");
  EXPECT_EQ(KV_GetEnvVar("QVN_V", "d"), "value");
  EXPECT_EQ(KV_GetEnvVar("%QVN_V%", "d"), "value");
  EXPECT_EQ(KV_GetEnvVar("QVN_UNSET", "d"), "d");
  EXPECT_EQ(KV_GetEnvVar("%%", "d"), "d");
}

TEST_F(PlaceholdersTest, SpecialFolderPathWithSuffix) {
  EXPECT_EQ(KV_GetSpecialFolderPath(util::kCsidlProfile, "/x"), Home() + "/x");
  // Without a folder the suffix comes back alone, so a non-empty result does not prove that the
  // folder was found.
  EXPECT_EQ(KV_GetSpecialFolderPath(util::kCsidlSystem, "/x"), "/x");
}

}  // namespace
