// The popup notifier: where its windows go for each taskbar edge and how they stack, the
// gradient's end colours, sliding and time-outs on a manual clock, clicks, and that closing
// all closes only the component's own windows.
#include "platform/classlib/toast_popup.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/classlib/toast_window.h"
#include "platform/os/clock.h"

namespace classlib {
namespace {

// Time stands still until a test raises tick_ms, so slides and time-outs fall on exact
// milliseconds however slow the machine is.
class ManualClock final : public os::ClockSource {
 public:
  std::chrono::system_clock::time_point Now() const override { return {}; }
  std::uint32_t TickCountMs() const override { return tick_ms; }
  std::uint32_t tick_ms = 1000;
};

class ToastTest : public ::testing::Test {
 protected:
  ToastTest() {
    // The main window's settings.
    toast->Title = "Quillvane";
    toast->TimeOut = 4;
    toast->Width = 280;
    toast->Height = 120;
    toast->ScrollSpeed = 100;
    toast->Options = popCascadePopups | popAllowScroll;
    toast->PopupMarge = 0;
    toast->PopupStartX = 0;
    toast->PopupStartY = 1;
    // Reads the fixture's field at each call, so a test can change the desktop after the notifier
    // has been set up.
    toast->Desktop = [this] { return desktop; };
  }

  // Lets ms pass one millisecond at a time, dispatching as a running loop would.
  void RunFor(std::uint32_t ms) {
    // Work that is already queued runs before the first tick. The clock then moves in single
    // steps, so a timer that is set while another is being handled still fires at its own time.
    loop.ProcessMessages();
    for (std::uint32_t i = 0; i < ms; ++i) {
      ++clock.tick_ms;
      loop.ProcessMessages();
    }
  }

