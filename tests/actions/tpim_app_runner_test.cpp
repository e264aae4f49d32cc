/*
 * Starts real child processes through the runner component and checks what its events, exit code
 * and error list report. Handlers set in the fixture copy output lines into vectors and count
 * starts, exits and errors, while message boxes land in a recording presenter. A run that does not
 * wait hands its events over through the message loop, so a test that needs a line from it pumps
 * the loop until the line has come. Whether a process is really gone is asked of the system by its
 * pid, not of the component.
 */
#include "actions/tpim_app_runner.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/message_box.h"
#include "runner_test_support.h"

namespace {

using actions::TPAR_Priority;
using actions::TPAR_WindowState;
using runner_test::IsReaped;
using runner_test::kChild;

// Running or stopped, but neither gone nor a zombie.
bool IsAlive(pid_t pid) {
  // A pid that is gone has no such entry, so the stream fails to open, the text stays empty and
  // the answer is false.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The program name in brackets may itself hold blanks or brackets, so the last closing one is
  // taken as its end. In "12 (sh) S 1" it is at index 6 and the state letter at 8.
  const std::size_t name_end = text.rfind(')');
  return name_end != std::string::npos && name_end + 2 < text.size() &&
         text[name_end + 2] != 'Z' && text[name_end + 2] != 'X';
}

// Keeps the texts in the order they were shown, so a test can compare a whole series of refusals
// at its end.
struct RecordingPresenter : desktop::MessageBoxPresenter {
  void Show(const std::string& text, const std::string&, desktop::MessageBoxButtons) override {
    shown.push_back(text);
  }
  std::vector<std::string> shown;
};

// A component on a loop of the test's own, with every event recorded.
class TPimAppRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runner_.SetOnProcessLine([this] {
      lines_.push_back(runner_.CurrentLine());
      // The vectors have no lock, so reading them from the test is sound as long as the handlers
      // run on the loop's thread; this flag records a breach.
      if (!loop_.IsLoopThread()) lines_off_loop_thread_ = true;
    });
    runner_.SetOnProcessLineV2([this](const std::string& line) { lines_v2_.push_back(line); });
    runner_.SetOnProcessBegins([this] { ++begins_; });
    runner_.SetOnProcessExits([this] { ++exits_; });
    runner_.SetOnError([this] { ++errors_; });
  }

  // Pumps the loop until the condition holds.
  template <typename Condition>
  void PumpUntil(Condition condition) {
    // There is no time limit here, so the condition must be one that the running child is sure to
    // bring about.
    while (!condition()) {
      loop_.ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // Members are built in the order they are declared: the loop must come before the runner that
  // takes it, and the presenter before the scope that installs it.
  classlib::MessageLoop loop_;
  RecordingPresenter presenter_;
  desktop::ScopedMessageBoxPresenter use_presenter_{presenter_};
  actions::TPimAppRunner runner_{loop_};
  std::vector<std::string> lines_;
  std::vector<std::string> lines_v2_;
  bool lines_off_loop_thread_ = false;
  std::atomic<int> begins_{0};
  std::atomic<int> exits_{0};
  std::atomic<int> errors_{0};
};

TEST_F(TPimAppRunnerTest, RawValuesWithoutAMemberReadAsTheFirstMember) {
  // A raw number is accepted without an error and only reads back as the first member; a typed set
  // afterwards replaces it.
  runner_.SetRawWindowShowState(5);
  EXPECT_EQ(runner_.WindowShowState(), TPAR_WindowState::ShowWindow_Normal);
  runner_.SetWindowShowState(TPAR_WindowState::ShowWindow_Paneled);
  EXPECT_EQ(runner_.WindowShowState(), TPAR_WindowState::ShowWindow_Paneled);
  runner_.SetRawPriority(0x4000);
  EXPECT_EQ(runner_.Priority(), TPAR_Priority::ProcessPriority_Normal);
  runner_.SetPriority(TPAR_Priority::ProcessPriority_Idle);
  // The core holds the priority as a number, so the typed value must have been translated on its
  // way there.
  EXPECT_EQ(runner_.Core().Priority(), 0x40u);
}

TEST_F(TPimAppRunnerTest, TheSampleToolsTwoLinesArriveThroughTheEvents) {
  runner_.SetAppName(runner_test::kSampleTool);
  // With false as the second argument Run comes back after the program has ended, so lines, exit
  // code and counters can be checked without pumping.
  ASSERT_TRUE(runner_.Run("", false));
  const std::vector<std::string> expected = {"1. HELLO THERE", "2. BYT"};
  EXPECT_EQ(lines_, expected);
  EXPECT_EQ(lines_v2_, expected);
  EXPECT_FALSE(lines_off_loop_thread_);
  EXPECT_EQ(runner_.roExitCode(), 0u);
  EXPECT_EQ(begins_, 1);
  EXPECT_EQ(exits_, 1);
  EXPECT_FALSE(runner_.roIsRunning());
}

TEST_F(TPimAppRunnerTest, RunWithInputWaitsForASlowToolInsteadOfCuttingItOff) {
  runner_.SetAppName(kChild);
  // The input's second line has no line break and must still come back, and the CR LF after the
  // first must not show up in the line.
  ASSERT_TRUE(runner_.RunWithInput("first\r\nsecond", "echo-after 900"));
  EXPECT_EQ(lines_, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(runner_.roExitCode(), 0u);
  EXPECT_EQ(exits_, 1);
}

TEST_F(TPimAppRunnerTest, AProgramThatCannotStartFiresNoEventsAndKeepsItsReasonOnce) {
  runner_.SetAppName("/nonexistent/tool");
  EXPECT_FALSE(runner_.Run("", true));
  EXPECT_TRUE(runner_.roAnyErrors());
  // Reading the error text also empties it. That is why the flag is true before this call and
  // false after it, and why a second read gives an empty string.
  EXPECT_EQ(runner_.roErrorStrings(), "Unable to create process:\r\nNo such file or directory");
  EXPECT_FALSE(runner_.roAnyErrors());
  EXPECT_EQ(runner_.roErrorStrings(), "");
  EXPECT_FALSE(runner_.roIsRunning());
  EXPECT_EQ(begins_, 0);
  EXPECT_EQ(exits_, 0);
}

TEST_F(TPimAppRunnerTest, InputOrARunInTheWrongStateIsRefusedWithAMessage) {
  runner_.SendInputLine("x");
  runner_.SetAppName(kChild);
  ASSERT_TRUE(runner_.Run("ignore-term", true));
  EXPECT_FALSE(runner_.Run("ignore-term", true));
  // The first run has to end here, since the component refuses a new one while it is going.
  runner_.Stop();
  runner_.SetRedirectStdio(false);
  ASSERT_TRUE(runner_.Run("ignore-term", true));  // it reads no input and waits to be stopped
  runner_.SendInputLine("x");
  runner_.Stop();
  EXPECT_EQ(presenter_.shown,
            (std::vector<std::string>{
                "Cannot send input lines to process if it isn't running.",
                "Not allowed to execute a new thread until current one is stopped.",
                "Cannot send input lines to process since redirection of io was not enabled for "
                "this process."}));
}

TEST_F(TPimAppRunnerTest, StopEndsAChildThatIgnoresThePoliteStopAfterItsGrace) {
  runner_.SetAppName(kChild);
  ASSERT_TRUE(runner_.Run("ignore-term", true));
  // The first line proves that the child is up before it is told to stop.
  PumpUntil([&] { return !lines_.empty(); });
  const pid_t pid = static_cast<pid_t>(runner_.roProcessId());
  runner_.Stop();
  EXPECT_FALSE(runner_.roIsRunning());
  // The child did not end by itself, and a forced end is reported as exit code 1.
  EXPECT_EQ(runner_.roExitCode(), 1u);
  EXPECT_EQ(exits_, 1);
  EXPECT_TRUE(IsReaped(pid));
}

// A stop reaches what the tool started itself: the tool leads a process group of its own.
TEST_F(TPimAppRunnerTest, StopEndsTheProgramsTheToolStarted) {
  runner_.SetAppName(kChild);
  ASSERT_TRUE(runner_.Run("grandchild", true));
  PumpUntil([&] { return !lines_.empty(); });
  // The child's first line is the pid of the process it started; stol would throw on anything
  // else.
  const pid_t sleeper = static_cast<pid_t>(std::stol(lines_.front()));
  ASSERT_TRUE(IsAlive(sleeper));
  runner_.Stop();
  EXPECT_FALSE(runner_.roIsRunning());
  // The orphan is reaped by whoever adopted it; until then it may linger as a zombie.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (IsAlive(sleeper) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(IsAlive(sleeper));
  // Keeps a failed test from leaving the sleeper behind.
  if (IsAlive(sleeper)) kill(sleeper, SIGKILL);
}

TEST_F(TPimAppRunnerTest, ErrorsDuringARunFireOnErrorAndArriveAsALine) {
  runner_.SetAppName(kChild);
  ASSERT_TRUE(runner_.Run("ignore-term", true));
  PumpUntil([&] { return !lines_.empty(); });
  // With the input closed the process still runs, so the late send is no message box case: it is
  // recorded as an error and counted by the time the call returns.
  runner_.CloseInput();
  runner_.SendInputLine("too late");
  EXPECT_EQ(errors_, 1);
  const std::string message = "attempt to send text to stdin but pipes not initialized.";
  // Calling back() is sound because the earlier pump left at least one line. Delivering the
  // message as a line also takes it off the error list, so none is left afterwards.
  PumpUntil([&] { return lines_.back() == message; });
  EXPECT_FALSE(runner_.roAnyErrors());
  runner_.Stop();
}

TEST(TPimAppRunnerLifetimeTest, DestroyingTheComponentKillsOrLeavesItsChild) {
  // The loop variable hides the system call of the same name, hence the leading colons on the
  // calls below. The inner scope makes the destructor run before the checks.
  for (const bool kill : {true, false}) {
    SCOPED_TRACE(kill ? "kill" : "leave running");
    classlib::MessageLoop loop;
    pid_t pid = 0;
    {
      actions::TPimAppRunner runner(loop);
      runner.SetAppName(kChild);
      runner.SetKillThreadOnExit(kill);
      runner.Core().SetKillWaitMs(200);
      ASSERT_TRUE(runner.Run("ignore-term", true));
      pid = static_cast<pid_t>(runner.roProcessId());
    }
    if (kill) {
      EXPECT_TRUE(IsReaped(pid));
    } else {
      // Signal 0 delivers nothing and just tests whether the pid exists.
      EXPECT_EQ(::kill(pid, 0), 0);  // still there
      ::kill(pid, SIGKILL);         // its reaper collects it
    }
  }
}

}  // namespace
