// Putting clip blobs back on the simulated clipboard, checked against golden traces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/clip_blob.h"
#include "capture/clip_blob_bcb.h"
#include "clip_blob_test_support.h"
#include "platform/desktop/clipboard_formats.h"
#include "platform/sim/sim_desktop.h"

namespace capture::testing {
namespace clip_blob_clipboard_restore_test {

using Bytes = std::vector<std::uint8_t>;

// Turns a string into clipboard bytes without adding a closing zero.
Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Takes the place of the loader for image files: it notes the name and puts bytes made from that
// name on the clipboard, so no real picture is needed.
class RecordingImageSetter : public ClipboardImageSetter {
 public:
  explicit RecordingImageSetter(desktop::Clipboard& clipboard) : clipboard_(clipboard) {}
  bool SetClipboardImageFromFile(const std::string& file_name, bool empty_first) override {
    files.push_back(file_name);
    // The restore has emptied the clipboard by now, and emptying it again would wipe the chunks
    // already put back.
    EXPECT_FALSE(empty_first);
    return clipboard_.SetData(desktop::kCfDib, B("dib of " + file_name));
  }
  std::vector<std::string> files;

 private:
  desktop::Clipboard& clipboard_;
};

class ClipboardRestoreTest : public ::testing::Test {
 protected:
  // Setter and blob keep to the desktop's clipboard, so the members are declared in the order they
  // depend on each other: desktop, setter, blob.
  ClipboardRestoreTest()
      : setter(desktop.clipboard()), blob(desktop.formats(), desktop.clipboard(), setter) {}

  void Add(KvClipFormatChunk chunk) { blob.appendChunk(std::move(chunk)); }
  // The formats the clipboard holds, in order.
  std::vector<desktop::ClipboardFormat> Held() {
    std::vector<desktop::ClipboardFormat> ids;
    for (const auto& entry : desktop.clipboard().Formats()) ids.push_back(entry.first);
    return ids;
  }
  static Bytes Marker() { return Bytes{0x01, 0x00}; }

