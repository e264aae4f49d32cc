/*
 * Drives PimAppRunner with real child processes, through a RecordingRunner that stores lines and
 * counts hook calls. The usual order is to set the program, Start, queue input, close it, let
 * RunLoop move the data, and then call Stop, which delivers a last unfinished line and settles the
 * exit code. Errors do not throw: they gather in the runner until TakeErrors returns and clears
 * them. Tests that end a child early also check by its pid that no zombie is left.
 */
#include "actions/pim_app_runner.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include <string>
#include <vector>

#include "runner_test_support.h"
#include "platform/os/code_page.h"
#include "platform/os/environment.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace {

using runner_test::IsReaped;
using runner_test::kChild;
using runner_test::RecordingRunner;

TEST(PimAppRunnerTest, CatEchoesAMegabyteIntactLineByLineAndInOrder) {
  std::vector<std::string> sent;
  std::size_t total = 0;
  // The filler runs from 0 to 96 letters and its letter changes with each line, so a lost, doubled
  // or swapped line shows up in the comparison.
  for (int i = 0; total < 1024 * 1024; ++i) {
    std::string line = "line " + std::to_string(i) + " " + std::string(i % 97, 'a' + i % 26);
    // The size must be read before the move below empties the line; the extra 1 counts the line
    // break.
    total += line.size() + 1;
    sent.push_back(std::move(line));
  }
  RecordingRunner runner;
  runner.SetProgram("cat");
  ASSERT_TRUE(runner.Start());
  // A megabyte is more than a pipe holds. The runner has to keep the rest and read while it
  // writes, or cat would block on its full output and stop taking input.
  for (const auto& line : sent) runner.QueueInput(line);
  // cat ends only at the end of its input, so without this the loop would not come to an end.
  runner.CloseInput();
  runner.RunLoop();
  runner.Stop(true, -1);
  EXPECT_EQ(runner.lines, sent);
  EXPECT_EQ(runner.ExitCode(), 0u);
  EXPECT_EQ(runner.begins, 1);
  EXPECT_EQ(runner.exits, 1);
}

