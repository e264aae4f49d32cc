// The program started as a user starts it, from a program folder whose name Windows-1252
// cannot hold: it must find itself, its folder-choice file and its configuration folder there.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// "Программа" in UTF-8.
constexpr char kProgramFolderName[] =
    "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD0\xB0";

// Runs the program with no arguments and waits for it; its exit status, -1 when it did not
// run or end normally.
int RunProgram(const fs::path& program) {
  const std::string path = program.string();
  std::vector<char*> argv = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(ProgramStart, PortableProgramFolderWithANonLatinName) {
  testing_support::TempDir root;
  const fs::path folder = root.path() / kProgramFolderName;
  fs::create_directories(folder);
  const fs::path program = folder / "quillvane";
  fs::copy_file(QVN_PROGRAM_PATH, program);
  std::ofstream(folder / "ConfigDir.ini") << "PORTABLE\r\n";

  ASSERT_EQ(RunProgram(program), 0);

  for (const char* sub : {"Backups", "Database/Files", "Database/Temp", "PresetViews",
                          "PresetFormats", "Dictionaries"}) {
    EXPECT_TRUE(fs::is_directory(folder / sub)) << sub;
  }
  std::ifstream log(folder / "OperationsLog.txt", std::ios::binary);
  std::string first_line;
  std::getline(log, first_line);
  EXPECT_EQ(first_line.rfind("::: [ Starting Quillvane v.", 0), 0u) << first_line;
  // Nothing was made beside the program folder under a mangled name.
  EXPECT_EQ(std::distance(fs::directory_iterator(root.path()), fs::directory_iterator()), 1);
}

}  // namespace
