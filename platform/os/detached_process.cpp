#include "detached_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "code_page.h"

extern char** environ;

namespace os {
namespace {

// Exit codes of the intermediate child; anything else means it failed before spawning.
constexpr int kSpawnedExit = 0;
constexpr int kIntermediateFailedExit = 126;

}  // namespace

bool SpawnDetached(const std::vector<std::string>& argv) { return SpawnDetached(argv, {}); }

bool SpawnDetached(const std::vector<std::string>& argv, const std::string& working_folder) {
  if (argv.empty() || argv.front().empty()) {
    errno = EINVAL;
    return false;
  }
  // Everything the child needs is built before fork: the child may call only what is safe
  // after fork in a process with threads.
  std::vector<std::string> native;
  native.reserve(argv.size());
  for (const auto& argument : argv) native.push_back(Cp1252ToUtf8(argument));
  std::vector<char*> pointers;
  pointers.reserve(native.size() + 1);
  for (auto& argument : native) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  const std::string native_folder = Cp1252ToUtf8(working_folder);

  posix_spawnattr_t attributes;
  if (int error = posix_spawnattr_init(&attributes); error != 0) {
    errno = error;
    return false;
  }
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

  // A pipe carries the spawn error code back from the intermediate child; exit codes are too
  // small to hold errno values faithfully.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    const int error = errno;
    posix_spawnattr_destroy(&attributes);
    errno = error;
    return false;
  }

  const pid_t intermediate = fork();
  if (intermediate == 0) {
    close(report[0]);
    pid_t program = 0;
    // chdir is safe after fork; the program inherits the folder.
    const int error =
        !native_folder.empty() && chdir(native_folder.c_str()) != 0
            ? errno
            : posix_spawnp(&program, pointers[0], nullptr, &attributes, pointers.data(), environ);
    if (error == 0) _exit(kSpawnedExit);
    [[maybe_unused]] const ssize_t written = write(report[1], &error, sizeof error);
    _exit(kIntermediateFailedExit);
  }
  const int fork_error = errno;
  close(report[1]);
  posix_spawnattr_destroy(&attributes);
  if (intermediate < 0) {
    close(report[0]);
    errno = fork_error;
    return false;
  }

  int spawn_error = 0;
  ssize_t got;
  do {
    got = read(report[0], &spawn_error, sizeof spawn_error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);

  int status = 0;
  pid_t reaped;
  do {
    reaped = waitpid(intermediate, &status, 0);
  } while (reaped < 0 && errno == EINTR);

  if (got == static_cast<ssize_t>(sizeof spawn_error) && spawn_error != 0) {
    errno = spawn_error;
    return false;
  }
  if (reaped != intermediate || !WIFEXITED(status) || WEXITSTATUS(status) != kSpawnedExit) {
    errno = ECHILD;
    return false;
  }
  return true;
}

}  // namespace os
