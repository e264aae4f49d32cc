// The autostart entry: written whole into the login-start folder with the program and its
// switch as Exec arguments, quoted as the entry format asks, and deleted again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/classlib/app_auto_run.h"
#include "support/temp_dir.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(DesktopExecArgument, QuotesWhatTheEntryFormatReserves) {
  const struct {
    const char* argument;
    const char* written;
  } cases[] = {
      {"/opt/qvn/quillvane", "/opt/qvn/quillvane"},
      {"/autorun", "/autorun"},
      {"/home/ann/My Apps/quillvane", "\"/home/ann/My Apps/quillvane\""},
      {"/a/\"b\"/$HOME/`x`\\y", "\"/a/\\\"b\\\"/\\$HOME/\\`x\\`\\\\y\""},
      {"/a/100%/q", "/a/100%%/q"},
      {"", "\"\""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.argument);
    EXPECT_EQ(classlib::DesktopExecArgument(row.argument), row.written);
  }
}

TEST(TacAppAutoRun, WritesAndDeletesTheEntry) {
  testing_support::TempDir home;
  // "Programm" with a u-umlaut in Windows-1252: the entry holds the UTF-8 name.
  classlib::TacAppAutoRun auto_run("Quillvane", "/opt/Pr\xFCgramm/quillvane", "/autorun",
                                   home / "config/autostart");
  const std::string entry = home / "config/autostart/Quillvane.desktop";
  EXPECT_EQ(auto_run.EntryPath(), entry);
  EXPECT_FALSE(auto_run.AutoRun());

  auto_run.SetAutoRun(true);
  EXPECT_TRUE(auto_run.AutoRun());
  EXPECT_EQ(ReadAll(entry),
            "[Desktop Entry]\nType=Application\nName=Quillvane\n"
            "Exec=/opt/Pr\xC3\xBCgramm/quillvane /autorun\nTerminal=false\n");

  // A stale entry (another program path) is replaced; a current one is left alone.
  std::ofstream(entry) << "[Desktop Entry]\nExec=/old/quillvane /autorun\n";
  auto_run.SetAutoRun(true);
  EXPECT_EQ(ReadAll(entry), auto_run.EntryText());

  auto_run.SetAutoRun(false);
  EXPECT_FALSE(auto_run.AutoRun());
  EXPECT_FALSE(std::filesystem::exists(entry));
  auto_run.SetAutoRun(false);  // nothing to delete is no error
}

TEST(TacAppAutoRun, AnEntryThatCannotBeWrittenIsReported) {
  testing_support::TempDir home;
  // A file where the folder must go: no folder can be made there, not even by root.
  std::ofstream(home / "config") << "a file";
  classlib::TacAppAutoRun auto_run("Quillvane", "/opt/quillvane", "/autorun",
                                   home / "config/autostart");
  try {
    auto_run.SetAutoRun(true);
    ADD_FAILURE() << "no error";
  } catch (const std::system_error& error) {
    EXPECT_NE(std::string(error.what()).find("autostart/Quillvane.desktop"), std::string::npos)
        << error.what();
  }
}

TEST(TacAppAutoRun, ADesktopWithoutAFolderHasNoEntry) {
  classlib::TacAppAutoRun auto_run("Quillvane", "/opt/quillvane", "/autorun", "");
  auto_run.SetAutoRun(true);
  EXPECT_FALSE(auto_run.AutoRun());
}

}  // namespace
