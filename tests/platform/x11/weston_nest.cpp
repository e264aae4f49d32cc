/*
 * Runs Weston and the wl-copy clients as child processes inside a temporary runtime folder. The
 * constructor starts the compositor, then rereads its log until the XWayland display number
 * appears, the process ends or time runs out; the other operations rely on that having succeeded.
 * Every child goes through Spawn, which builds its environment and sends its output to one file,
 * and LogTail joins that file to the log for error texts. The process ids kept in pid_ and copies_
 * are what the destructor ends.
 */
#include "weston_nest.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "mainwindow/wait_until.h"
#include "support/end_child.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace testing_support {
namespace {

constexpr int kNestStartTimeoutMs = 20000;
constexpr char kSocketName[] = "quillvane-wayland";
// Weston's log line once XWayland's display is open for clients (XWayland itself starts with
// the first one).
constexpr char kListeningText[] = "xserver listening on display :";

// The first match in PATH order wins. Empty entries, which a shell reads as the current folder,
// are skipped, and an unset PATH falls back to two system folders.
std::optional<std::string> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + name;
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// The names carry their "=", so "DISPLAY=" matches "DISPLAY=:5" but neither "DISPLAY_X=1" nor
// "WAYLAND_DISPLAY=x": the match must start at the first character.
bool HasNameOf(const std::string& entry, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (entry.rfind(name, 0) == 0) return true;
  }
  return false;
}

// The test's environment with the entries ("NAME=value") in place of its own: a session the
// test itself runs in must not leak into the nest.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& entries) {
  std::vector<std::string> environment = entries;
  // These two are dropped even when no entry replaces them. A WAYLAND_DISPLAY among the entries
  // still arrives, since the entries are copied in unfiltered.
  std::vector<std::string> replaced = {"WAYLAND_DISPLAY=", "WAYLAND_SOCKET="};
  for (const std::string& entry : entries) {
    // "DISPLAY=:5" yields "DISPLAY=".
    replaced.push_back(entry.substr(0, entry.find('=') + 1));
  }
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!HasNameOf(*entry, replaced)) environment.emplace_back(*entry);
  }
  return environment;
}

// Does not block. A returned status means the child has been reaped, so its id must not be used
// again; -1 stands for an end by a signal.
std::optional<int> ExitStatusIfEnded(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) != pid) return std::nullopt;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::optional<std::string> WestonNest::MissingProgram() {
  for (const char* program : {"weston", "Xwayland", "wl-copy"}) {
    if (!FindOnPath(program)) return program;
  }
  return std::nullopt;
}

// Both paths are built from runtime_, which must therefore stay declared before them in the class.
WestonNest::WestonNest(const std::string& host_display)
    : log_path_(runtime_ / "weston.log"), wayland_socket_(runtime_ / kSocketName) {
  const auto weston = FindOnPath("weston");
  if (!weston) throw std::runtime_error("weston is not installed");
  // The pixman renderer needs no GPU; --no-config keeps a user's weston.ini out; without
  // --idle-time=0 the shell would lock the screen of a long test.
  pid_ = Spawn({*weston, "--backend=x11-backend.so", "--use-pixman", "--xwayland",
                std::string("--socket=") + kSocketName, "--width=1280", "--height=1024",
                "--idle-time=0", "--no-config", "--log=" + log_path_},
               {"DISPLAY=" + host_display});
  std::string listening;
  std::optional<int> ended;
  WaitUntil(
      [&] {
        // Opened anew and read from the top at each look; until Weston has created the file there
        // are simply no lines.
        std::ifstream log(log_path_);
        for (std::string line; std::getline(log, line);) {
          const std::size_t at = line.find(kListeningText);
          // sizeof counts the closing zero, hence the - 1: a line ending in "display :1" leaves
          // "1".
          if (at != std::string::npos) listening = line.substr(at + sizeof kListeningText - 1);
        }
        if (!listening.empty()) return true;
        ended = ExitStatusIfEnded(pid_);
        return ended.has_value();
      },
      kNestStartTimeoutMs);
  if (listening.empty()) {
    // The child was already reaped by ExitStatusIfEnded, so its id may belong to another process
    // by now and is not passed on.
    if (ended) pid_ = -1;
    // The destructor does not run after a throw from here, so a Weston that is still running is
    // ended first.
    EndChild(pid_);
    throw std::runtime_error(std::string("Weston ") +
                             (ended ? "ended at its start" : "named no XWayland display") +
                             "; its log ends:\n" + LogTail());
  }
  xwayland_display_ = ':' + listening;
}

WestonNest::~WestonNest() {
  for (const pid_t copy : copies_) EndChild(copy);
  EndChild(pid_);
}

// The text is a command argument, so it ends at its first zero byte; the "--" keeps a text with a
// leading dash from being read as an option. A replaced copy's id stays in copies_ until the
// destructor.
void WestonNest::CopyText(const std::string& text) {
  const auto wl_copy = FindOnPath("wl-copy");
  if (!wl_copy) throw std::runtime_error("wl-copy is not installed");
  // --foreground: the copy serves from the process started here, so the nest can end it.
  copies_.push_back(Spawn({*wl_copy, "--foreground", "--type", "text/plain;charset=utf-8", "--",
                           text},
                          {"WAYLAND_DISPLAY=" + wayland_socket_}));
}

pid_t WestonNest::Spawn(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment) {
  std::vector<std::string> entries = environment;
  // Added to the entries so that it also displaces the test's own XDG_RUNTIME_DIR.
  entries.push_back("XDG_RUNTIME_DIR=" + runtime_.str());
  std::vector<std::string> full_environment = EnvironmentWith(entries);
  // argv and envp need writable char pointers, so they point into local copies. Each list is
  // complete before its pointers are taken, as growing it later could move the strings.
  std::vector<std::string> words = arguments;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : full_environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  // XWayland and Weston's clients write to standard error: keep it beside the log.
  const std::string errors = runtime_ / "output.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Several children share this file; O_APPEND makes each write land at its end instead of over
  // another's text.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, errors.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0600);
  // The actions run in the order added, so standard error follows standard output into the file
  // only after that has been opened.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number, and pid is meaningful only when that is 0.
  if (error != 0) throw std::runtime_error(arguments.front() + " could not be started");
  return pid;
}

// The children's output comes after the log, so it is kept first when the text is cut: 5000 bytes
// of log and 300 of output give the log's last 1700 and all 300.
std::string WestonNest::LogTail() const {
  std::ifstream log(log_path_);
  std::string text(std::istreambuf_iterator<char>(log), {});
  std::ifstream output(runtime_ / "output.txt");
  text += std::string(std::istreambuf_iterator<char>(output), {});
  constexpr std::size_t kTailBytes = 2000;
  return text.size() > kTailBytes ? text.substr(text.size() - kTailBytes) : text;
}

}  // namespace testing_support
