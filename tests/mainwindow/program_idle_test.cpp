// The program left alone sleeps: with or without a window manager, with nothing happening, its
// GUI thread wakes fewer than fifty times in ten seconds (a count, not a time: a slow machine does not
// change it), and a copy made afterwards still wakes it and is stored.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>

#include "../platform/x11/window_manager.h"
#include "support/program_on_display.h"
#include "support/thread_switches.h"

namespace {

using testing_support::MainThreadSwitches;

// The program's last start-up steps and the window watcher's first quick looks are over by then.
constexpr auto kSettleTime = std::chrono::seconds(3);
constexpr auto kIdleSpan = std::chrono::seconds(10);
constexpr std::uint64_t kMaxIdleWakeups = 50;

class ProgramIdle : public testing_support::ProgramOnDisplay {
 protected:
  void ExpectSleepThenACopyStored() {
    StartProgram();
    ASSERT_TRUE(WaitForStartupDone());
    std::this_thread::sleep_for(kSettleTime);
    const std::optional<std::uint64_t> before = MainThreadSwitches(pid_);
    std::this_thread::sleep_for(kIdleSpan);
    const std::optional<std::uint64_t> after = MainThreadSwitches(pid_);
    ASSERT_TRUE(before && after);
    EXPECT_LT(*after - *before, kMaxIdleWakeups);
    EXPECT_TRUE(CopyTextUntilStored("a copy after a long sleep"));
  }
};

TEST_F(ProgramIdle, UnderAWindowManagerTheGuiThreadSleepsAndACopyStillWakesIt) {
  const auto manager_program = testing_support::WindowManager::FindProgram();
  if (!manager_program) GTEST_SKIP() << "no window manager is installed";
  testing_support::WindowManager manager(*manager_program, display_name());
  ExpectSleepThenACopyStored();
}

// The front window is then the input focus, whose moves arrive as focus events: no looking.
TEST_F(ProgramIdle, WithoutAWindowManagerTheGuiThreadSleepsAndACopyStillWakesIt) {
  ExpectSleepThenACopyStored();
}

}  // namespace
