/*
 * Finds xclip on PATH, starts it with pipes on its standard input and output, and serves both
 * pipes from a single loop that also calls the caller's pump. The pipe ends kept here do not
 * block, because xclip may be waiting for a selection that only the pump can deliver. The exit
 * code stays -1 if xclip is missing, cannot be started, is ended by a signal or runs out of time.
 */
#include "xclip_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

extern char** environ;

namespace testing_support {

std::optional<std::string> FindXclip() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = folder + "/xclip";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

XclipResult RunXclip(const std::string& display, const std::vector<std::string>& arguments,
                     const std::string& input, const std::function<void()>& pump) {
  XclipResult result;
  const auto program = FindXclip();
  if (!program) return result;
  int in_pipe[2], out_pipe[2];
  // With O_CLOEXEC the child keeps only the copies made as descriptors 0 and 1. If it inherited
  // the write end of its own input, it would never see the end of that input.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  // These two entries are the child's whole environment; nothing is inherited from the test
  // process.
  std::vector<std::string> env_strings = {"DISPLAY=" + display, "PATH=/usr/bin:/bin"};
  std::vector<char*> env;
  // The pointers refer to the strings' own storage, so env_strings must not change until the spawn
  // is done. The same holds for argv_strings.
  for (std::string& entry : env_strings) env.push_back(entry.data());
  env.push_back(nullptr);
  std::vector<std::string> argv_strings = {*program};
  argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& entry : argv_strings) argv.push_back(entry.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program->c_str(), &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(in_pipe[0]);
  // While this process held a write end of the output pipe, read could never report end of file.
  close(out_pipe[1]);
  if (spawned != 0) {
    close(in_pipe[1]);
    close(out_pipe[0]);
    return result;
  }
  fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
  fcntl(out_pipe[0], F_SETFL, O_NONBLOCK);
  std::size_t written = 0;
  int in_fd = in_pipe[1];
  // Closing at once gives xclip an empty standard input instead of one that stays open.
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  bool output_open = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // xclip -i forks a server and its first process ends: so the end is its exit, not EOF.
  int status = 0;
  bool exited = false;
  while (std::chrono::steady_clock::now() < deadline) {
    pump();
    if (in_fd >= 0) {
      const ssize_t n = write(in_fd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // A write may take only part of the input, and EAGAIN means the pipe is full: both are
      // continued on the next pass. Closing afterwards tells xclip that the input is complete.
      if (written == input.size() || (n < 0 && errno != EAGAIN)) {
        close(in_fd);
        in_fd = -1;
      }
    }
    if (output_open) {
      char buffer[65536];
      const ssize_t n = read(out_pipe[0], buffer, sizeof buffer);
      if (n > 0) result.output.append(buffer, static_cast<std::size_t>(n));
      if (n == 0) output_open = false;
      // Waiting output is drained before the exit check, with a pump call between reads.
      if (n > 0) continue;
    }
    if (!exited && waitpid(pid, &status, WNOHANG) == pid) exited = true;
    if (exited && !output_open) break;
    if (exited && in_fd < 0) {
      // The forked server keeps the output pipe open: what was written is all there is.
      char buffer[65536];
      ssize_t n;
      // Since the pipe does not block, this loop ends with EAGAIN when it is empty, even though
      // the forked server still holds it open.
      while ((n = read(out_pipe[0], buffer, sizeof buffer)) > 0) {
        result.output.append(buffer, static_cast<std::size_t>(n));
      }
      break;
    }
    pollfd fds[1] = {{out_pipe[0], POLLIN, 0}};
    // The wait of at most 5 ms sets how soon the pump runs again when no output arrives.
    poll(fds, 1, 5);
  }
  if (in_fd >= 0) close(in_fd);
  close(out_pipe[0]);
  if (!exited) {
    kill(pid, SIGKILL);
    // Waiting after the kill reaps the process, so no zombie is left; the output collected so far
    // is still returned.
    waitpid(pid, &status, 0);
    return result;
  }
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace testing_support
