// One child program started with posix_spawn and an argv array (never a shell), optionally with
// its standard input, output and error on pipes. Every pipe end is close-on-exec and all other
// descriptors are closed in the child, so it inherits exactly its three standard streams. The
// child leads a process group of its own, and signals go to that group, so the programs it
// started itself stop with it.
// The object reaps its child on every path: the destructor kills and reaps a child still
// running, and Abandon hands a child that must live on to a reaper of its own.
// Not thread-safe; the process runner serialises its calls.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/file_descriptor.h"

namespace actions {

struct SpawnRequest {
  // Native (UTF-8) texts. argv[0] is the program; with search_path it is looked up on PATH
  // when it holds no '/'.
  std::vector<std::string> argv;
  bool search_path = false;
  // NAME=value entries; nothing = the caller's environment.
  std::optional<std::vector<std::string>> environment;
  std::string working_folder;  // empty = the caller's
  // With pipes, standard error shares the output pipe; without, the child has the caller's
  // three streams.
  bool redirect_stdio = true;
  // The nice value the child starts at; nothing = the caller's. A value the user has no right
  // to take is left undone.
  std::optional<int> nice_value;
};

class ChildProcess {
 public:
  // Throws std::system_error with the reason when the program cannot be started.
  explicit ChildProcess(const SpawnRequest& request);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }

  // The runner's ends, non-blocking. The input end is handed over once; the output end reads -1
  // when not redirected or closed.
  os::FileDescriptor TakeInput() { return std::move(input_); }
  int OutputFd() const { return output_.Get(); }
  void CloseOutput() { output_.Close(); }

  // Reaps the child when it has ended, without waiting; true once it has ended.
  bool TryReap();
  // Waits up to timeout_ms for the child to end; true when it has ended.
  bool WaitForExit(int timeout_ms);
  bool HasEnded() const { return ended_; }
  // The exit status of a child that ended, or 128 plus the signal that ended it.
  std::uint32_t ExitCode() const { return exit_code_; }

  // Sends a signal to the group of a child that has not been reaped.
  void Signal(int signal_number);
  // Kills the child's group and waits for the child.
  void KillAndReap();

  // Lets a running child live on: a detached reaper waits for it, so it leaves no zombie. The
  // object then owns nothing but its pipe ends.
  void Abandon();

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  std::uint32_t exit_code_ = 0;
  os::FileDescriptor input_;
  os::FileDescriptor output_;
};

}  // namespace actions
