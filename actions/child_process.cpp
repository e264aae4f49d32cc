#include "actions/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

extern char** environ;

namespace actions {
namespace {

constexpr int kSignalExitBase = 128;
constexpr auto kExitPollStep = std::chrono::milliseconds(5);

[[noreturn]] void ThrowSystemError(int code, const char* what) {
  throw std::system_error(code, std::system_category(), what);
}

struct Pipe {
  os::FileDescriptor read_end;
  os::FileDescriptor write_end;
};

Pipe MakePipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) ThrowSystemError(errno, "pipe");
  return Pipe{os::FileDescriptor(ends[0]), os::FileDescriptor(ends[1])};
}

// Only the runner's end is non-blocking: the flag belongs to the open file, which the child's
// end does not share.
void MakeNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) ThrowSystemError(errno, "fcntl");
}

class SpawnFileActions {
 public:
  SpawnFileActions() {
    if (int error = posix_spawn_file_actions_init(&actions_); error != 0) {
      ThrowSystemError(error, "posix_spawn_file_actions_init");
    }
  }
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;

  void Check(int error, const char* what) {
    if (error != 0) ThrowSystemError(error, what);
  }
  posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  SpawnAttributes() {
    if (int error = posix_spawnattr_init(&attributes_); error != 0) {
      ThrowSystemError(error, "posix_spawnattr_init");
    }
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  posix_spawnattr_t* Get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

std::vector<char*> PointersOf(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::uint32_t ExitCodeOf(int status) {
  if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return static_cast<std::uint32_t>(kSignalExitBase + WTERMSIG(status));
  return 0;
}

}  // namespace

ChildProcess::ChildProcess(const SpawnRequest& request) {
  if (request.argv.empty() || request.argv.front().empty()) ThrowSystemError(ENOENT, "spawn");

  SpawnFileActions file_actions;
  Pipe input_pipe;
  Pipe output_pipe;
  if (request.redirect_stdio) {
    input_pipe = MakePipe();
    output_pipe = MakePipe();
    file_actions.Check(posix_spawn_file_actions_adddup2(file_actions.Get(),
                                                        input_pipe.read_end.Get(), STDIN_FILENO),
                       "adddup2");
    file_actions.Check(posix_spawn_file_actions_adddup2(
                           file_actions.Get(), output_pipe.write_end.Get(), STDOUT_FILENO),
                       "adddup2");
    file_actions.Check(posix_spawn_file_actions_adddup2(
                           file_actions.Get(), output_pipe.write_end.Get(), STDERR_FILENO),
                       "adddup2");
  }
  // Descriptors of the program that were opened without close-on-exec stay out of the child.
  file_actions.Check(posix_spawn_file_actions_addclosefrom_np(file_actions.Get(), STDERR_FILENO + 1),
                     "addclosefrom");
  if (!request.working_folder.empty()) {
    file_actions.Check(
        posix_spawn_file_actions_addchdir_np(file_actions.Get(), request.working_folder.c_str()),
        "addchdir");
  }

  // The child starts with no blocked signals and SIGPIPE at its default, whatever the runner's
  // threads have blocked or ignored.
  SpawnAttributes attributes;
  sigset_t no_signals;
  sigemptyset(&no_signals);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  posix_spawnattr_setsigmask(attributes.Get(), &no_signals);
  posix_spawnattr_setsigdefault(attributes.Get(), &default_signals);
  // A process group of its own, led by the child: a stop reaches the programs it started too.
  posix_spawnattr_setpgroup(attributes.Get(), 0);
  posix_spawnattr_setflags(attributes.Get(),
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::vector<std::string> argv = request.argv;
  std::vector<char*> argv_pointers = PointersOf(argv);
  std::vector<std::string> environment;
  std::vector<char*> environment_pointers;
  char** envp = environ;
  if (request.environment) {
    environment = *request.environment;
    environment_pointers = PointersOf(environment);
    envp = environment_pointers.data();
  }

  const auto spawn = [&] {
    return request.search_path
               ? posix_spawnp(&pid_, argv_pointers[0], file_actions.Get(), attributes.Get(),
                              argv_pointers.data(), envp)
               : posix_spawn(&pid_, argv_pointers[0], file_actions.Get(), attributes.Get(),
                             argv_pointers.data(), envp);
  };
  int error = 0;
  if (request.nice_value) {
    // The nice value belongs to a thread and a child takes its creator's: a thread of its own
    // takes the value and starts the child, so the child runs at it from its first instruction
    // and the caller's threads keep theirs (lowering it again would need a right).
    std::thread spawner([&] {
      setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), *request.nice_value);
      error = spawn();
    });
    spawner.join();
  } else {
    error = spawn();
  }
  if (error != 0) {
    pid_ = -1;
    ThrowSystemError(error, "posix_spawn");
  }
  if (request.redirect_stdio) {
    input_ = std::move(input_pipe.write_end);
    output_ = std::move(output_pipe.read_end);
    try {
      MakeNonBlocking(input_.Get());
      MakeNonBlocking(output_.Get());
    } catch (...) {
      KillAndReap();
      throw;
    }
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !ended_) KillAndReap();
}

bool ChildProcess::TryReap() {
  if (ended_ || pid_ <= 0) return ended_;
  int status = 0;
  pid_t reaped;
  do {
    reaped = waitpid(pid_, &status, WNOHANG);
  } while (reaped < 0 && errno == EINTR);
  if (reaped == pid_) {
    ended_ = true;
    exit_code_ = ExitCodeOf(status);
  } else if (reaped < 0) {
    // Someone else reaped it (SIGCHLD ignored): it is gone, its status unknown.
    ended_ = true;
    exit_code_ = 0;
  }
  return ended_;
}

bool ChildProcess::WaitForExit(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!TryReap()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kExitPollStep);
  }
  return true;
}

// The group is signalled only while its leader is not reaped: until then its id cannot pass to
// another process.
void ChildProcess::Signal(int signal_number) {
  if (pid_ > 0 && !ended_) kill(-pid_, signal_number);
}

void ChildProcess::KillAndReap() {
  if (pid_ <= 0 || ended_) return;
  kill(-pid_, SIGKILL);
  int status = 0;
  pid_t reaped;
  do {
    reaped = waitpid(pid_, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  ended_ = true;
  exit_code_ = reaped == pid_ ? ExitCodeOf(status) : 0;
}

void ChildProcess::Abandon() {
  if (pid_ <= 0 || ended_ || TryReap()) return;
  const pid_t pid = pid_;
  try {
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the child still lives on, and stays a zombie once it ends.
  }
  ended_ = true;  // no longer ours to wait for or to kill
}

}  // namespace actions
