/*
 * Finds an Xvfb executable on PATH, launches it as a child process and learns from it which X
 * display it serves. The constructor hands the child the write end of a pipe, then blocks reading
 * the other end until a full line arrives. That line becomes the display name, and the destructor
 * passes the child's pid to EndChild.
 */
#include "xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "support/end_child.h"

extern char** environ;

namespace testing_support {
namespace {

// Xvfb writes the display number to this descriptor once it accepts clients.
constexpr int kDisplayFd = 3;
// Bounds each wait for more bytes, not the start as a whole.
constexpr int kStartTimeoutMs = 20000;

class Pipe {
 public:
  Pipe() {
    if (pipe2(fds_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  }
  ~Pipe() {
    CloseWrite();
    close(fds_[0]);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int read_end() const { return fds_[0]; }
  int write_end() const { return fds_[1]; }
  void CloseWrite() {
    if (fds_[1] >= 0) close(fds_[1]);
    // The -1 makes a second call do nothing, so the destructor cannot close a descriptor number
    // that has been reused since.
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace

std::optional<std::string> XvfbServer::FindProgram() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  // Empty entries are skipped: "/opt/bin::/usr/bin" tries /opt/bin/Xvfb, then /usr/bin/Xvfb.
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/Xvfb";
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

XvfbServer::XvfbServer(const std::string& program) {
  Pipe report;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate does not inherit close-on-exec, so descriptor 3 stays open in Xvfb while the
  // original pipe ends close.
  posix_spawn_file_actions_adddup2(&actions, report.write_end(), kDisplayFd);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string fd_text = std::to_string(kDisplayFd);
  // -noreset: the server would start over each time its last client leaves.
  std::string arguments[] = {program, "-displayfd", fd_text, "-screen",  "0", "1280x1024x24",
                             "-nolisten", "tcp", "-noreset"};
  // The extra slot stays null and ends the list; the other entries point into arguments, which
  // must outlive the spawn.
  char* argv[std::size(arguments) + 1] = {};
  for (std::size_t i = 0; i < std::size(arguments); ++i) argv[i] = arguments[i].data();
  const int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("Xvfb could not be started");
  // With the parent's copy open, read would never see end of file if Xvfb exited without
  // reporting.
  report.CloseWrite();

  std::string number;
  pollfd wait{report.read_end(), POLLIN, 0};
  // The number may come in pieces, so only the newline completes it: "1" then "2\n" gives ":12".
  while (number.find('\n') == std::string::npos && poll(&wait, 1, kStartTimeoutMs) > 0) {
    char buffer[32];
    const ssize_t got = read(report.read_end(), buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<std::size_t>(got));
  }
  if (number.find('\n') == std::string::npos) {
    throw std::runtime_error("Xvfb did not report its display");
  }
  display_name_ = ':' + number.substr(0, number.find('\n'));
}

XvfbServer::~XvfbServer() {
  EndChild(pid_);
}

}  // namespace testing_support