  // The order of these members matters. They are destroyed in reverse, so the notifier goes while
  // its loop still exists, and the override ends before the clock it points to.
  ManualClock clock;
  os::ScopedClockOverride clock_override{clock};
  MessageLoop loop;
  // 1920 x 1080 with a 40-pixel bottom panel.
  TToastDesktop desktop{TRect{0, 0, 1920, 1040}, TRect{0, 1040, 1920, 1080}, 96};
  std::unique_ptr<TToastPopUp> toast = std::make_unique<TToastPopUp>(nullptr, loop);
};

TEST_F(ToastTest, WindowsStackAwayFromEachTaskbarEdgeAndStartOverWhenAllClosed) {
  struct Row {
    const char* name;
    TRect work_area;
    TRect taskbar;
    TTaskbarEdge edge;
    TRect first;   // full-size place of the first window
    int next_dx;   // how the second window is moved against the first
    int next_dy;
  };
  // For the bottom edge, Left is 1920 - 280 = 1640, and the lower side lies PopupStartY above the
  // work area's end: 1040 - 1 = 1039, so Top is 919. The next window goes 120 higher. Only a
  // taskbar at the top turns the stack downwards, from 40 + 1 = 41. A taskbar at the left puts the
  // windows against its own side, at 60.
  const Row rows[] = {
      {"bottom", {0, 0, 1920, 1040}, {0, 1040, 1920, 1080}, kEdgeBottom,
       {1640, 919, 1920, 1039}, 0, -120},
      {"top", {0, 40, 1920, 1080}, {0, 0, 1920, 40}, kEdgeTop, {1640, 41, 1920, 161}, 0, 120},
      {"left", {60, 0, 1920, 1080}, {0, 0, 60, 1080}, kEdgeLeft, {60, 959, 340, 1079}, 0, -120},
      {"right", {0, 0, 1860, 1080}, {1860, 0, 1920, 1080}, kEdgeRight,
       {1580, 959, 1860, 1079}, 0, -120},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new notifier starts each row with no windows, so the fixture's settings have to be given
    // again.
    toast = std::make_unique<TToastPopUp>(nullptr, loop);
    toast->Title = "Quillvane";
    toast->TimeOut = 4;
    toast->Width = 280;
    toast->Height = 120;
    toast->ScrollSpeed = 100;
    toast->Options = popCascadePopups | popAllowScroll;
    toast->PopupMarge = 0;
    toast->PopupStartX = 0;
    toast->PopupStartY = 1;
    desktop = TToastDesktop{row.work_area, row.taskbar, 96};
    toast->Desktop = [this] { return desktop; };
    EXPECT_EQ(toast->GetEdge(), row.edge);

    for (int i = 0; i < 3; ++i) ASSERT_TRUE(toast->ShowPopUp());
    RunFor(50);  // all three have slid in
    const auto windows = toast->Windows();
    ASSERT_EQ(windows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      const TFormPlacement& at = windows[i]->Placement;
      EXPECT_EQ(at.Left, row.first.Left + i * row.next_dx) << i;
      EXPECT_EQ(at.Top, row.first.Top + i * row.next_dy) << i;
      EXPECT_EQ(at.Width, 280);
      EXPECT_EQ(at.Height, 120);
    }
    toast->ClosePopUps();
    RunFor(1);
    EXPECT_EQ(toast->PopupCount(), 0);
    // With no window left, the next one must take the first place again and not continue above the
    // closed ones.
    ASSERT_TRUE(toast->ShowPopUp());
    RunFor(50);
    EXPECT_EQ(toast->Windows().front()->Placement.Top, row.first.Top);
    toast->ClosePopUps();
  }
}

TEST_F(ToastTest, NoRoomForAnotherStackedWindowShowsNothing) {
  desktop.WorkArea = TRect{0, 0, 1920, 300};
  desktop.Taskbar = TRect{0, 300, 1920, 340};
  EXPECT_TRUE(toast->ShowPopUp());
  EXPECT_TRUE(toast->ShowPopUp());
  // No time has passed, so the first two windows are still one pixel high. The check must
  // therefore count their full heights.
  EXPECT_FALSE(toast->ShowPopUp());  // 240 + 120 + 1 > 300
  EXPECT_EQ(toast->Windows().size(), 2u);
}

TEST_F(ToastTest, GradientRunsFromTheFirstColourToTheSecond) {
  ASSERT_TRUE(toast->ShowPopUp());
  const TfrmToastPopUp& window = *toast->Windows().front();
  const std::vector<TColor> lines = window.GradientLines(116);
  // A height of 116 gives the steps 0 to 116, both included, which is how each end colour gets a
  // line of its own.
  ASSERT_EQ(lines.size(), 117u);
  // TColor keeps red in the lowest byte, so this is red 0x99, green 0xCC and blue 0xFF.
  EXPECT_EQ(lines.front(), 0xFFCC99);
  EXPECT_EQ(lines.back(), 0xFFFFFF);
  // Half way: red 0x99 + (0xFF - 0x99) * 58 / 116 = 0xCC, green 0xCC + 0x33 / 2 rounded up.
  EXPECT_EQ(lines[58], 0xFFE6CC);
  // A gradient of a single step gives the first colour.
  EXPECT_EQ(TfrmToastPopUp::CalcColorIndex(clBlack, clWhite, 1, 1), clBlack);
}

TEST_F(ToastTest, SlidesInWithinTwoStepsStaysItsTimeOutAndSlidesOut) {
  ASSERT_TRUE(toast->ShowPopUp());
  TfrmToastPopUp* window = toast->Windows().front();
  // The slide adds 100 pixels every 10 ms: 1, then 101, then 201 cut to the full 120. The window
  // is thus at full size after 20 ms.
  EXPECT_EQ(window->Placement.Height, 1);
  RunFor(10);
  EXPECT_EQ(window->Placement.Height, 101);
  RunFor(10);
  EXPECT_EQ(window->Placement.Height, 120);
  RunFor(3999);
  EXPECT_EQ(window->Placement.Height, 120);  // 4 s at full size
  // 3999 + 11 = 4010 ms since full size: the time-out of 4000 ms and one slide step of 10 ms,
  // which takes 120 down to 20.
  RunFor(11);
  // Asserted before the raw pointer is used again, since the window goes away when its slide out
  // ends. The next step, from 20, does that.
  ASSERT_EQ(toast->Windows().size(), 1u);
  EXPECT_EQ(window->Placement.Height, 20);  // the first step out
  RunFor(10);
  EXPECT_TRUE(toast->Windows().empty());
  EXPECT_EQ(toast->PopupCount(), 0);
}

TEST_F(ToastTest, TimeOutsOfZeroAndFortySecondsStayOpenUntilClicked) {
  for (const int timeout_s : {0, 40}) {
    SCOPED_TRACE(timeout_s);
    toast->TimeOut = timeout_s;
    ASSERT_TRUE(toast->ShowPopUp());
    // A full minute is longer than the 40 seconds asked for, so a time-out of 40 that was taken
    // literally would have closed the window by now.
    RunFor(60000);
    ASSERT_EQ(toast->Windows().size(), 1u);
    EXPECT_TRUE(toast->Windows().front()->Visible());
    // The click also clears the notifier for the next pass, which expects exactly one window.
    toast->Windows().front()->ClickText();
    RunFor(1);
    EXPECT_TRUE(toast->Windows().empty());
  }
}

TEST_F(ToastTest, AClickOnTheBackgroundRaisesOnClickOnceAndTheWindowGoes) {
  int clicks = 0;
  // The handler closes the window whose click is still being handled. The window must outlive the
  // handler, and the nested close must not raise the click again.
  toast->OnClick = [&] {
    ++clicks;
    toast->ClosePopUps();  // a close inside the handler only hides the window
  };
  ASSERT_TRUE(toast->ShowPopUp());
  toast->Windows().front()->ClickBackground();
  RunFor(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(toast->Windows().empty());
  EXPECT_EQ(toast->PopupCount(), 0);
}

TEST_F(ToastTest, ClosingAllLeavesOtherNotifiersWindowsOpen) {
  TToastPopUp other(nullptr, loop);
  other.Desktop = toast->Desktop;
  // Without a time-out, nothing but a wrong close by the first notifier could remove this window.
  other.TimeOut = 0;
  ASSERT_TRUE(other.ShowPopUp());
  ASSERT_TRUE(toast->ShowPopUp());
  toast->ClosePopUps();
  RunFor(1);
  EXPECT_TRUE(toast->Windows().empty());
  ASSERT_EQ(other.Windows().size(), 1u);
  EXPECT_TRUE(other.Windows().front()->Visible());
}

// The rectangle alone decides. Left and top both start at 0, 0 and differ only in being taller
// than wide or wider than tall; top and bottom have the same shape and differ in where they start.
TEST(ToastEdge, TaskbarRectangleGivesItsEdge) {
  EXPECT_EQ(EdgeOfTaskbar({0, 0, 60, 1080}), kEdgeLeft);
  EXPECT_EQ(EdgeOfTaskbar({0, 0, 1920, 40}), kEdgeTop);
  EXPECT_EQ(EdgeOfTaskbar({1860, 0, 1920, 1080}), kEdgeRight);
  EXPECT_EQ(EdgeOfTaskbar({0, 1040, 1920, 1080}), kEdgeBottom);
}

}  // namespace
}  // namespace classlib
