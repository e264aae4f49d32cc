// The clipboard monitor on a real X display: joining brings one notice, as joining the viewer
// chain does, and every copy of another program one more, through the XFixes watch.
#include <gtest/gtest.h>

#include <unistd.h>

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
  monitor.OnChange = [&](capture::TzqClipboardMonitor&) { ++changes; };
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

}  // namespace
