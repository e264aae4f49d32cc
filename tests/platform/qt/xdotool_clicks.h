// Mouse clicks on a test's X display through xdotool, which DISPLAY names: the pointer moves to
// the screen point and the button is pressed and released, count times, the given time apart.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPoint>

#include <chrono>
#include <string>
#include <vector>

namespace testing_support {

// The exit status of xdotool; -1 when it could not run.
inline int ClickAt(const QPoint& at, int button, int count = 1,
                   std::chrono::milliseconds apart = std::chrono::milliseconds(0)) {
  std::vector<std::string> words = {"xdotool", "mousemove", std::to_string(at.x()),
                                    std::to_string(at.y()), "click", "--repeat",
                                    std::to_string(count), "--delay",
                                    std::to_string(apart.count()), std::to_string(button)};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
