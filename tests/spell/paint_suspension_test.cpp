// The slow-paint suspension of live underlines on the simulated desktop's virtual clock.
#include <gtest/gtest.h>

#include "platform/classlib/message_loop.h"
#include "platform/sim/sim_desktop.h"
#include "spell/paint_suspension.h"

namespace spell {
namespace {

// Feeds paint times, keys, clicks and selection lengths to the suspension and moves time on with
// RunFor, so that each limit is checked to the millisecond without real waiting. The desktop and
// the suspension both take loop_, which is why it is declared before them: members are built in
// that order and destroyed in reverse. OnResume adds to resumed_, which shows that a suspension
// that ends is announced once.
class PaintSuspensionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    suspension_.OnResume = [this] { ++resumed_; };
  }

  classlib::MessageLoop loop_;
  sim::SimDesktop desktop_{loop_};
  TPaintSuspension suspension_{loop_};
  int resumed_ = 0;
};

TEST_F(PaintSuspensionTest, ThreeSlowPaintsWithinTheWindowSuspendUntilNoKeyFor1600Ms) {
  suspension_.PaintTook(301);
  desktop_.RunFor(100);
  suspension_.PaintTook(400);
  EXPECT_FALSE(suspension_.Suspended());
  desktop_.RunFor(100);
  suspension_.PaintTook(350);
  ASSERT_TRUE(suspension_.Suspended());
  desktop_.RunFor(1000);
  suspension_.KeyDown();  // typing keeps it suspended
  // The key came 1200 ms into the test, so the end moves to 1200 + 1600 = 2800. This run stops at
  // 2700, and the next 100 ms reach it.
  desktop_.RunFor(1500);
  EXPECT_TRUE(suspension_.Suspended());
  desktop_.RunFor(100);
  EXPECT_FALSE(suspension_.Suspended());
  EXPECT_EQ(resumed_, 1);
}

TEST_F(PaintSuspensionTest, PaintsThatAreNotSlowOrSpreadOutNeverSuspend) {
  struct Row {
    const char* name;
    std::uint32_t paint_ms;
    std::uint32_t gap_ms;
  } rows[] = {
      {"at the cut-off", 300, 10},
      {"slow but spread out", 500, 800},
      {"a clock jump", 0xFFFFF, 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (int i = 0; i < 5; ++i) {
      suspension_.PaintTook(row.paint_ms);
      desktop_.RunFor(row.gap_ms);
    }
    EXPECT_FALSE(suspension_.Suspended());
  }
}

TEST_F(PaintSuspensionTest, AClickEndsASuspensionAfter10Ms) {
  for (int i = 0; i < 3; ++i) suspension_.PaintTook(500);
  ASSERT_TRUE(suspension_.Suspended());
  suspension_.EndSoon();
  desktop_.RunFor(9);
  EXPECT_TRUE(suspension_.Suspended());
  desktop_.RunFor(1);
  EXPECT_FALSE(suspension_.Suspended());
}

TEST_F(PaintSuspensionTest, SelectingWithTheMouseSuspendsUntilTheSelectionStopsChanging) {
  EXPECT_FALSE(suspension_.SelectionChanged(0));
  EXPECT_TRUE(suspension_.SelectionChanged(3));
  EXPECT_TRUE(suspension_.Suspended());
  desktop_.RunFor(1000);
  EXPECT_TRUE(suspension_.SelectionChanged(7));
  desktop_.RunFor(1000);
  // An unchanged length does not restart the wait: the last change was at 1000 ms, so the end
  // stays at 2600.
  EXPECT_FALSE(suspension_.SelectionChanged(7));
  EXPECT_TRUE(suspension_.Suspended());
  desktop_.RunFor(600);
  EXPECT_FALSE(suspension_.Suspended());
}

}  // namespace
}  // namespace spell
