/*
 * Checks the sample tool that other tests use as a custom tool: its exact bytes, and that it ends
 * without reading its input. RawOutputOf reads the pipe directly, because the line runner removes
 * the CR LF that the first test is about.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include <string>
#include <vector>

#include "actions/child_process.h"
#include "runner_test_support.h"

namespace {

class RawOutputRunner : public actions::PimAppRunner {
 public:
  std::vector<std::string> lines;

 protected:
  void OutputLineHook(const std::string& line) override { lines.push_back(line); }
};

// Reads the tool's standard output byte for byte through a plain pipe.
std::string RawOutputOf(const std::string& program, int& exit_code) {
  actions::SpawnRequest request;
  request.argv = {program, "ignored", "arguments"};
  actions::ChildProcess child(request);
  child.TakeInput();  // standard input closed at once
  std::string output;
  char buffer[256];
  while (true) {
    const ssize_t got = read(child.OutputFd(), buffer, sizeof buffer);
    if (got > 0) {
      output.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EAGAIN) {
      // End of output or a real error stops the reading; EAGAIN only means that nothing has
      // arrived yet.
      break;
    } else {
      // Used as a short pause of at most 10 ms, so the loop does not spin while the tool is
      // silent.
      child.WaitForExit(10);
    }
  }
  // The output can close before the process has ended, and the exit code is known only afterwards.
  child.WaitForExit(5000);
  exit_code = static_cast<int>(child.ExitCode());
  return output;
}

TEST(SampleToolTest, WritesExactlyItsTwoLinesWithCrLfAndExitsWithZero) {
  int exit_code = -1;
  EXPECT_EQ(RawOutputOf(runner_test::kSampleTool, exit_code),
            "1. HELLO THERE\r\n2. BYT\r\n");
  EXPECT_EQ(exit_code, 0);
}

TEST(SampleToolTest, EndsWithoutReadingAFullStandardInput) {
  RawOutputRunner runner;
  runner.SetProgram(runner_test::kSampleTool);
  ASSERT_TRUE(runner.Start());
  runner.QueueInput(std::string(1 << 20, 'i'));  // far more than a pipe holds
  runner.RunLoop();
  runner.Stop(true, -1);
  EXPECT_EQ(runner.lines, (std::vector<std::string>{"1. HELLO THERE", "2. BYT"}));
  EXPECT_EQ(runner.ExitCode(), 0u);
}

}  // namespace
