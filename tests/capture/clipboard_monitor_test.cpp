/*
 * Checks when a clipboard monitor reports changes, using a simulated desktop whose message loop
 * runs only when a test advances it. Joining the watch and copying both leave notices that reach
 * OnChange during RunFor, so a test can act between an event and its delivery.
 */
#include "capture/clipboard_monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/clipboard_formats.h"
#include "platform/sim/sim_desktop.h"

namespace capture {
namespace {

class ClipboardMonitorTest : public ::testing::Test {
 protected:
  void Copy(const std::string& text) {
    desktop.clipboard().PutFromOtherProgram({{desktop::kCfText, {text.begin(), text.end()}}});
  }

  // Declared before the desktop, which is constructed with it and must be destroyed first.
  classlib::MessageLoop loop;
  sim::SimDesktop desktop{loop};
  int changes = 0;
};

TEST_F(ClipboardMonitorTest, JoiningBringsOneNoticeAndEveryChangeOneMore) {
  TzqClipboardMonitor monitor(desktop.clipboard(), loop);
  // The monitor has already joined by now, but the join's notice waits for the loop, so the
  // handler is set in time to receive it.
  monitor.OnChange = [this](TzqClipboardMonitor&, const desktop::ClipboardChange&) {
    ++changes;
  };
  desktop.RunFor(5);
  EXPECT_EQ(changes, 1);
  Copy("a");
  desktop.RunFor(50);
  Copy("b");
  desktop.RunFor(50);
  EXPECT_EQ(changes, 3);
}

TEST_F(ClipboardMonitorTest, EnabledUnchangedJoinsNothingAndLeavingStopsTheNotices) {
  TzqClipboardMonitor monitor(desktop.clipboard(), loop);
  monitor.OnChange = [this](TzqClipboardMonitor&, const desktop::ClipboardChange&) {
    ++changes;
  };
  // A monitor starts enabled, so this call must not join a second time.
  monitor.SetEnabled(true);
  EXPECT_EQ(monitor.JoinCount(), 1);
  monitor.SetEnabled(false);
  desktop.RunFor(5);
  EXPECT_EQ(changes, 0) << "the join's notice does not outlive the membership";
  Copy("a");
  desktop.RunFor(50);
  EXPECT_EQ(changes, 0);
  // Leaving twice is harmless, and the next enable counts as a single new join, the second in
  // total.
  monitor.SetEnabled(false);
  monitor.SetEnabled(true);
  EXPECT_EQ(monitor.JoinCount(), 2);
  desktop.RunFor(5);
  EXPECT_EQ(changes, 1);
}

// The join's own notice and that of a change made while out of the watch, which comes after
// the join, show the clipboard as it was before the join; a copy made since does not.
TEST_F(ClipboardMonitorTest, NoticesTellWhetherTheyShowTheClipboardAsItWasBeforeTheJoin) {
  TzqClipboardMonitor monitor(desktop.clipboard(), loop);
  monitor.SetEnabled(false);
  std::vector<bool> before_join;
  monitor.OnChange = [&](TzqClipboardMonitor&, const desktop::ClipboardChange& change) {
    before_join.push_back(change.SetBeforeWatching);
  };
  // This copy and the join give the two true entries, and the copy made after the first run gives
  // the false one.
  Copy("made while out");
  monitor.SetEnabled(true);
  desktop.RunFor(50);
  Copy("made since");
  desktop.RunFor(50);
  EXPECT_EQ(before_join, (std::vector<bool>{true, true, false}));
}

TEST_F(ClipboardMonitorTest, ADestroyedMonitorHearsNothing) {
  {
    TzqClipboardMonitor monitor(desktop.clipboard(), loop);
    monitor.OnChange = [this](TzqClipboardMonitor&, const desktop::ClipboardChange&) {
    ++changes;
  };
    // The notice is still pending when the monitor goes out of scope, so running the loop
    // afterwards must not reach its handler.
    Copy("a");
  }
  desktop.RunFor(50);
  EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace capture
