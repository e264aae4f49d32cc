/*
 * Checks a timer that calls its handler on a thread of its own. The thread exists only while the
 * timer is enabled and has both a nonzero interval and a handler, and each setter starts or stops
 * it accordingly. The tests wait on events rather than sleeping, so they don't depend on how fast
 * the thread is scheduled.
 */
#include "dbengine/core/base/thread_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace dbe {
namespace {

TEST(ThreadTimer, CreatedDisabledWithASecondInterval) {
  TThreadTimer timer;
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000);
  EXPECT_EQ(timer.Thread(), nullptr);
}

TEST(ThreadTimer, ThreadRunsOnlyWhenEnabledWithIntervalAndHandler) {
  TThreadTimer timer;
  timer.SetEnabled(true);
  EXPECT_EQ(timer.Thread(), nullptr);  // no handler
  timer.SetOnTimer([](TThreadTimer&) {});
  EXPECT_NE(timer.Thread(), nullptr);
  // An interval of 0 stops the thread though the timer stays enabled, so the next nonzero interval
  // brings it back without another SetEnabled.
  timer.SetInterval(0);
  EXPECT_EQ(timer.Thread(), nullptr);
  timer.SetInterval(50);
  EXPECT_NE(timer.Thread(), nullptr);
  timer.SetEnabled(false);
  EXPECT_EQ(timer.Thread(), nullptr);
}

TEST(ThreadTimer, FiresOnItsOwnThreadWithItselfAsSender) {
  TThreadTimer timer;
  TEvent fired;
  std::thread::id handler_thread;
  TThreadTimer* sender = nullptr;
  timer.SetInterval(1);
  timer.SetOnTimer([&](TThreadTimer& from) {
    handler_thread = std::this_thread::get_id();
    sender = &from;
    SignalEvent(fired);
  });
  timer.SetEnabled(true);
  ASSERT_EQ(WaitForEvent(fired, -1), TWaitResult::kSignalled);
  timer.SetEnabled(false);  // waits for a call in progress, so the values below are settled
  EXPECT_NE(handler_thread, std::this_thread::get_id());
  EXPECT_EQ(sender, &timer);
}

TEST(ThreadTimer, HandlerMayFreeItsOwnTimer) {
  auto timer = std::make_unique<TThreadTimer>();
  TEvent freed;
  timer->SetInterval(1);
  timer->SetOnTimer([&](TThreadTimer&) {
    // reset() empties the pointer before it deletes the timer, and the signal comes after both.
    // The test thread therefore reads a null pointer once its wait is over.
    timer.reset();
    SignalEvent(freed);
  });
  timer->SetEnabled(true);
  ASSERT_EQ(WaitForEvent(freed, -1), TWaitResult::kSignalled);
  EXPECT_EQ(timer, nullptr);
}

TEST(ThreadTimer, ReplacingTheHandlerUsesTheNewOne) {
  TThreadTimer timer;
  std::atomic<int> old_calls_after_change{0};
  std::atomic<bool> changed{false};
  TEvent fired;
  timer.SetInterval(1);
  timer.SetOnTimer([&](TThreadTimer&) {
    if (changed) ++old_calls_after_change;
  });
  timer.SetEnabled(true);
  timer.SetOnTimer([&](TThreadTimer&) { SignalEvent(fired); });
  // Set only after SetOnTimer has returned, so earlier calls of the old handler don't count. Any
  // call counted from here on would mean that the old handler outlived its replacement.
  changed = true;
  ASSERT_EQ(WaitForEvent(fired, -1), TWaitResult::kSignalled);
  // Stops the thread before the count is read and before the locals the handler refers to go out
  // of scope; they are declared after the timer and so destroyed before it.
  timer.SetEnabled(false);
  EXPECT_EQ(old_calls_after_change, 0);
}

}  // namespace
}  // namespace dbe
