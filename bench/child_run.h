// Runs this benchmark program again as a child process for one side and phase of a workload, so
// that each is measured alone: the child's one output line comes back with its peak resident
// size and its CPU time. RunProgram runs another program the same way (found on PATH), such as
// a profiler with this program under it. Failures throw std::runtime_error.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace bench_support {

struct ChildResult {
  std::string output;  // what the child wrote to its standard output
  double peak_mb = 0;  // its peak resident size
  double cpu_ms = 0;   // its CPU time (user and system) from exec to exit
  double user_ms = 0;  // the user part of cpu_ms
};

// program: a path, or a name looked up on PATH; args: the arguments after the program name.
inline ChildResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned =
      ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    throw std::runtime_error("posix_spawn failed");
  }
  ChildResult result;
  char chunk[4096];
  for (ssize_t got; (got = ::read(out[0], chunk, sizeof chunk)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    result.output.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(out[0]);
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("child failed: " + program + " " + args.front() + " " + args.at(1));
  }
  result.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
  const auto ms = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
  };
  result.user_ms = ms(usage.ru_utime);
  result.cpu_ms = result.user_ms + ms(usage.ru_stime);
  return result;
}

// args: the child's arguments after the program name.
inline ChildResult RunSelf(const std::vector<std::string>& args) {
  return RunProgram("/proc/self/exe", args);
}

}  // namespace bench_support