  sim::SimDesktop desktop;
  RecordingImageSetter setter;
  KvClipBlobBcb blob;
};

TEST_F(ClipboardRestoreTest, AnEmptyBlobLeavesTheClipboardAlone) {
  EXPECT_TRUE(blob.restoreClipboardContents(nullptr, "", -1));
  // With nothing to put back the clipboard is not even opened, so what the user had there stays.
  EXPECT_EQ(desktop.clipboard().OpenAttempts(), 0);
}

// Follows a restore from the first call to the capture that it sets off. Without the marker, that
// capture would store the restored clip as a new one.
TEST_F(ClipboardRestoreTest, EveryChunkGoesBackWithThePlacedMarker) {
  int changes = 0;
  desktop.clipboard().SetChangeHandler([&](const desktop::ClipboardChange&) { ++changes; });
  desktop.clipboard().PutFromOtherProgram({{desktop::kCfOemText, B("old")}});
  // Lets the change made by the other program be announced first, so that it does not mix with the
  // count for the restore.
  desktop.RunFor(sim::SimClipboard::kDefaultNotifyDelayMs);
  ASSERT_EQ(changes, 1);
  changes = 0;
  Add(MakeChunk(desktop::kCfText, std::string("hi\0", 3)));
  Add(MakeChunk(desktop::kCfEnhMetafile, "emf bits"));
  Add(MakeChunk(desktop::kCfMetafilePict, std::string(16, 'h') + "wmf"));
  desktop.trace().Clear();
  EXPECT_TRUE(blob.restoreClipboardContents(nullptr, "", -1));
  const std::uint32_t placed = blob.getPlacedFormatId();
  // Chunks go back in blob order and the marker comes last, all between one open and one close.
  // The metafile has 16 header bytes and 3 of content, hence 19.
  EXPECT_EQ(desktop.trace().Text(),
            "0 clipboard open\n"
            "0 clipboard empty\n"
            "0 clipboard set 0001 3 bytes\n"
            "0 clipboard set 000E 8 bytes\n"
            "0 clipboard set 0003 19 bytes\n"
            "0 clipboard set C001 2 bytes\n"
            "0 clipboard close\n");
  EXPECT_EQ(Held(), (std::vector<desktop::ClipboardFormat>{desktop::kCfText,
                                                           desktop::kCfEnhMetafile,
                                                           desktop::kCfMetafilePict, placed}));
  EXPECT_EQ(*desktop.clipboard().Find(placed), Marker());
  EXPECT_EQ(*desktop.clipboard().Find(desktop::kCfText), B(std::string("hi\0", 3)));

  // The change is announced once, a little later, and the capture it starts drops the clip.
  desktop.RunFor(sim::SimClipboard::kDefaultNotifyDelayMs - 1);
  // One ms before the delay is up nothing has been announced. The next 5 ms pass that point, and
  // emptying plus four sets come through as a single change.
  EXPECT_EQ(changes, 0);
  desktop.RunFor(5);
  EXPECT_EQ(changes, 1);
  // A separate blob does the capture, so it can know the clip as placed only by what is on the
  // clipboard.
  KvClipBlob capture(desktop.formats(), desktop.clipboard());
  capture.storeClipboardContents(false);
  EXPECT_TRUE(capture.getDropAll());
  EXPECT_EQ(capture.countChunksToSave(), 0u);
}

// An external chunk carries no data of its own, so the text has to be handed in by the caller.
TEST_F(ClipboardRestoreTest, AnExternalTextChunkTakesTheForcedText) {
  Add(MakeExternalChunk(desktop::kCfText));
  EXPECT_TRUE(blob.restoreClipboardContents("abc", "", -1));
  // The text gets its closing zero on the way: three letters become 4 bytes.
  EXPECT_EQ(*desktop.clipboard().Find(desktop::kCfText), B(std::string("abc\0", 4)));
  EXPECT_EQ(*desktop.clipboard().Find(blob.getPlacedFormatId()), Marker());

  // Without a forced text there is nothing to put, and the call fails. The clipboard was emptied
  // before that, so the text of the first restore is gone, yet the marker is set all the same.
  EXPECT_FALSE(blob.restoreClipboardContents(nullptr, "", -1));
  EXPECT_EQ(desktop.clipboard().Find(desktop::kCfText), nullptr);
  EXPECT_EQ(*desktop.clipboard().Find(blob.getPlacedFormatId()), Marker());
}

// The file name is passed on to the image setter, while the ordinary chunk before it goes back
// from its own bytes.
TEST_F(ClipboardRestoreTest, AnExternalImageChunkIsLoadedFromTheForcedFile) {
  Add(MakeChunk(desktop::kCfText, std::string("t\0", 2)));
  Add(MakeExternalChunk(desktop::kCfDib));
  EXPECT_TRUE(blob.restoreClipboardContents(nullptr, "/clips/a.png", -1));
  EXPECT_EQ(setter.files, std::vector<std::string>{"/clips/a.png"});
  EXPECT_EQ(*desktop.clipboard().Find(desktop::kCfDib), B("dib of /clips/a.png"));
}

TEST_F(ClipboardRestoreTest, OneChunkAloneIsPutWithTheMarker) {
  const desktop::ClipboardFormat ids[] = {desktop::kCfText, desktop::kCfOemText,
                                          desktop::kCfUnicodeText, desktop::kCfLocale,
                                          desktop::kCfDib};
  // The contents carry their index, so the check can tell which chunk was taken.
  for (int i = 0; i < 5; ++i) Add(MakeChunk(ids[i], "chunk " + std::to_string(i)));
  EXPECT_TRUE(blob.restoreSingleChunk(2));
  // The other four are left out, and the marker goes along here too, so a capture drops this
  // restore as well.
  EXPECT_EQ(Held(), (std::vector<desktop::ClipboardFormat>{desktop::kCfUnicodeText,
                                                           blob.getPlacedFormatId()}));
  EXPECT_EQ(*desktop.clipboard().Find(desktop::kCfUnicodeText), B("chunk 2"));
}

TEST_F(ClipboardRestoreTest, ABlobThatCarriesTheMarkerGetsNoSecondOne) {
  // The blob's own marker keeps its place at the front. The trace has a single set of C001, where
  // a second one at the end would put the same format twice.
  Add(MakeChunk(blob.getPlacedFormatId(), std::string("\x01\x00", 2)));
  Add(MakeChunk(desktop::kCfText, "x"));
  desktop.trace().Clear();
  EXPECT_TRUE(blob.restoreClipboardContents(nullptr, "", -1));
  EXPECT_EQ(desktop.trace().Text(),
            "0 clipboard open\n"
            "0 clipboard empty\n"
            "0 clipboard set C001 2 bytes\n"
            "0 clipboard set 0001 1 bytes\n"
            "0 clipboard close\n");
}

// Opening, setting and closing are refused in turn. In each case the lower level's text comes
// first and the restore's own follows.
TEST_F(ClipboardRestoreTest, FailuresAreRecordedWithTheirTexts) {
  Add(MakeChunk(desktop::kCfText, "x"));
  desktop.clipboard().RefuseOpen(true);
  EXPECT_FALSE(blob.restoreClipboardContents(nullptr, "", -1));
  EXPECT_EQ(blob.getLastError(),
            "Failed to open clipboard | Failed to open clipboard for restoreClipboardContents");
  EXPECT_FALSE(blob.markClipboardAsPlaced());

  // Messages pile up until cleared, so each stage starts with an empty record.
  blob.clearLastError();
  desktop.clipboard().RefuseOpen(false);
  desktop.clipboard().RefuseData(true);
  EXPECT_FALSE(blob.restoreClipboardContents(nullptr, "", -1));
  // The refused chunk does not end the restore: the marker is still tried, and its failure gives
  // the second text.
  EXPECT_EQ(blob.getLastError(),
            "Failed to set clipboard data | Failed to set CBCF_CLIPBOARD_QVNPLACED clipboard data");

  blob.clearLastError();
  desktop.clipboard().RefuseData(false);
  desktop.clipboard().RefuseClose(true);
  // The data did reach the clipboard this time, but a failed close alone is enough for false.
  EXPECT_FALSE(blob.restoreClipboardContents(nullptr, "", -1));
  EXPECT_EQ(blob.getLastError(),
            "Failed to close clipboard | Failed to close clipboard for restoreClipboardContents");
  // The blob no longer counts the clipboard as open even though the close was refused.
  EXPECT_FALSE(blob.isClipboardOpen());
}

// Marking differs from restoring in that it does not empty the clipboard: the other program's text
// stays first and the marker is added behind it.
TEST_F(ClipboardRestoreTest, MarkingPutsOnlyTheMarkerOnTheHeldContents) {
  desktop.clipboard().PutFromOtherProgram({{desktop::kCfText, B("t")}});
  EXPECT_TRUE(blob.markClipboardAsPlaced());
  EXPECT_EQ(Held(), (std::vector<desktop::ClipboardFormat>{desktop::kCfText,
                                                           blob.getPlacedFormatId()}));
}

}  // namespace clip_blob_clipboard_restore_test
}  // namespace capture::testing
