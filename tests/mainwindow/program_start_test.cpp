// The program started where there is no X display: it says so in one line, ends with a
// non-zero status and writes nothing, not even its configuration folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

// Runs a copy of the program in a fresh folder with DISPLAY taken out of its environment and
// stderr sent to a file, then judges it by exit status, message and what the folder holds.
extern char** environ;

namespace {

namespace fs = std::filesystem;

TEST(ProgramStart, WithoutADisplayItSaysSoAndWritesNothing) {
  testing_support::TempDir root;
  const fs::path program = root.path() / "quillvane";
  fs::copy_file(QVN_PROGRAM_PATH, program);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // program starts.
  std::ofstream(root.path() / "ConfigDir.ini") << "PORTABLE\r\n";
  const std::string errors = root / "stderr.txt";

  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // rfind from position 0 matches only a prefix: "DISPLAY=:0" is dropped, "WAYLAND_DISPLAY=x"
    // stays.
    if (std::string(*entry).rfind("DISPLAY=", 0) != 0) env.emplace_back(*entry);
  }
  // These pointers lead into env's strings, so env must stay unchanged until the spawn.
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string path = program.string();
  std::vector<char*> argv = {const_cast<char*>(path.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The exit code means something only after a normal exit; death by a signal fails here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);

  std::ifstream error_file(errors);
  const std::string said(std::istreambuf_iterator<char>(error_file), {});
  EXPECT_EQ(said, "no X display: set DISPLAY\n");
  // Only what the test put there.
  EXPECT_EQ(std::distance(fs::directory_iterator(root.path()), fs::directory_iterator()), 3);
}

}  // namespace
