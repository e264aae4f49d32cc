// The clipboard monitor on a real X display: joining brings one notice, as joining the viewer
// chain does, and every copy of another program one more, through the XFixes watch.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "capture/clip_blob.h"
#include "capture/clipboard_monitor.h"
#include "platform/classlib/message_loop.h"
#include "platform/desktop/clipboard_formats.h"
#include "platform/sim/clipboard_format_registry_sim.h"
#include "platform/x11/x11_clipboard.h"
#include "x11_test_display.h"
#include "xclip_runner.h"

namespace {

class X11ClipboardMonitorTest : public testing_support::X11TestDisplay {
 protected:
  void SetUp() override {
    X11TestDisplay::SetUp();
    if (IsSkipped()) return;
    if (!testing_support::FindXclip()) GTEST_SKIP() << "xclip is not installed (tools/setup.sh)";
    clipboard = std::make_unique<x11::X11Clipboard>(display_name(), registry, loop);
  }

  // Pumps the clipboard's events and the loop until the count is reached or give_up_ms passed
  // (10 s by default: a loaded machine may deliver late).
  void PumpUntil(const int& count, int wanted, int give_up_ms = 10000) {
    for (int i = 0; i < give_up_ms / 10 && count < wanted; ++i) {
      clipboard->ProcessEvents();
      loop.ProcessMessages();
      usleep(10000);
    }
  }

  classlib::MessageLoop loop;
  sim::ClipboardFormatRegistrySim registry;
  std::unique_ptr<x11::X11Clipboard> clipboard;
};

TEST_F(X11ClipboardMonitorTest, JoiningBringsOneNoticeAndACopyByXclipAnother) {
  int changes = 0;
  capture::TzqClipboardMonitor monitor(*clipboard, loop);
  monitor.OnChange = [&](capture::TzqClipboardMonitor&, const desktop::ClipboardChange&) {
    ++changes;
  };
  PumpUntil(changes, 1);
  EXPECT_EQ(changes, 1);
  const auto result = testing_support::RunXclip(
      display_name(), {"-selection", "clipboard", "-t", "UTF8_STRING", "-i"}, "copied", [] {});
  ASSERT_EQ(result.exit_code, 0);
  PumpUntil(changes, 2);
  EXPECT_EQ(changes, 2);
  capture::KvClipBlob blob(registry, *clipboard);
  ASSERT_TRUE(blob.storeClipboardContents(false));
  ASSERT_NE(blob.findChunk(desktop::kCfText), nullptr);
  EXPECT_EQ(blob.findChunk(desktop::kCfText)->getData(), std::string("copied\0", 7));
  monitor.SetEnabled(false);
  testing_support::RunXclip(display_name(), {"-selection", "clipboard", "-i"}, "again", [] {});
  // A notice that should not come is looked for during one second.
  PumpUntil(changes, 3, 1000);
  EXPECT_EQ(changes, 2) << "out of the watch, no notice";
}

// A copy whose notice waits until after a re-join shows, by the time the server gave the
// copy, the clipboard as it was before the join, as the join's own notices do; a copy made
// since does not.
TEST_F(X11ClipboardMonitorTest, NoticesTellByTheServersTimeWhetherACopyCameBeforeTheJoin) {
  std::vector<bool> before_join;
  capture::TzqClipboardMonitor monitor(*clipboard, loop);
  monitor.OnChange = [&](capture::TzqClipboardMonitor&, const desktop::ClipboardChange& change) {
    before_join.push_back(change.SetBeforeWatching);
  };
  // Up to 10 s for each: a loaded machine may deliver late.
  const auto pump_until = [&](std::size_t wanted) {
    for (int i = 0; i < 1000 && before_join.size() < wanted; ++i) {
      clipboard->ProcessEvents();
      loop.ProcessMessages();
      usleep(10000);
    }
  };
  pump_until(1);
  const auto copy = [&](const std::string& text) {
    ASSERT_EQ(testing_support::RunXclip(display_name(),
                                        {"-selection", "clipboard", "-t", "UTF8_STRING", "-i"},
                                        text, [] {})
                  .exit_code,
              0);
    // Read by another client: xclip holds the selection now. Its notice waits in this
    // client's queue, unread.
    for (int i = 0; i < 100; ++i) {
      if (testing_support::RunXclip(display_name(), {"-o", "-selection", "clipboard"}, "", [] {})
              .output == text) {
        return;
      }
      usleep(100000);
    }
    FAIL() << "xclip did not take the clipboard";
  };
  copy("made before the re-join");
  monitor.SetEnabled(false);
  monitor.SetEnabled(true);
  pump_until(3);
  copy("made since");
  pump_until(4);
  EXPECT_EQ(before_join, (std::vector<bool>{true, true, true, false}));
}

}  // namespace
