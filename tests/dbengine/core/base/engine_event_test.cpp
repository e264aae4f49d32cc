/*
 * Checks that an event holds at most one pending signal and that a section can be re-entered by
 * its holder but not by another thread. A timeout of 0 polls, and -1 is used to wait for the
 * signal.
 */
#include "dbengine/core/base/engine_event.h"

#include <gtest/gtest.h>

#include <thread>

#include "dbengine/core/base/critical_section.h"

namespace dbe {
namespace {

TEST(EngineEvent, NotSignalledWhenCreated) {
  TEvent event;
  EXPECT_EQ(WaitForEvent(event, 0), TWaitResult::kTimeout);
}

TEST(EngineEvent, OneSignalReleasesOneWait) {
  TEvent event;
  SignalEvent(event);
  SignalEvent(event);
  EXPECT_EQ(WaitForEvent(event, 0), TWaitResult::kSignalled);
  EXPECT_EQ(WaitForEvent(event, 0), TWaitResult::kTimeout);
}

TEST(EngineEvent, WakesAWaiterOnAnotherThread) {
  TEvent event;
  TWaitResult result = TWaitResult::kFailed;
  std::thread waiter([&] { result = WaitForEvent(event, -1); });
  // May run before or after the wait begins; a pending signal is kept, so either order works.
  SignalEvent(event);
  waiter.join();
  EXPECT_EQ(result, TWaitResult::kSignalled);
}

TEST(CriticalSection, TheHoldingThreadMayEnterAgain) {
  TCriticalSection section;
  std::lock_guard<TCriticalSection> outer(section);
  EnterSection(section);
  LeaveSection(section);
  bool other_got_in = true;
  // Tried from a second thread, since the holder itself would get in; the outer entry is still in
  // force.
  std::thread other([&] { other_got_in = section.try_lock(); });
  other.join();
  EXPECT_FALSE(other_got_in);
}

}  // namespace
}  // namespace dbe
