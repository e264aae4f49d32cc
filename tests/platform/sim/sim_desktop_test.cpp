// The simulated desktop's clock, message loop and clipboard working together.
#include <gtest/gtest.h>

#include "platform/classlib/message_loop.h"
#include "platform/classlib/timer.h"
#include "platform/sim/sim_desktop.h"

namespace {

// Trace lines carry the virtual time, so they show when the timer fired: the sleep leaves the
// clock at 250, the interval of 100 counts from there, and the first tick lands at 350.
TEST(SimDesktop, TheVirtualClockIsTheProcessClockAndDrivesTimers) {
  classlib::MessageLoop loop;
  sim::SimDesktop desktop(loop);
  const std::uint32_t start = os::TickCountMs();
  os::SleepMs(250);  // advances without dispatching
  EXPECT_EQ(os::TickCountMs() - start, 250u);

  classlib::TTimer timer(loop);
  int fired = 0;
  timer.SetInterval(100);
  timer.SetOnTimer([&] { desktop.trace().Add("timer " + std::to_string(++fired)); });
  desktop.RunFor(150);
  // The clock stands at 400 here; restarting the count would move the second tick from 450 to 500.
  timer.SetEnabled(true);  // same interval: keeps counting
  desktop.RunFor(100);
  // Set at 500, 50 ms after the last tick: the new count ends at 620, where keeping the old one
  // would give 570.
  timer.SetInterval(120);  // a new interval restarts the count
  desktop.RunFor(130);
  EXPECT_EQ(desktop.trace().Text(),
            "350 timer 1\n"
            "450 timer 2\n"
            "620 timer 3\n");
}

TEST(SimDesktop, RunningFromTimerToTimerKeepsEveryTimeThatSteppingKeeps) {
  const auto run = [](bool timer_to_timer) {
    classlib::MessageLoop loop;
    sim::SimDesktop desktop(loop);
    classlib::TTimer slow(loop);
    classlib::TTimer fast(loop);
    slow.SetInterval(60000);
    slow.SetOnTimer([&] { desktop.trace().Add("slow"); });
    fast.SetInterval(7000);
    fast.SetOnTimer([&] {
      desktop.trace().Add("fast");
      // A message posted while a timer fires runs one millisecond later, at 7001 for the tick at
      // 7000, so a run that jumps from timer to timer must still stop there.
      loop.Post([&] { desktop.trace().Add("posted by fast"); });
    });
    slow.SetEnabled(true);
    fast.SetEnabled(true);
    if (timer_to_timer) {
      desktop.RunTimersFor(130000);
    } else {
      desktop.RunFor(130000);
    }
    return desktop.trace().Text();
  };
  const std::string stepped = run(false);
  EXPECT_EQ(run(true), stepped);
  EXPECT_NE(stepped.find("7000 fast\n7001 posted by fast\n"), std::string::npos) << stepped;
  EXPECT_NE(stepped.find("120000 slow\n"), std::string::npos) << stepped;
}

TEST(SimDesktop, EachClipboardChangeIsNotifiedOnceAfterTheDelay) {
  classlib::MessageLoop loop;
  sim::SimDesktop desktop(loop);
  desktop.clipboard().SetChangeHandler(
      [&](const desktop::ClipboardChange&) { desktop.trace().Add("handler"); });
  // Longer than the 10 ms before the next change, so that change comes while the first notice is
  // pending. Each keeps its own delay: 0 + 30 and 10 + 30.
  desktop.clipboard().SetNotifyDelay(30);
  desktop.clipboard().PutFromOtherProgram({{1, {'a', 0}}});
  desktop.RunFor(10);
  ASSERT_TRUE(desktop.clipboard().Open(0));
  desktop.clipboard().Close();  // nothing changed: no notification
  ASSERT_TRUE(desktop.clipboard().Open(0));
  desktop.clipboard().Empty();
  desktop.clipboard().Close();
  desktop.RunFor(100);
  EXPECT_EQ(desktop.trace().Text(),
            "0 clipboard copied by another program\n"
            "10 clipboard open\n"
            "10 clipboard close\n"
            "10 clipboard open\n"
            "10 clipboard empty\n"
            "10 clipboard close\n"
            "30 clipboard change notified\n"
            "30 handler\n"
            "40 clipboard change notified\n"
            "40 handler\n");
}

TEST(SimDesktop, TheClockIsGivenBackAtTheEnd) {
  const std::uint32_t before = os::TickCountMs();
  {
    classlib::MessageLoop loop;
    sim::SimDesktop desktop(loop);
    os::SleepMs(100000);
  }
  // The subtraction is unsigned, so 100 s of virtual time left in the clock and a clock behind the
  // first reading would both exceed the limit.
  EXPECT_LT(os::TickCountMs() - before, 50000u);
}

}  // namespace
