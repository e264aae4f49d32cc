#include "platform/classlib/message_loop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/classlib/timer.h"
#include "platform/os/clock.h"

namespace {

class ManualClock final : public os::ClockSource {
 public:
  std::chrono::system_clock::time_point Now() const override { return {}; }
  std::uint32_t TickCountMs() const override { return tick_ms; }
  std::uint32_t tick_ms = 0xFFFFFF00u;  // close to the wrap, which timers must survive
};

TEST(MessageLoopTest, PostedMessagesRunOnlyWhenProcessedAndInOrder) {
  classlib::MessageLoop loop;
  std::vector<int> seen;
  loop.Post([&] { seen.push_back(1); });
  std::thread poster([&] { loop.Post([&] { seen.push_back(2); }); });
  poster.join();
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(loop.ProcessMessages());
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_FALSE(loop.ProcessMessages());
}

TEST(MessageLoopTest, SynchronizeRunsOnTheLoopThreadAndWaits) {
  classlib::MessageLoop loop;
  std::atomic<bool> returned{false};
  bool ran_on_loop_thread = false;
  std::thread worker([&] {
    EXPECT_TRUE(loop.Synchronize([&] { ran_on_loop_thread = loop.IsLoopThread(); }));
    returned = true;
  });
  while (!returned) loop.ProcessMessages();
  worker.join();
  EXPECT_TRUE(ran_on_loop_thread);
  bool direct = false;
  EXPECT_TRUE(loop.Synchronize([&] { direct = true; }));  // on the loop thread: at once
  EXPECT_TRUE(direct);
}

TEST(MessageLoopTest, DestroyingTheLoopReleasesAWaitingWorker) {
  auto loop = std::make_unique<classlib::MessageLoop>();
  std::atomic<int> result{-1};
  std::thread worker([&] { result = loop->Synchronize([] {}) ? 1 : 0; });
  while (!loop->HasPendingMessages()) std::this_thread::yield();
  loop.reset();
  worker.join();
  EXPECT_EQ(result, 0);
}

TEST(MessageLoopTest, RunReturnsAfterTerminate) {
  classlib::MessageLoop loop;
  int ran = 0;
  std::thread stopper([&] {
    loop.Post([&] { ++ran; });
    loop.Terminate();
  });
  loop.Run();
  stopper.join();
  loop.ProcessMessages();
  EXPECT_EQ(ran, 1);
}

TEST(MessageLoopTest, HandleMessageWaitsForAMessageFromAnotherThread) {
  classlib::MessageLoop loop;
  int ran = 0;
  loop.Post([&] { ++ran; });
  loop.HandleMessage();  // queued: dispatched without waiting
  EXPECT_EQ(ran, 1);
  std::thread poster([&] { loop.Post([&] { ++ran; }); });
  while (ran < 2) loop.HandleMessage();
  poster.join();
  EXPECT_EQ(ran, 2);
}

// A timer on a loop of its own, counted on a clock the test moves.
class TimerTest : public ::testing::Test {
 protected:
  ManualClock clock;
  os::ScopedClockOverride use_clock{clock};
  classlib::MessageLoop loop;
  classlib::TTimer timer{loop};
  int fired = 0;
};

TEST_F(TimerTest, FiresEveryIntervalAndKeepsCountingWhenEnabledAgain) {
  timer.SetInterval(100);
  timer.SetOnTimer([&] { ++fired; });

  clock.tick_ms += 60;
  timer.SetEnabled(true);  // unchanged interval: the count goes on
  clock.tick_ms += 40;
  loop.ProcessMessages();
  EXPECT_EQ(fired, 1);

  clock.tick_ms += 60;
  timer.SetInterval(50);  // a new interval starts a new count
  clock.tick_ms += 40;
  loop.ProcessMessages();
  EXPECT_EQ(fired, 1);
  clock.tick_ms += 10;
  loop.ProcessMessages();
  EXPECT_EQ(fired, 2);

  timer.SetEnabled(false);
  clock.tick_ms += 500;
  loop.ProcessMessages();
  EXPECT_EQ(fired, 2);
}

TEST_F(TimerTest, ACallbackMayKillTheTimer) {
  timer.SetInterval(10);
  timer.SetOnTimer([&] {
    ++fired;
    timer.SetEnabled(false);
  });
  clock.tick_ms += 10;
  loop.ProcessMessages();
  clock.tick_ms += 10;
  loop.ProcessMessages();
  EXPECT_EQ(fired, 1);
}

// A watched descriptor is read from the loop's own passes, only while it has something to
// read, and no more once unwatched.
// With a handler, what a message or a timer throws is handed to it and the loop goes on;
// without one it leaves the dispatching call.
TEST(MessageLoopTest, AnExceptionGoesToTheHandlerAndTheLoopGoesOn) {
  classlib::MessageLoop loop;
  loop.Post([] { throw std::runtime_error("no more"); });
  EXPECT_THROW(loop.ProcessMessages(), std::runtime_error);

  std::vector<std::string> handled;
  loop.SetExceptionHandler([&](const std::exception& error) { handled.push_back(error.what()); });
  std::vector<int> seen;
  loop.Post([] { throw std::runtime_error("message"); });
  loop.Post([&] { seen.push_back(1); });
  const classlib::MessageLoop::TimerId timer =
      loop.SetTimer(1, [] { throw std::logic_error("timer"); });
  usleep(2000);
  EXPECT_TRUE(loop.ProcessMessages());
  loop.KillTimer(timer);
  EXPECT_EQ(handled, (std::vector<std::string>{"message", "timer"}));
  EXPECT_EQ(seen, std::vector<int>{1});
}

TEST(MessageLoopTest, AWatchedDescriptorRunsItsCallbackOnThePassThatFindsItReadable) {
  classlib::MessageLoop loop;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  int calls = 0;
  loop.WatchDescriptor(ends[0], [&] {
    char byte = 0;
    ASSERT_EQ(read(ends[0], &byte, 1), 1);
    ++calls;
  });
  EXPECT_FALSE(loop.ProcessMessages());
  ASSERT_EQ(write(ends[1], "x", 1), 1);
  EXPECT_EQ(calls, 0);  // nothing runs outside a pass
  EXPECT_TRUE(loop.ProcessMessages());
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(loop.ProcessMessages());
  EXPECT_EQ(calls, 1);
  loop.UnwatchDescriptor(ends[0]);
  ASSERT_EQ(write(ends[1], "y", 1), 1);
  loop.ProcessMessages();
  EXPECT_EQ(calls, 1);
  close(ends[0]);
  close(ends[1]);
}

// Run, waiting with nothing else to do, notices the descriptor by itself.
TEST(MessageLoopTest, RunServesAWatchedDescriptorWhileIdle) {
  classlib::MessageLoop loop;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  loop.WatchDescriptor(ends[0], [&] {
    char byte = 0;
    (void)read(ends[0], &byte, 1);
    loop.Terminate();
  });
  std::thread writer([&] { (void)write(ends[1], "x", 1); });
  loop.Run();
  writer.join();
  loop.UnwatchDescriptor(ends[0]);
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
