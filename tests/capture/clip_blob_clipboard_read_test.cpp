// Reading the simulated clipboard into a clip blob, checked against golden traces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/clip_blob.h"
#include "platform/desktop/clipboard_formats.h"
#include "platform/sim/sim_desktop.h"

namespace capture::testing {
namespace clip_blob_clipboard_read_test {

using Bytes = std::vector<std::uint8_t>;

// Takes a string, so data holding zero bytes has to be passed with an explicit length.
Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The blob is built on the desktop's format registry and clipboard, so the desktop is declared
// first. Tests act as the other program through the desktop, let the blob read, and compare the
// trace, whose lines start with the simulated time in ms.
class ClipboardReadTest : public ::testing::Test {
 protected:
  ClipboardReadTest() : blob(desktop.formats(), desktop.clipboard()) {}

  std::uint32_t Html() { return desktop.formats().RegisterFormat("HTML Format"); }

  sim::SimDesktop desktop;
  KvClipBlob blob;
};

// The pause after a failed attempt starts at 100 ms and grows by 20: 100, 120, 140, 160 and 180.
// Attempts therefore fall at 0, 100, 220, 360 and 520, and the last pause is waited out too, which
// makes 700.
TEST_F(ClipboardReadTest, AHeldClipboardIsTriedFiveTimesOver700Ms) {
  desktop.clipboard().RefuseOpen(true);
  EXPECT_FALSE(blob.storeClipboardContents(false));
  EXPECT_EQ(desktop.clipboard().OpenAttempts(), 5);
  EXPECT_EQ(desktop.clock().ElapsedMs(), 700u);
  EXPECT_EQ(desktop.trace().Text(),
            "0 clipboard open refused\n"
            "100 clipboard open refused\n"
            "220 clipboard open refused\n"
            "360 clipboard open refused\n"
            "520 clipboard open refused\n");
  // Two levels record the failure, and the entries are joined with a bar in between.
  EXPECT_EQ(blob.getLastError(), "Failed to open clipboard | Failed to open clipboard");
  EXPECT_EQ(blob.getChunkCount(), 0u);
  // A read that never got the clipboard leaves no scan time and no chunks.
  EXPECT_EQ(blob.getScanTime(), 0u);
  EXPECT_FALSE(blob.isClipboardOpen());
}

TEST_F(ClipboardReadTest, EveryFormatBecomesAChunkInEnumerationOrder) {
  const std::uint32_t html = Html();
  desktop.clipboard().PutFromOtherProgram({{html, B("<b>x</b>")},
                                           {desktop::kCfText, B(std::string("ab\0", 3))},
                                           {desktop::kCfLocale, B("\x09\x04\0\0")}});
  // Drops what setting up the clipboard wrote, so the golden text holds the read alone.
  desktop.trace().Clear();
  EXPECT_TRUE(blob.storeClipboardContents(false));
  EXPECT_EQ(desktop.trace().Text(),
            "0 clipboard open\n"
            "0 clipboard get C002\n"  // after the blob's two private formats
            "0 clipboard get 0001\n"
            "0 clipboard get 0010\n"
            "0 clipboard close\n");
  ASSERT_EQ(blob.getChunkCount(), 3u);
  const std::uint32_t ids[] = {html, desktop::kCfText, desktop::kCfLocale};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(blob.getChunkAt(i).getFormatId(), ids[i]);
    // Positions count from 0 in the order the clipboard lists its formats.
    EXPECT_EQ(blob.getChunkAt(i).getPosition(), static_cast<std::int32_t>(i));
    EXPECT_TRUE(blob.getChunkAt(i).getErrorText().empty());
  }
  EXPECT_EQ(blob.getChunkDataAt(1), std::string("ab\0", 3));  // the NUL is kept
  EXPECT_EQ(blob.getLastError(), "");
  EXPECT_FALSE(blob.isClipboardOpen());
  EXPECT_FALSE(desktop.clipboard().IsOpen());
}

// A format that fails keeps its place as an empty chunk with a reason, and the chunks around it
// survive. The call still returns false, and the blob's last error counts the failures.
TEST_F(ClipboardReadTest, FormatsThatCannotBeReadBecomePlaceholdersWithTheirReason) {
  struct Case {
    const char* name;
    desktop::ClipboardFormat format;
    Bytes data;
    // Brings the clipboard into the failing state once the data is on it; rows whose data alone
    // causes the failure do nothing here.
    void (*arrange)(sim::SimClipboard&, desktop::ClipboardFormat);
    const char* error;
  };
  // The oversized row only announces 2000000001 bytes, and the size is refused before any copy of
  // that length is made. The metafile row has 16 bytes, which is just the header in front of the
  // bits, so 0 bytes of picture remain.
  const Case cases[] = {
      {"no data", desktop::kCfText, B("x"),
       [](sim::SimClipboard& c, desktop::ClipboardFormat f) { c.FailFormat(f); },
       "Failed to get clipboard data for format \"CF_TEXT\" [0001]"},
      {"too large", desktop::kCfDib, B("x"),
       [](sim::SimClipboard& c, desktop::ClipboardFormat f) { c.AnnounceSize(f, 2000000001); },
       "Chunk size too large."},
      {"size zero", desktop::kCfUnicodeText, Bytes{},
       [](sim::SimClipboard&, desktop::ClipboardFormat) {},
       "Failed to get clipboard data size for format \"CF_UNICODETEXT\" [000D]"},
      {"bitmap", desktop::kCfBitmap, B("bits"),
       [](sim::SimClipboard&, desktop::ClipboardFormat) {}, "skipping CfBitmap format"},
      {"empty enhanced metafile", desktop::kCfEnhMetafile, Bytes{},
       [](sim::SimClipboard&, desktop::ClipboardFormat) {}, "GetEnhMetaFileBits size is zero."},
      {"bare metafile header", desktop::kCfMetafilePict, Bytes(16, 1),
       [](sim::SimClipboard&, desktop::ClipboardFormat) {}, "GetMetaFileBitsEx size is zero."},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // A new desktop for each row keeps a failure arranged for one format out of the next row.
    sim::SimDesktop desk;
    KvClipBlob reader(desk.formats(), desk.clipboard());
    // The readable format comes first, so the failing one is expected at index 1.
    desk.clipboard().PutFromOtherProgram({{desktop::kCfOemText, B("ok")}, {row.format, row.data}});
    row.arrange(desk.clipboard(), row.format);
    EXPECT_FALSE(reader.storeClipboardContents(false));
    ASSERT_EQ(reader.getChunkCount(), 2u);
    const KvClipFormatChunk& placeholder = reader.getChunkAt(1);
    EXPECT_EQ(placeholder.getFormatId(), row.format);
    EXPECT_EQ(placeholder.getLength(), 0);
    EXPECT_EQ(placeholder.getErrorText(), row.error);
    EXPECT_EQ(reader.getChunkDataAt(0), "ok");
    EXPECT_EQ(reader.getLastError(), "Failed to access 1 clipboard format chunks");
  }
}

TEST_F(ClipboardReadTest, RejectedFormatsAreNotFetchedUnlessTheEarlyTestIsSkipped) {
  // Makes the blob turn away CF_UNICODETEXT.
  blob.setSkipUnicode(true);
  desktop.clipboard().PutFromOtherProgram({{desktop::kCfEnhMetafile, B("emf")},
                                           {desktop::kCfMetafilePict, Bytes(20, 2)},
                                           {desktop::kCfUnicodeText, B(std::string("a\0", 2))}});
  desktop.trace().Clear();
  // Chunks ignored by a rule count as not read, so the result is false although the clipboard
  // itself worked.
  EXPECT_FALSE(blob.storeClipboardContents(false));
  // Only 000E is fetched. The two others are judged by their ids, which spares asking the other
  // program for data that would be thrown away.
  EXPECT_EQ(desktop.trace().Text(),
            "0 clipboard open\n"
            "0 clipboard get 000E\n"
            "0 clipboard close\n");
  EXPECT_EQ(blob.getChunkAt(1).getErrorText(),
            "Rule based ignore of format \"CF_METAFILEPICT\" [0003]");
  EXPECT_EQ(blob.getChunkAt(2).getErrorText(),
            "Rule based ignore of format \"CF_UNICODETEXT\" [000D]");

  desktop.trace().Clear();
  // With true the early test is left out and all three formats are fetched. The count of 3 shows
  // that a new read replaces the chunks of the last one.
  EXPECT_TRUE(blob.storeClipboardContents(true));
  ASSERT_EQ(blob.getChunkCount(), 3u);
  EXPECT_EQ(blob.getChunkDataAt(1), std::string(20, '\2'));
  EXPECT_EQ(blob.getChunkDataAt(2), std::string("a\0", 2));
}

// The same clipboard is read twice, so the second pass also shows that the drop mark is cleared by
// a new read. Dropping is no failure: the call returns true and the chunks are there, but none
// counts as one to save. When not obeyed, the ignore format is saved like any other, hence 2.
TEST_F(ClipboardReadTest, ViewerIgnoreDropsTheCaptureOnlyWhenObeyed) {
  const std::uint32_t ignore = blob.getViewerIgnoreFormatId();
  desktop.clipboard().PutFromOtherProgram({{desktop::kCfText, B("secret")}, {ignore, B("1")}});
  for (const bool obey : {true, false}) {
    SCOPED_TRACE(obey);
    blob.setObeySecurityIgnore(obey);
    EXPECT_TRUE(blob.storeClipboardContents(false));
    EXPECT_EQ(blob.getDropAll(), obey);
    EXPECT_EQ(blob.countChunksToSave(), obey ? 0u : 2u);
  }
}

TEST_F(ClipboardReadTest, OurOwnPlacedClipboardIsAlwaysDropped) {
  // Turned off to show that the switch governs the viewer ignore format and has no say over the
  // blob's own marker.
  blob.setObeySecurityIgnore(false);
  // The marker is what a restore leaves on the clipboard; finding it keeps a pasted clip from
  // being captured as a new one.
  desktop.clipboard().PutFromOtherProgram(
      {{desktop::kCfText, B("pasted")}, {blob.getPlacedFormatId(), Bytes{1, 0}}});
  EXPECT_TRUE(blob.storeClipboardContents(false));
  EXPECT_TRUE(blob.getDropAll());
  EXPECT_EQ(blob.countChunksToSave(), 0u);
}

}  // namespace clip_blob_clipboard_read_test
}  // namespace capture::testing
