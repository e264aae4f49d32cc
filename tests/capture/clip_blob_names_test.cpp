// The blob's format-name table, format descriptions and the format tests built on names.
#include <gtest/gtest.h>

#include <string>

#include "capture/clip_blob.h"
#include "capture/clip_blob_bcb.h"
#include "capture/clip_blob_error.h"
#include "clip_blob_test_support.h"
#include "platform/desktop/clipboard_formats.h"
#include "platform/os/last_error.h"
#include "platform/sim/sim_clipboard.h"

namespace capture::testing {
using desktop::kCfBitmap;
using desktop::kCfDib;
using desktop::kCfLocale;
using desktop::kCfOemText;
using desktop::kCfText;
using desktop::kCfTiff;
using desktop::kCfUnicodeText;

namespace clip_blob_names_test {

// Covers how the blob turns format ids into names and back, and the decisions that rest on those
// names. Looking up an id asks the desktop once and keeps the answer in the blob's table; the way
// back from a name reads that table alone, so an id must have been looked up first. Rich-text,
// HTML and image tests on a chunk take the blob as an argument to get at the names. The last tests
// cover chunk defaults, the joining of error texts and the restoring of external files.
TEST(ClipBlobNames, StandardRegisteredAndUnknownIds) {
  BlobFixture f;
  const std::uint32_t png = f.registry.RegisterFormat("image/png");
  struct Case {
    std::uint32_t id;
    const char* name;
    const char* description;
  };
  // The description pads the id to at least four hex digits: 142 gives 008E, while 0x12345 keeps
  // its five. C000 and C001 are already taken, which is why the first format registered here gets
  // C002.
  const Case cases[] = {
      {1, "CF_TEXT", "\"CF_TEXT\" [0001]"},
      {142, "CF_DSPENHMETAFILE", "\"CF_DSPENHMETAFILE\" [008E]"},
      {1023, "CF_GDIOBJLAST", "\"CF_GDIOBJLAST\" [03FF]"},
      {png, "image/png", "\"image/png\" [C002]"},
      {0xC000, "Clipboard Viewer Ignore", "\"Clipboard Viewer Ignore\" [C000]"},
      {0xC001, "QVN Placed Clipboard", "\"QVN Placed Clipboard\" [C001]"},
      {18, "unknown format", "\"unknown format\" [0012]"},
      {0x12345, "unknown format", "\"unknown format\" [12345]"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(f.blob.getFormatName(row.id), row.name);
    EXPECT_EQ(f.blob.describeFormat(row.id), row.description);
  }
  KvClipFormatChunk chunk(png);
  // The short name drops the "image/" part; a name without it stays whole.
  EXPECT_EQ(chunk.getShortFormatName(f.blob), "png");
  EXPECT_EQ(KvClipFormatChunk(kCfText).getShortFormatName(f.blob), "CF_TEXT");
}

TEST(ClipBlobNames, TheDesktopIsAskedOncePerId) {
  BlobFixture f;
  // The failed lookup is kept too, so an unknown id costs no second query.
  EXPECT_EQ(f.blob.getFormatName(0xC0DE), "unknown format");
  const int asked = f.registry.NameQueryCount();
  EXPECT_EQ(f.blob.getFormatName(0xC0DE), "unknown format");
  EXPECT_EQ(f.registry.NameQueryCount(), asked);
  // A standard name never reaches the desktop.
  f.blob.getFormatName(kCfUnicodeText);
  EXPECT_EQ(f.registry.NameQueryCount(), asked);
}

TEST(ClipBlobNames, IdFromNameKnowsOnlyNamesLookedUpBefore) {
  BlobFixture f;
  const std::uint32_t html = f.registry.RegisterFormat("HTML Format");
  EXPECT_EQ(f.blob.getFormatIdFromName("CF_UNICODETEXT"), 13);
  // Names match by exact case. The result is signed so that -1 can mean not found, hence the casts
  // below.
  EXPECT_EQ(f.blob.getFormatIdFromName("cf_unicodetext"), -1);
  EXPECT_EQ(f.blob.getFormatIdFromName("HTML Format"), -1);  // never asked the desktop
  f.blob.getFormatName(html);
  EXPECT_EQ(f.blob.getFormatIdFromName("HTML Format"), static_cast<std::int32_t>(html));
  f.blob.reset();  // the table only grows
  EXPECT_EQ(f.blob.getFormatIdFromName("HTML Format"), static_cast<std::int32_t>(html));
  // Standard names come first in the table and looked-up names follow, so "HTML Format" stands
  // right after CF_GDIOBJLAST.
  EXPECT_EQ(f.blob.getKnownFormatNames().substr(0, 27), "CF_TEXT, CF_BITMAP, CF_META");
  EXPECT_NE(f.blob.getKnownFormatNames().find("CF_GDIOBJLAST, HTML Format"), std::string::npos);
}

TEST(ClipBlobNames, FormatTests) {
  BlobFixture f;
  const std::uint32_t rtf = f.registry.RegisterFormat("CF_RTF");
  const std::uint32_t html = f.registry.RegisterFormat("CF_HTML");
  const std::uint32_t jpg = f.registry.RegisterFormat("JPG");
  const std::uint32_t custom = f.registry.RegisterFormat("Custom");
  struct Case {
    const char* name;
    std::uint32_t id;
    bool plain, unicode, rich, is_html, image, other;
  };
  // The groups are not a clean split: CF_OEMTEXT counts as both plain text and other, while
  // CF_LOCALE and CF_BITMAP belong to none. CF_RTF, CF_HTML and JPG are registered ids, so they
  // are known by name and not by number.
  const Case cases[] = {
      {"CF_TEXT", kCfText, true, false, false, false, false, false},
      {"CF_OEMTEXT", kCfOemText, true, false, false, false, false, true},
      {"CF_UNICODETEXT", kCfUnicodeText, false, true, false, false, false, false},
      {"CF_RTF", rtf, false, false, true, false, false, false},
      {"CF_HTML", html, false, false, false, true, false, false},
      {"CF_DIB", kCfDib, false, false, false, false, true, false},
      {"CF_TIFF", kCfTiff, false, false, false, false, true, false},
      {"JPG", jpg, false, false, false, false, true, false},
      {"CF_LOCALE", kCfLocale, false, false, false, false, false, false},
      {"CF_BITMAP", kCfBitmap, false, false, false, false, false, false},
      {"Custom", custom, false, false, false, false, false, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The chunk has an id and no data, so the answers depend on the format alone.
    const KvClipFormatChunk chunk(row.id);
    EXPECT_EQ(chunk.isPlainTextFormat(), row.plain);
    EXPECT_EQ(chunk.isUnicodeTextFormat(), row.unicode);
    EXPECT_EQ(chunk.isRichTextFormat(f.blob), row.rich);
    EXPECT_EQ(chunk.isHtmlFormat(f.blob), row.is_html);
    EXPECT_EQ(chunk.isImageFormat(f.blob), row.image);
    EXPECT_EQ(chunk.isOtherFormat(f.blob), row.other);
  }
}

TEST(ClipBlobNames, ChunkConstructionAndReset) {
  const char bytes[] = {'a', '\0', 'b'};
  KvClipFormatChunk chunk(kCfText, bytes, 3, "why");
  // The length is passed in, so the NUL in the middle does not end the data.
  EXPECT_EQ(chunk.getData(), std::string(bytes, 3));
  EXPECT_EQ(chunk.getLength(), 3);
  EXPECT_EQ(chunk.getErrorText(), "why");
  EXPECT_TRUE(chunk.hasNoStoredData());  // the error text says the data is not the format's
  // A null pointer gives an empty chunk whatever length comes with it.
  EXPECT_EQ(KvClipFormatChunk(kCfText, nullptr, 5, "").getLength(), 0);
  chunk.markExternal();
  EXPECT_TRUE(chunk.isExternal());
  EXPECT_EQ(chunk.getLength(), 0);
  // After a reset both flags are true again, so a reused chunk is saved and hashed unless someone
  // turns them off.
  chunk.reset();
  EXPECT_EQ(chunk.getFormatId(), 0u);
  EXPECT_FALSE(chunk.isExternal());
  EXPECT_EQ(chunk.getPosition(), -1);
  EXPECT_TRUE(chunk.getSaveFlag());
  EXPECT_TRUE(chunk.getHashFlag());
  EXPECT_EQ(chunk.getErrorText(), "");
}

TEST(ClipBlobErrors, TextsJoinAndThrowWhenAsked) {
  BlobFixture f;
  f.blob.addError("first", false);
  f.blob.addError("second", false);
  EXPECT_EQ(f.blob.getLastError(), "first | second");
  // The text is added before the throw, so getLastError holds the third one even though the call
  // did not return.
  EXPECT_THROW(f.blob.addError("third", true), ClipBlobError);
  EXPECT_EQ(f.blob.getLastError(), "first | second | third");
  f.blob.clearLastError();
  // The system text comes from the last error code, so the test sets it first. With code 0 the
  // message stays as given; with 2 it gains "failed with error 2: " and the system's words.
  os::SetLastErrorCode(0);
  f.blob.addErrorWithSystemText("Failed to open clipboard", false);
  EXPECT_EQ(f.blob.getLastError(), "Failed to open clipboard");
  os::SetLastErrorCode(2);
  f.blob.addErrorWithSystemText("Open", false);
  // Compares the start alone, because the system's own wording can differ between platforms; rfind
  // with position 0 matches nowhere but at the start.
  EXPECT_EQ(f.blob.getLastError().rfind("Failed to open clipboard | Open failed with error 2: ", 0),
            0u);
}

// Stands in for the window that puts an image on the clipboard. It notes each call and returns an
// answer the test can change between calls.
class RecordingImageSetter : public ClipboardImageSetter {
 public:
  bool SetClipboardImageFromFile(const std::string& file_name, bool empty_first) override {
    // The suffix makes the flag visible in the recorded text, so the plain names expected below
    // also prove that empty_first was false.
    calls.push_back(file_name + (empty_first ? " (empty first)" : ""));
    return answer;
  }
  std::vector<std::string> calls;
  bool answer = true;
};

TEST(KvClipBlobBcb, RestoresExternalFilesThroughTheMainWindow) {
  sim::ClipboardFormatRegistrySim registry;
  RecordingImageSetter setter;
  sim::SimClipboard clipboard;
  KvClipBlobBcb blob(registry, clipboard, setter);
  // The calls go through the base type, which shows that the derived class's version is the one
  // that runs.
  KvClipBlob& as_blob = blob;
  EXPECT_TRUE(as_blob.restoreExternalDataFile("/tmp/clip.png"));
  setter.answer = false;
  // The setter's answer is passed back as the result, and the call is recorded even when it fails.
  EXPECT_FALSE(as_blob.restoreExternalDataFile("b.bmp"));
  EXPECT_EQ(setter.calls, (std::vector<std::string>{"/tmp/clip.png", "b.bmp"}));
  KvClipBlob plain(registry);
  // Without a setter the base blob has no way to restore a file and reports false.
  EXPECT_FALSE(plain.restoreExternalDataFile("/tmp/clip.png"));
}

}  // namespace clip_blob_names_test
}  // namespace capture::testing