TEST(PimAppRunnerTest, CutsOutputIntoLinesAndDeliversTheLastAtTheStop) {
  struct Case {
    const char* name;
    std::string arguments;
    std::vector<std::string> lines;
  };
  // The child prints what its arguments say. With split it writes the pieces apart, so the CR
  // arrives in one read and its LF in the next, and still only one line end is counted.
  const Case cases[] = {
      {"crlf, lf, lf lf, no final break", "print a\r\nb\n\nc", {"a", "b", "", "c"}},
      {"blank lines of a lf-only tool", "print one\n\n\ntwo\n", {"one", "", "", "two"}},
      {"cr cr gives an empty line", "print a\r\r", {"a", ""}},
      {"crlf split across reads", "split x\r \ny\n", {"x", "y"}},
      {"nothing", "print \"\"", {}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    RecordingRunner runner;
    ASSERT_TRUE(runner.RunChild(row.arguments));
    EXPECT_EQ(runner.lines, row.lines);
  }
}

// The child speaks UTF-8 on its pipes; the program's lines are Windows-1252.
TEST(PimAppRunnerTest, OutputAndInputAreConvertedAtThePipe) {
  struct Case {
    const char* name;
    std::string arguments;  // Windows-1252: they reach the child as UTF-8
    std::string input;      // Windows-1252
    std::vector<std::string> lines;
  };
  // In the last row the child shows its input as hex: E9 has become c3a9, and the closing 0a is
  // the line break that QueueInput adds.
  const Case cases[] = {
      {"output", "print \"caf\xE9 \x80 5\"", "", {"caf\xE9 \x80 5"}},
      // The escape carries "Д" to the child; back it comes as the code page's '?'.
      {"output the code page lacks", os::Utf8ToCp1252Lossless("print x\xD0\x94y"), "", {"x?y"}},
      {"input", "hex", "caf\xE9", {"636166c3a90a"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    RecordingRunner runner;
    runner.SetProgram(kChild);
    ASSERT_TRUE(runner.Start(row.arguments));
    if (!row.input.empty()) runner.QueueInput(row.input);
    runner.CloseInput();
    runner.RunLoop();
    runner.Stop(true, -1);
    EXPECT_EQ(runner.lines, row.lines);
  }
}

TEST(PimAppRunnerTest, ALineOfAHundredThousandCharactersArrivesWhole) {
  RecordingRunner runner;
  // This is more than the 64 KiB a Linux pipe holds by default, so the line has to be put together
  // from several reads.
  ASSERT_TRUE(runner.RunChild("repeat 100000"));
  ASSERT_EQ(runner.lines.size(), 1u);
  EXPECT_EQ(runner.lines[0], std::string(100000, 'x'));
}

TEST(PimAppRunnerTest, TheChildHasExactlyItsThreeStandardStreams) {
  RecordingRunner runner;
  // The child lists its open descriptors; a pipe end or file leaked from the parent would add a
  // line.
  ASSERT_TRUE(runner.RunChild("fds"));
  EXPECT_EQ(runner.lines, (std::vector<std::string>{"0", "1", "2"}));
}

TEST(PimAppRunnerTest, AChildIgnoringThePoliteStopIsKilledAfterTheWaitAndReaped) {
  RecordingRunner runner;
  runner.SetProgram(kChild);
  ASSERT_TRUE(runner.Start("ignore-term"));
  // The pid is kept now because ProcessId is 0 after the stop. The loop below waits for the first
  // output, so the child is known to be up before it is told to end.
  const pid_t pid = runner.ProcessId();
  while (runner.lines.empty()) ASSERT_TRUE(runner.Poll());
  runner.Stop(true, 200);
  // A child killed after the wait has run out reports 1, whereas a kill without any wait reports
  // 0, as the next test shows.
  EXPECT_EQ(runner.ExitCode(), 1u);
  EXPECT_FALSE(runner.IsRunning());
  EXPECT_EQ(runner.ProcessId(), 0);
  EXPECT_EQ(runner.exits, 1);
  EXPECT_TRUE(IsReaped(pid));
}

TEST(PimAppRunnerTest, StopWithoutAWaitKillsAtOnceWithExitCodeZero) {
  RecordingRunner runner;
  runner.SetProgram(kChild);
  ASSERT_TRUE(runner.Start("ignore-term"));
  const pid_t pid = runner.ProcessId();
  runner.Stop(true, 0);
  EXPECT_EQ(runner.ExitCode(), 0u);
  EXPECT_TRUE(IsReaped(pid));
}

TEST(PimAppRunnerTest, TheKillRequestEndsTheRunLoop) {
  RecordingRunner runner;
  runner.SetProgram("cat");
  runner.SetKillWaitMs(100);
  ASSERT_TRUE(runner.Start());
  const pid_t pid = runner.ProcessId();
  // The input of cat is still open, so nothing but this request can end the loop.
  runner.RequestKill();
  runner.RunLoop();
  EXPECT_TRUE(runner.IsRunning());  // the loop left; the stop ends the child
  runner.Stop(true, -1);
  // cat does not catch SIGTERM and dies of it; the code is 128 plus the signal number, 143 on
  // Linux.
  EXPECT_EQ(runner.ExitCode(), 128u + SIGTERM);
  EXPECT_TRUE(IsReaped(pid));
}

TEST(PimAppRunnerTest, AProgramThatCannotStartReportsWhyAndFiresNoEvents) {
  testing_support::TempDir dir;
  RecordingRunner runner;
  runner.SetProgram(dir / "missing-tool");
  EXPECT_FALSE(runner.Start());
  EXPECT_EQ(runner.begins, 0);
  // The heading and the system's reason are added as two errors, so the hook fires twice, and
  // TakeErrors joins them with CR LF.
  EXPECT_EQ(runner.errors, 2);
  EXPECT_TRUE(runner.AnyErrors());
  EXPECT_EQ(runner.TakeErrors(), "Unable to create process:\r\nNo such file or directory");
  EXPECT_EQ(runner.TakeErrors(), "");
  EXPECT_FALSE(runner.AnyErrors());
  // Stopping a runner that never started must not report an exit.
  runner.Stop(true, -1);
  EXPECT_EQ(runner.exits, 0);
}

TEST(PimAppRunnerTest, AStartWhileRunningIsRefusedAndLeavesTheChildAlone) {
  RecordingRunner runner;
  runner.SetProgram("cat");
  ASSERT_TRUE(runner.Start());
  const pid_t pid = runner.ProcessId();
  const auto started = runner.StartTime();
  EXPECT_FALSE(runner.Start("other"));
  EXPECT_EQ(runner.TakeErrors(),
            "Unable to spawn new process because prior process is still running.");
  EXPECT_EQ(runner.ProcessId(), pid);
  EXPECT_EQ(runner.StartTime(), started);
  // The refused call must not store its arguments either: other would show up here.
  EXPECT_EQ(runner.Arguments(), "");
  runner.Stop(true, 0);
}

TEST(PimAppRunnerTest, AChildThatReadsNoInputEndsTheInputWithoutHarm) {
  RecordingRunner runner;
  runner.SetProgram(kChild);
  ASSERT_TRUE(runner.Start("exit 3"));
  const std::string big(200000, 'z');
  // Five lines of 200,000 characters cannot fit into the pipe, so some are still queued when the
  // child has gone. The failed write must end only the input, not the test process through
  // SIGPIPE.
  for (int i = 0; i < 5; ++i) runner.QueueInput(big);
  runner.CloseInput();
  runner.RunLoop();
  EXPECT_FALSE(runner.HasPendingIo());  // the refused input was dropped
  runner.Stop(true, -1);
  EXPECT_EQ(runner.ExitCode(), 3u);
  EXPECT_FALSE(runner.HasPendingIo());
}

TEST(PimAppRunnerTest, EchoedInputComesBackAsOutputLines) {
  RecordingRunner runner;
  runner.SetProgram(kChild);
  runner.SetEchoInputAsOutput(true);
  // A child that waits for the end of its input: one that has already ended takes nothing, and
  // only what reaches the child is echoed.
  ASSERT_TRUE(runner.Start("hex"));
  runner.QueueInput("one");
  // Sends the queued line before the stop, since only input that was really written is echoed.
  runner.FlushInput();
  runner.Stop(true, 1000);
  ASSERT_FALSE(runner.lines.empty());
  // Only the first line is compared, because the child's own hex output may follow the echo.
  EXPECT_EQ(runner.lines.front(), "one");
}

TEST(PimAppRunnerTest, InputQueuedInTheWrongStateIsRefused) {
  RecordingRunner runner;
  runner.QueueInput("x");
  EXPECT_EQ(runner.TakeErrors(), "attempt to send text to stdin but process is not running.");
  // The runner is still not running, yet the message changes, so the redirection is checked first.
  runner.SetRedirectStdio(false);
  runner.QueueInput("x");
  EXPECT_EQ(runner.TakeErrors(),
            "attempt to send text to stdin but stdio not redirected for this app.");
}

TEST(PimAppRunnerTest, EnvironmentAndWorkingFolderReachTheChild) {
  testing_support::TempDir dir;
  RecordingRunner runner;
  // These lines replace the inherited environment, which is why the child reports exactly two
  // variables.
  runner.SetEnvironmentLines("QVN_A=1\r\nQVN_B=two words\r\n");
  runner.SetWorkingFolder(dir.str());
  ASSERT_TRUE(runner.RunChild("env"));
  EXPECT_EQ(runner.lines, (std::vector<std::string>{"QVN_A=1", "QVN_B=two words"}));
  runner.lines.clear();
  // The working folder and environment stay set for the second run of the same runner.
  ASSERT_TRUE(runner.RunChild("pwd"));
  EXPECT_EQ(runner.lines, std::vector<std::string>{dir.path().string()});
}

TEST(PimAppRunnerTest, TheIdlePriorityClassRunsTheChildAtTheLowestNiceValue) {
  RecordingRunner runner;
  runner.SetPriority(actions::PimAppRunner::kPriorityIdle);
  ASSERT_TRUE(runner.RunChild("nice"));
  EXPECT_EQ(runner.lines, std::vector<std::string>{"19"});
}

TEST(PimAppRunnerTest, ADocumentOpensThroughTheDesktopsOpener) {
  testing_support::TempDir dir;
  const std::string record = dir / "opened.txt";
  const std::string opener = dir / "xdg-open";
  // This script takes the place of the desktop's opener and records its first argument, so no real
  // program is opened.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << record << "\"\n";
  chmod(opener.c_str(), 0755);
  const std::string document = dir / "notes.txt";
  std::ofstream(document) << "text";
  testing_support::ScopedEnvironment environment;
  // The folder goes in front of PATH so that this opener is found before an installed one.
  environment.Set("PATH", dir.str() + ":" + os::GetEnvironmentVariable("PATH").value_or("/bin"));

  RecordingRunner runner;
  runner.SetProgram(document);
  ASSERT_TRUE(runner.Start("ignored"));
  runner.RunLoop();
  runner.Stop(true, -1);
  EXPECT_EQ(runner.ExitCode(), 0u);
  std::ifstream opened(record);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(opened), {}), document);
}

TEST(PimAppRunnerTest, TheErrorTextStaysBelowItsCapacity) {
  RecordingRunner runner;
  // Two messages and their CR LF take 802 characters; a third would make 1,204. It is dropped
  // whole, but the hook still counts it.
  const std::string message(400, 'e');
  runner.AddError(message);
  runner.AddError(message);
  runner.AddError(message);  // would pass 1,000 characters: dropped
  EXPECT_EQ(runner.errors, 3);
  EXPECT_EQ(runner.TakeErrors(), message + "\r\n" + message);
}

TEST(PimAppRunnerTest, ReportsTheChildsExitCode) {
  RecordingRunner runner;
  ASSERT_TRUE(runner.RunChild("exit 7"));
  EXPECT_EQ(runner.ExitCode(), 7u);
  EXPECT_EQ(runner.exits, 1);
}

}  // namespace
