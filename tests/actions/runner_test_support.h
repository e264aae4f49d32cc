// Shared by the process runner's tests: the test child's path and a runner core that records
// what its hooks receive.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

#include "actions/pim_app_runner.h"

namespace runner_test {

inline const std::string kChild = QVN_RUNNER_TEST_CHILD;
inline const std::string kSampleTool = QVN_SAMPLE_TOOL;

// True when the process is gone and reaped: no zombie is left behind.
inline bool IsReaped(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) < 0 && errno == ECHILD;
}

class RecordingRunner : public actions::PimAppRunner {
 public:
  std::vector<std::string> lines;
  int begins = 0;
  int exits = 0;
  int ticks = 0;
  int errors = 0;

  // Starts the test child with these arguments, runs it to its end and stops it.
  bool RunChild(const std::string& arguments) {
    SetProgram(kChild);
    if (!Start(arguments)) return false;
    RunLoop();
    Stop(true, -1);
    return true;
  }

 protected:
  void OutputLineHook(const std::string& line) override { lines.push_back(line); }
  void ProcessBeginsHook() override { ++begins; }
  void ProcessExitsHook() override { ++exits; }
  void TickHook() override { ++ticks; }
  void ErrorHook() override { ++errors; }
};

}  // namespace runner_test
