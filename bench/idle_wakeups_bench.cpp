// How often the program left alone wakes: the real program on an Xvfb of its own, with a window
// manager (as on a desktop) and without one (the front window is then the input focus, followed
// through focus events). Once the start-up has settled, the
// main thread's context switches over ten idle seconds are counted; the goal is at most one a
// second. A count, not a time: the figure is the same on a slow or a busy machine.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/window_manager.h"
#include "platform/x11/xvfb_server.h"
#include "support/temp_dir.h"
#include "support/thread_switches.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::MainThreadSwitches;

constexpr double kGoalWakeupsPerSecond = 1.0;
constexpr auto kIdleSpan = std::chrono::seconds(10);
// Settled: a two-second span with at most this many switches, looked for up to a minute after
// a first wait that covers the start-up.
constexpr auto kFirstWait = std::chrono::seconds(5);
constexpr auto kSettleSpan = std::chrono::seconds(2);
constexpr std::uint64_t kSettledSwitches = 4;
constexpr auto kSettleGiveUp = std::chrono::seconds(60);

// The program's copy in a portable folder of its own, running on the display until destroyed.
class IdleProgram {
 public:
  explicit IdleProgram(const std::string& display_name) {
    const fs::path folder = root_.path() / "app";
    const fs::path runtime = root_.path() / "runtime";
    fs::create_directories(folder);
    fs::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    fs::copy_file(QVN_PROGRAM_PATH, folder / "quillvane");
    std::ofstream(folder / "ConfigDir.ini") << "PORTABLE\r\n";
    std::vector<std::string> env = {"DISPLAY=" + display_name, "XDG_RUNTIME_DIR=" + runtime.string(),
                                    "HOME=" + root_.str(), "QT_QPA_PLATFORM=xcb",
                                    "XDG_CONFIG_HOME=" + (root_.path() / "config").string()};
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      const std::string name = text.substr(0, text.find('=') + 1);
      if (name != "DISPLAY=" && name != "XDG_RUNTIME_DIR=" && name != "HOME=" &&
          name != "QT_QPA_PLATFORM=" && name != "XDG_CONFIG_HOME=") {
        env.push_back(text);
      }
    }
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string path = (folder / "quillvane").string();
    std::vector<char*> argv = {const_cast<char*>(path.c_str()), nullptr};
    if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
      throw std::runtime_error("cannot start " + path);
    }
  }
  ~IdleProgram() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  IdleProgram(const IdleProgram&) = delete;
  IdleProgram& operator=(const IdleProgram&) = delete;

  // The main thread's switches over the span.
  std::uint64_t SwitchesOver(std::chrono::seconds span) const {
    const std::optional<std::uint64_t> before = MainThreadSwitches(pid_);
    std::this_thread::sleep_for(span);
    const std::optional<std::uint64_t> after = MainThreadSwitches(pid_);
    if (!before || !after) throw std::runtime_error("the program ended");
    return *after - *before;
  }

 private:
  testing_support::TempDir root_;
  pid_t pid_ = -1;
};

void BM_IdleProgramWakeups(benchmark::State& state) {
  const bool with_manager = state.range(0) != 0;
  const auto xvfb = testing_support::XvfbServer::FindProgram();
  const auto manager_program = testing_support::WindowManager::FindProgram();
  if (!xvfb || (with_manager && !manager_program)) {
    state.SkipWithError("Xvfb or the window manager is not installed");
    return;
  }
  double wakeups_per_second = 0;
  double settle_s = 0;
  for (auto _ : state) {
    testing_support::XvfbServer server(*xvfb);
    std::unique_ptr<testing_support::WindowManager> manager;
    if (with_manager) {
      manager = std::make_unique<testing_support::WindowManager>(*manager_program,
                                                                 server.display_name());
    }
    IdleProgram program(server.display_name());
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kFirstWait);
    while (program.SwitchesOver(kSettleSpan) > kSettledSwitches &&
           std::chrono::steady_clock::now() - started < kSettleGiveUp) {
    }
    settle_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    wakeups_per_second =
        static_cast<double>(program.SwitchesOver(kIdleSpan)) / static_cast<double>(kIdleSpan.count());
  }
  state.counters["wakeups_per_s"] = wakeups_per_second;
  state.counters["goal_per_s"] = kGoalWakeupsPerSecond;
  state.counters["settled_after_s"] = settle_s;
}
BENCHMARK(BM_IdleProgramWakeups)
    ->ArgName("window_manager")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
