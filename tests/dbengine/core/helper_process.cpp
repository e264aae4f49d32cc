/*
 * Spawns the helper with its standard input and output on one end of a socket pair and its
 * standard error in a memory file. Send and Receive exchange lines over the other end, with
 * pending_ holding bytes received beyond the current line. pid_ tells whether there is still a
 * process to wait for: Kill and Quit both reap it and set pid_ to -1, so later calls return at
 * once.
 */
#include "helper_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

extern char** environ;

namespace testing_support {
namespace {

// The helper writes through a duplicate that shares this file's offset, which therefore stands at
// the end; pread with its own offset reads from the start regardless.
std::string ReadAll(const os::FileDescriptor& file) {
  std::string text;
  char buffer[4096];
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(file.Get(), buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
    offset += got;
  }
}

// Undefined-behaviour reports ("runtime error:") can leave the exit status at 0, so the text has
// to be searched too.
bool HasSanitizerReport(const std::string& errors) {
  return errors.find("Sanitizer") != std::string::npos ||
         errors.find("runtime error:") != std::string::npos;
}

std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace

HelperProcess::HelperProcess() {
  // A memory file, not a pipe, so that a helper writing much never waits for a reader.
  os::FileDescriptor errors(::memfd_create("helper-stderr", MFD_CLOEXEC));
  if (!errors.IsOpen()) throw std::runtime_error("memfd_create failed");
  // A socket pair is a two-way pipe whose writes can refuse SIGPIPE when the helper is gone.
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    throw std::runtime_error("socketpair failed");
  }
  os::FileDescriptor ours(ends[0]);
  // Closed here when the constructor ends; if this process kept it open, Receive would never see
  // the end of the stream.
  os::FileDescriptor theirs(ends[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicates lose the close-on-exec flag that the originals carry, so these three survive
  // into the helper and the originals do not.
  posix_spawn_file_actions_adddup2(&actions, theirs.Get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, theirs.Get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors.Get(), STDERR_FILENO);
  std::string program = QVN_LOCK_HELPER_PATH;
  char* argv[] = {program.data(), nullptr};
  const int error = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error instead of setting errno, and pid_ is unspecified after a
  // failure.
  if (error != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + program);
  }
  channel_ = std::move(ours);
  errors_ = std::move(errors);
}

HelperProcess::~HelperProcess() { Quit(); }

std::string HelperProcess::Ask(const std::string& command) {
  Send(command);
  return Receive();
}

void HelperProcess::Send(const std::string& command) {
  const std::string line = command + "\n";
  std::size_t sent = 0;
  while (sent < line.size()) {
    const ssize_t put =
        ::send(channel_.Get(), line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // gone: Receive answers with an empty line
    sent += static_cast<std::size_t>(put);
  }
}

// Blocks until a full line is there. One read may bring "ok\n1": "ok" is returned and "1" waits
// for the next call.
std::string HelperProcess::Receive() {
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

void HelperProcess::EndInput() {
  if (pid_ >= 0) ::shutdown(channel_.Get(), SHUT_WR);  // end of input ends the helper
}

// Leaves channel_ open for answers already sent and drops standard error unread, so a killed
// helper adds no test failure.
void HelperProcess::Kill() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  errors_.Close();
}

void HelperProcess::Quit() {
  if (pid_ < 0) return;
  // Must precede the wait: a helper still waiting for input would never exit.
  EndInput();
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  channel_.Close();
  const std::string errors = ReadAll(errors_);
  errors_.Close();
  const bool exited_cleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!exited_cleanly || HasSanitizerReport(errors)) {
    ADD_FAILURE() << "the lock helper ended with " << DescribeStatus(status)
                  << "; its standard error:\n"
                  << errors;
  }
}

}  // namespace testing_support
