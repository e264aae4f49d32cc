// Ends a helper program a test started (a display server, a window manager) and reaps it. A
// SIGTERM that lands while the program is still setting up can be lost (Xvfb forgets one that
// comes between reporting its display and serving it), so it is sent again until the program
// ends, and one still running after the grace period is killed.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace testing_support {

inline void EndChild(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(10)) {
  if (pid <= 0) return;
  constexpr auto kResendEvery = std::chrono::milliseconds(250);
  constexpr auto kPoll = std::chrono::milliseconds(5);
  const auto give_up = std::chrono::steady_clock::now() + grace;
  auto next_signal = std::chrono::steady_clock::now();
  for (;;) {
    const pid_t ended = waitpid(pid, nullptr, WNOHANG);
    if (ended == pid || (ended < 0 && errno != EINTR)) return;
    const auto now = std::chrono::steady_clock::now();
    if (now >= give_up) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return;
    }
    if (now >= next_signal) {
      kill(pid, SIGTERM);
      next_signal = now + kResendEvery;
    }
    std::this_thread::sleep_for(kPoll);
  }
}

}  // namespace testing_support
