/*
 * Starts openbox as a child process and holds the constructor until a probe window really gets a
 * frame, so tests can map windows at once. Readiness comes in two steps under one deadline: the
 * manager announces itself on the root window, then frames the probe. The free functions ask the
 * server about a window or the root, each over a short-lived connection of its own, so they share
 * no state with WindowManager. The framing test is common to the probe and to
 * FramedByWindowManager.
 */
#include "window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_free.h"
#include "support/end_child.h"

extern char** environ;

namespace testing_support {
namespace {

constexpr auto kWindowManagerStartLimit = std::chrono::seconds(20);

// The window manager names its check window on the root once it manages the screen.
bool ManagerAnnounced(const x11::Connection& connection) {
  return connection
      .ReadLongs(connection.root(), connection.Intern("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW)
      .has_value();
}

// A framing manager moves the window into a frame, so its parent is no longer the root. IsViewable
// holds only when the window and all its ancestors are mapped, which covers the frame too. A
// failed query counts as not framed.
bool Framed(Display* display, Window window) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return false;
  // The list of children is not used, but Xlib allocated it and the caller must free it.
  if (children != nullptr) XFree(children);
  XWindowAttributes attributes{};
  return parent != root && XGetWindowAttributes(display, window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

// A small window of the connection's own, destroyed with it.
class ProbeWindow {
 public:
  // window_ is created from display_, so display_ must stay declared first.
  explicit ProbeWindow(const x11::Connection& connection)
      : display_(connection.display()),
        window_(XCreateSimpleWindow(display_, connection.root(), 0, 0, 1, 1, 0, 0, 0)) {}
  ~ProbeWindow() {
    XDestroyWindow(display_, window_);
    // Waits until the server has handled the destruction, so the probe is gone before the caller
    // goes on.
    XSync(display_, False);
  }
  ProbeWindow(const ProbeWindow&) = delete;
  ProbeWindow& operator=(const ProbeWindow&) = delete;

  Window window() const { return window_; }

 private:
  Display* display_;
  Window window_;
};

// The manager announces itself before it has finished starting, and drops the map requests of
// that time: a window mapped then is never shown. It is ready once a probe window, mapped anew
// until then, gets its frame.
bool FramesNewWindows(const x11::Connection& connection,
                      std::chrono::steady_clock::time_point give_up) {
  const ProbeWindow probe(connection);
  // Each round maps the probe and looks 10 times, 20 ms apart, so a dropped request is repeated
  // after about 200 ms. A dropped request leaves the probe unmapped, which is why mapping it again
  // asks the manager anew.
  while (std::chrono::steady_clock::now() < give_up) {
    XMapWindow(connection.display(), probe.window());
    XSync(connection.display(), False);
    for (int look = 0; look < 10; ++look) {
      if (Framed(connection.display(), probe.window())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  return false;
}

}  // namespace

// Takes the first executable openbox in PATH order, skipping empty entries; an unset PATH falls
// back to two system folders.
std::optional<std::string> WindowManager::FindProgram() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/openbox";
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

WindowManager::WindowManager(const std::string& program, const std::string& display_name) {
  // Used for both readiness checks below and closed when the constructor ends; the manager opens
  // its own.
  const x11::Connection connection(display_name);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string arguments[] = {program, "--sm-disable"};
  // One slot more than there are arguments: the zeroed last one is the null pointer that ends
  // argv.
  char* argv[std::size(arguments) + 1] = {};
  for (std::size_t i = 0; i < std::size(arguments); ++i) argv[i] = arguments[i].data();
  // The child's environment names this display, whatever the test's DISPLAY is.
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // Only entries that begin with "DISPLAY=" are left out; WAYLAND_DISPLAY stays. Two DISPLAY
    // entries would leave it open which one the child reads.
    if (std::string(*entry).rfind("DISPLAY=", 0) != 0) variables.emplace_back(*entry);
  }
  variables.push_back("DISPLAY=" + display_name);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  const int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    pid_ = -1;
    throw std::runtime_error("the window manager could not be started");
  }
  // One limit for both steps: if the announcement takes 15 s, the framing has 5 s left.
  const auto give_up = std::chrono::steady_clock::now() + kWindowManagerStartLimit;
  while (!ManagerAnnounced(connection)) {
    // A manager that exits during its start ends the wait at once instead of after the full 20 s.
    if (std::chrono::steady_clock::now() > give_up || waitpid(pid_, nullptr, WNOHANG) == pid_) {
      EndChild(pid_);
      pid_ = -1;
      throw std::runtime_error("the window manager did not take the screen");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!FramesNewWindows(connection, give_up)) {
    // A throw from the constructor skips the destructor, so the running manager is ended here.
    EndChild(pid_);
    pid_ = -1;
    throw std::runtime_error("the window manager does not frame new windows");
  }
}

WindowManager::~WindowManager() {
  EndChild(pid_);
}

bool FramedByWindowManager(const std::string& display_name, unsigned long window) {
  const x11::Connection connection(display_name);
  // A window that is gone is not framed.
  x11::ErrorTrap trap(connection.display());
  // The order matters: the trap is asked after the queries, so that an error they raised turns the
  // answer to false.
  return Framed(connection.display(), static_cast<Window>(window)) && !trap.Failed();
}

std::vector<std::string> NetWmStateNames(const std::string& display_name, unsigned long window) {
  const x11::Connection connection(display_name);
  const auto atoms =
      connection.ReadLongs(window, connection.Intern("_NET_WM_STATE"), XA_ATOM);
  std::vector<std::string> names;
  // A window without the property gives an empty list, the same as one with no states set.
  if (!atoms) return names;
  for (const std::uint64_t atom : *atoms) {
    // Xlib allocates the name and the deleter frees it; an atom the server does not know gives
    // null and is skipped.
    const std::unique_ptr<char, x11::XFreeDeleter> name(
        XGetAtomName(connection.display(), static_cast<Atom>(atom)));
    if (name) names.emplace_back(name.get());
  }
  return names;
}

void MinimizeThroughWindowManager(const std::string& display_name, unsigned long window) {
  const x11::Connection connection(display_name);
  XIconifyWindow(connection.display(), window, DefaultScreen(connection.display()));
  // Makes sure the server has the request before the connection closes. It does not wait for the
  // manager to act on it, so a caller has to look at the window's state until it changes.
  XSync(connection.display(), False);
}

std::optional<long> ManagedWindowState(const std::string& display_name, unsigned long window) {
  const x11::Connection connection(display_name);
  const Atom wm_state = connection.Intern("WM_STATE");
  // The property WM_STATE has the atom WM_STATE as its type as well, hence the same atom twice.
  // The state is its first value.
  const auto state = connection.ReadLongs(window, wm_state, wm_state);
  if (!state || state->empty()) return std::nullopt;
  return static_cast<long>(state->front());
}

unsigned long ActiveWindow(const std::string& display_name) {
  const x11::Connection connection(display_name);
  const auto active =
      connection.ReadLongs(connection.root(), connection.Intern("_NET_ACTIVE_WINDOW"), XA_WINDOW);
  // A missing property, an empty one and a stored None all come out as 0.
  return active && !active->empty() ? static_cast<unsigned long>(active->front()) : 0;
}

}  // namespace testing_support
