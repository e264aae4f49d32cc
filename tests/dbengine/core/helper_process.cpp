#include "helper_process.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

extern char** environ;

namespace testing_support {

HelperProcess::HelperProcess() {
  // A socket pair is a two-way pipe whose writes can refuse SIGPIPE when the helper is gone.
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    throw std::runtime_error("socketpair failed");
  }
  os::FileDescriptor ours(ends[0]);
  os::FileDescriptor theirs(ends[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, theirs.Get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, theirs.Get(), STDOUT_FILENO);
  std::string program = QVN_LOCK_HELPER_PATH;
  char* argv[] = {program.data(), nullptr};
  const int error = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + program);
  }
  channel_ = std::move(ours);
}

HelperProcess::~HelperProcess() { Quit(); }

std::string HelperProcess::Ask(const std::string& command) {
  const std::string line = command + "\n";
  std::size_t sent = 0;
  while (sent < line.size()) {
    const ssize_t put =
        ::send(channel_.Get(), line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return {};
    sent += static_cast<std::size_t>(put);
  }
  for (;;) {
    const auto end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string answer = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return answer;
    }
    char buffer[256];
    const ssize_t got = ::recv(channel_.Get(), buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {};
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

void HelperProcess::Quit() {
  if (pid_ < 0) return;
  ::shutdown(channel_.Get(), SHUT_WR);  // end of input ends the helper
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  channel_.Close();
}

}  // namespace testing_support
