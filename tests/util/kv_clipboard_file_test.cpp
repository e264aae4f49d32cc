/*
 * Checks the byte layout of a file drop list and how Kvb_SetClipboardFile places it on a simulated
 * clipboard, including that the clipboard is closed again after success and failure.
 */
#include "util/kv_clipboard_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/sim/sim_clipboard.h"

namespace kv_clipboard_file_test {

using Bytes = std::vector<std::uint8_t>;

TEST(KvClipboardFile, DropListGoldenBytes) {
  // The first field, 20, is the header size and thus the offset of the path. Six path bytes and
  // four zero bytes follow: 20 + 6 + 4 = 30, and 24 for an empty path.
  const Bytes expected = {20, 0, 0, 0,  0,  0,  0,  0,  0,   0, 0, 0, 0, 0, 0, 0,
                          0,  0, 0, 0,  '/', 'a', '.', 't', 'x', 't', 0, 0, 0, 0};
  EXPECT_EQ(util::EncodeFileDropList("/a.txt"), expected);
  EXPECT_EQ(util::EncodeFileDropList("").size(), 24u);
}

TEST(KvClipboardFile, PutsTheFileAsTheOnlyFormatAndCloses) {
  sim::SimClipboard clipboard;
  ASSERT_TRUE(clipboard.Open(desktop::kNoWindow));
  // Older content, which must be gone once the file is set.
  clipboard.SetData(desktop::kCfText, Bytes{'x', 0});
  clipboard.Close();

  EXPECT_TRUE(Kvb_SetClipboardFile(clipboard, "/tmp/clip \xE9.png"));
  EXPECT_FALSE(clipboard.IsOpen());
  ASSERT_EQ(clipboard.Formats().size(), 1u);
  ASSERT_NE(clipboard.Find(desktop::kCfHdrop), nullptr);
  EXPECT_EQ(*clipboard.Find(desktop::kCfHdrop),
            util::EncodeFileDropList("/tmp/clip \xE9.png"));
}

TEST(KvClipboardFile, FailuresAreReportedAndTheClipboardIsClosed) {
  sim::SimClipboard clipboard;
  clipboard.RefuseOpen(true);
  EXPECT_FALSE(Kvb_SetClipboardFile(clipboard, "/a"));
  EXPECT_EQ(clipboard.OpenCount(), 0);

  clipboard.RefuseOpen(false);
  clipboard.RefuseData(true);
  EXPECT_FALSE(Kvb_SetClipboardFile(clipboard, "/a"));
  // Opening worked this time, so the refused data must still lead to a close.
  EXPECT_EQ(clipboard.OpenCount(), 1);
  EXPECT_FALSE(clipboard.IsOpen());
  EXPECT_TRUE(clipboard.Formats().empty());
}

}  // namespace kv_clipboard_file_test
