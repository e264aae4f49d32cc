// The program started as a user starts it, from a program folder whose name Windows-1252
// cannot hold: it must find itself, its folder-choice file and its configuration folder there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// "Программа" in UTF-8.
constexpr char kProgramFolderName[] =
    "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD0\xB0";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ProgramRun {
  int exit_code = -1;  // -1 when it did not run or end normally
  std::string out;
  std::string err;
};

struct RunOptions {
  std::vector<std::string> unset;  // environment variables the program does not get
  std::optional<uid_t> user;       // run as this user (and group) instead
};

// Runs the program with no arguments and waits for it.
ProgramRun RunProgram(const fs::path& program, const RunOptions& options = {}) {
  testing_support::TempDir outputs;
  const fs::path out_path = outputs.path() / "out";
  const fs::path err_path = outputs.path() / "err";
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    bool keep = true;
    for (const std::string& name : options.unset) {
      if (text.compare(0, name.size() + 1, name + "=") == 0) keep = false;
    }
    if (keep) environment.push_back(text);
  }
  std::vector<char*> envp;
  for (std::string& text : environment) envp.push_back(text.data());
  envp.push_back(nullptr);
  const std::string path = program.string();
  std::vector<char*> argv = {const_cast<char*>(path.c_str()), nullptr};

  ProgramRun run;
  const pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    if (options.user && (setgid(*options.user) != 0 || setuid(*options.user) != 0)) _exit(126);
    execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  run.out = ReadFile(out_path);
  run.err = ReadFile(err_path);
  return run;
}

// A program folder under a fresh root, with the program copied in.
struct ProgramFolder {
  explicit ProgramFolder(const std::string& name) : folder(root.path() / name) {
    fs::create_directories(folder);
    program = folder / "quillvane";
    fs::copy_file(QVN_PROGRAM_PATH, program);
  }
  testing_support::TempDir root;
  fs::path folder;
  fs::path program;
};

TEST(ProgramStart, PortableProgramFolderWithANonLatinName) {
  ProgramFolder app(kProgramFolderName);
  std::ofstream(app.folder / "ConfigDir.ini") << "PORTABLE\r\n";

  const ProgramRun run = RunProgram(app.program);
  ASSERT_EQ(run.exit_code, 0) << run.err;

  for (const char* sub : {"Backups", "Database/Files", "Database/Temp", "PresetViews",
                          "PresetFormats", "Dictionaries"}) {
    EXPECT_TRUE(fs::is_directory(app.folder / sub)) << sub;
  }
  std::ifstream log(app.folder / "OperationsLog.txt", std::ios::binary);
  std::string first_line;
  std::getline(log, first_line);
  EXPECT_EQ(first_line.rfind("::: [ Starting Quillvane v.", 0), 0u) << first_line;
  // Nothing was made beside the program folder under a mangled name.
  EXPECT_EQ(std::distance(fs::directory_iterator(app.root.path()), fs::directory_iterator()), 1);
}

// What the program prints names folders as the file system does, not in its own 8-bit form.
TEST(ProgramStart, PrintedFolderNamesAreTheNativeOnes) {
  ProgramFolder app(kProgramFolderName);
  std::ofstream(app.folder / "ConfigDir.ini") << "PORTABLE\r\n";
  // A folder in the log's place: the log cannot be opened.
  fs::create_directory(app.folder / "OperationsLog.txt");

  const ProgramRun run = RunProgram(app.program);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string folder = app.folder.string() + "/";
  EXPECT_EQ(run.out, "Quillvane: configuration folder " + folder + " (portable)\n");
  EXPECT_EQ(run.err, "ATTN: ERROR CREATING LOG FILE " + folder + "OperationsLog.txt\n");
}

// A settings file that could not be copied is named in the log.
TEST(ProgramStart, ASettingsFileThatCannotBeCopiedIsLogged) {
  ProgramFolder app("app");
  std::ofstream(app.folder / "ConfigDir.ini") << "CONFIGDIR=./cfg\r\n";
  std::ofstream(app.folder / "Quillvane.ini") << "[Main]\r\n";
  fs::create_directory(app.folder / "cfg");
  // The settings file's name is taken by a folder: the copy cannot be placed.
  fs::create_directory(app.folder / "cfg/Quillvane.ini");
  fs::create_directory(app.folder / "cfg/Quillvane.ini/inside");

  const ProgramRun run = RunProgram(app.program);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string log = ReadFile(app.folder / "cfg/OperationsLog.txt");
  EXPECT_NE(log.find("Could not copy \"" + app.folder.string() + "/Quillvane.ini\" to \"" +
                     app.folder.string() + "/cfg/Quillvane.ini\""),
            std::string::npos)
      << log;
}

// With no home folder at all the configuration folder has no place: the program says so and
// stops, rather than making it relative to the current folder.
TEST(ProgramStart, WithoutAHomeFolderItStopsWithAClearMessage) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as a user the user database lacks";
  uid_t stranger = 54321;
  while (getpwuid(stranger) != nullptr) ++stranger;
  ProgramFolder app("app");
  for (const fs::path& path : {app.root.path(), app.folder}) {
    fs::permissions(path, fs::perms::all, fs::perm_options::add);
  }

  RunOptions options;
  options.unset = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
  options.user = stranger;
  const ProgramRun run = RunProgram(app.program, options);
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("no configuration folder"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  // Nothing was made in the program folder, which was the current folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(app.folder), fs::directory_iterator()), 1);
}

}  // namespace
