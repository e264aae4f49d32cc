// Paths that Windows-1252 cannot hold, from Linux into the program's text and back: the path
// helpers keep them intact and the start-up road finds its folders under them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "platform/os/files.h"
#include "support/random_outside_text.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"
#include "util/kv_config_startup.h"
#include "util/kv_paths.h"
#include "util/kv_text.h"
#include "util/log_file.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScopedEnvironment;
using testing_support::TempDir;

// A random name component: outside text without the ASCII bytes the path helpers give a
// meaning to (delimiters, dots, quotes, blanks, controls), and never empty.
std::string RandomNameComponent(std::mt19937& random) {
  std::string name = testing_support::RandomOutsideText(random);
  std::erase_if(name, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass before isalnum is asked, so multi-byte sequences stay whole in any
    // locale.
    return byte < 0x80 && !std::isalnum(byte);
  });
  // The fallback is one two-byte Cyrillic letter. An empty component would produce "//" or a bare
  // trailing dot and change what the split has to return.
  return name.empty() ? std::string("\xD0\x96") : name;
}

// Gives the expected value for KV_ToLower: A to Z change and bytes from 0x80 up stay as they are,
// so a Cyrillic capital keeps its case.
std::string AsciiLowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

TEST(NonLatinPathsTest, PathHelpersKeepEscapedNamesIntact) {
  // The fixed seed makes each run draw the same names, so the iteration number in the trace is
  // enough to reproduce a failure.
  std::mt19937 random(1212);
  for (int i = 0; i < 200; ++i) {
    SCOPED_TRACE(i);
    std::string native_folder(1, '/');
    native_folder.append(RandomNameComponent(random)).append(1, '/');
    native_folder.append(RandomNameComponent(random));
    const std::string native_name = RandomNameComponent(random);
    const std::string native_extension = RandomNameComponent(random);
    // The components hold no dots or slashes, so the last slash and the only dot are the ones
    // added here and the split has a single right answer: "/a/b/c.d" must give "/a/b", "c" and
    // "d".
    const std::string native_path = native_folder + "/" + native_name + "." + native_extension;
    const std::string path = os::FromNativePath(native_path);
    // The checks below compare after converting back to native bytes, so they mean nothing unless
    // this round trip holds; a failure ends the whole test.
    ASSERT_EQ(os::ToNativePath(path), native_path);

    std::string folder, name, extension;
    KV_SplitPath(path, folder, name, extension);
    EXPECT_EQ(os::ToNativePath(folder), native_folder);
    EXPECT_EQ(os::ToNativePath(name), native_name);
    EXPECT_EQ(os::ToNativePath(extension), native_extension);
    EXPECT_EQ(os::ToNativePath(KV_ExtractFolder(path)), native_folder);
    EXPECT_EQ(os::ToNativePath(Kvb_ExtractFileBaseName(path)), native_name);
    EXPECT_EQ(os::ToNativePath(util::JoinPath(folder, name + "." + extension)), native_path);

    // Lowering runs on the program's form of the path, so whatever stands there for a non-Latin
    // character must still convert back to the same bytes afterwards.
    EXPECT_EQ(os::ToNativePath(KV_ToLower(path)), AsciiLowered(native_path));
    std::string upper = path;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The entry differs from the path in case and sits between two others, so the lookup has to
    // split at the bars and ignore case.
    EXPECT_TRUE(KV_PathInList("x|" + upper + "|y", path));
  }
}

// "Домашний", "Документы", "Программа" in UTF-8.
constexpr char kHomeName[] = "\xD0\x94\xD0\xBE\xD0\xBC\xD0\xB0\xD1\x88\xD0\xBD\xD0\xB8\xD0\xB9";
constexpr char kDocumentsName[] =
    "\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B";
constexpr char kProgramName[] =
    "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD0\xB0";

// Each test gets a temporary root with two sibling folders, a home and a program folder, both with
// Cyrillic names. Helpers starting with Native return real file system paths, while App gives the
// program's form with the closing slash.
class NonLatinStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(NativeHome() / ".config");
    fs::create_directories(NativeApp());
    env_.Set("HOME", os::FromNativePath(NativeHome().string()));
    // With these variables left set, the settings of the machine running the test could steer the
    // folder search away from the temporary home.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) env_.Unset(name);
  }

  fs::path NativeHome() const { return root_.path() / kHomeName; }
  fs::path NativeApp() const { return root_.path() / kProgramName; }
  std::string App() const { return os::FromNativePath(NativeApp().string()) + "/"; }

  // Runs the start-up road and opens the log as the program does.
  util::ConfigurationFolder StartUp() {
    util::ConfigurationFolder config = util::PrepareConfigurationFolder(App());
    TKVtlog log;
    // The file name is appended directly, which relies on config.folder ending in a slash.
    EXPECT_TRUE(log.Open(config.folder + "OperationsLog.txt", /*append=*/true));
    log.WriteStartBanner("Quillvane");
    return config;
  }

  // Takes a native path and asks the file system directly, so an error in the program's own
  // conversion cannot hide a misplaced folder.
  static void ExpectStartupLayout(const fs::path& native_config) {
    for (const char* sub : {"Backups", "Database/Files", "Database/Temp", "PresetViews",
                            "PresetFormats", "Dictionaries"}) {
      EXPECT_TRUE(fs::is_directory(native_config / sub)) << sub;
    }
    EXPECT_TRUE(fs::is_regular_file(native_config / "OperationsLog.txt"));
  }

  // Every name in the tree, so that a folder made under a mangled name shows up.
  std::set<std::string> TreeNames() const {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root_.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  TempDir root_;
  ScopedEnvironment env_;
};

TEST_F(NonLatinStartupTest, DocumentsFolderUnderANonLatinHome) {
  // The temporary stream closes at the end of the statement, so the file is complete before
  // StartUp runs.
  std::ofstream(NativeHome() / ".config/user-dirs.dirs")
      << "XDG_DOCUMENTS_DIR=\"$HOME/" << kDocumentsName << "\"\n";
  const util::ConfigurationFolder config = StartUp();
  const fs::path native_config = NativeHome() / kDocumentsName / "Fernhollow/Quillvane";
  EXPECT_EQ(os::ToNativePath(config.folder), native_config.string() + "/");
  EXPECT_FALSE(config.portable);
  ExpectStartupLayout(native_config);
  for (const std::string& name : TreeNames()) {
    // A question mark is the usual substitute when a conversion meets a character it cannot hold,
    // so this catches a stray folder even if the right one exists too.
    EXPECT_EQ(name.find('?'), std::string::npos) << name;
  }
}

TEST_F(NonLatinStartupTest, PortableProgramFolderWithANonLatinName) {
  std::ofstream(NativeApp() / "ConfigDir.ini") << "PORTABLE\r\n";
  const util::ConfigurationFolder config = StartUp();
  EXPECT_EQ(os::ToNativePath(config.folder), NativeApp().string() + "/");
  EXPECT_TRUE(config.portable);
  ExpectStartupLayout(NativeApp());
  // Shows that portable mode did not also create the default documents folder in the home.
  EXPECT_FALSE(fs::exists(NativeHome() / "Documents"));
}

}  // namespace
