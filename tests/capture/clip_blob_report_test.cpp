// The summary, blob report, chunk lines and notes of four typical clips, and the content
// queries and page address the clip row and views ask for.
#include <gtest/gtest.h>

#include <string>

#include "capture/clip_blob.h"
#include "clip_blob_test_support.h"
#include "platform/desktop/clipboard_formats.h"

namespace capture::testing {
using desktop::kCfBitmap;
using desktop::kCfDib;
using desktop::kCfDibV5;
using desktop::kCfHdrop;
using desktop::kCfLocale;
using desktop::kCfOemText;
using desktop::kCfText;
using desktop::kCfUnicodeText;

namespace {

// Gives the value's four bytes with the lowest first, so Le32(20) is 14 00 00 00 in hex.
std::string Le32(std::uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// Hello copied from an editor: the OEM and Unicode forms repeat CF_TEXT.
void FillTextClip(BlobFixture& f) {
  // The length of 6 takes in the closing NUL, and the report accordingly shows 6b for a
  // five-letter word.
  const std::string hello("Hello\0", 6);
  // The third argument is the retrieval time in ms that the report prints as the query time.
  // CF_TEXT comes first and the OEM and Unicode forms repeat it, so those two are expected as
  // NOSAVE.
  f.Capture({MakeChunk(kCfText, hello, 2),
             MakeChunk(kCfLocale, std::string("\x09\x04\x00\x00", 4), 1),
             MakeChunk(kCfOemText, hello, 0),
             MakeChunk(kCfUnicodeText, std::string("H\0e\0l\0l\0o\0\0\0", 12), 1)});
  // Set by hand to the sum of the chunk times, 2 + 1 + 0 + 1. The clips that leave it unset have
  // no scan time line in their expected reports.
  f.blob.setScanTime(4);
}

// A bitmap stored as an external image file, its DIBV5 twin and the unread CF_BITMAP.
void FillImageClip(BlobFixture& f) {
  KvClipFormatChunk dib = MakeChunk(kCfDib, std::string(4096, 'd'), 15);
  // Must come before Capture, which receives a copy of the chunk. The report then prints
  // [EXTERNAL] where the size of the 4096 bytes would stand.
  dib.markExternal();
  // The DIB is captured first, so its DIBV5 twin is the one reported as NOSAVE.
  f.Capture({dib, MakeChunk(kCfDibV5, std::string(2048, 'v'), 3),
             KvClipFormatChunk(kCfBitmap, nullptr, 0, "skipping CfBitmap format")});
  // The chunk's own error text and the blob's last error are kept separately. This call is what
  // produces the LAST ERROR line, while the chunk constructor's reason produces ERROR on the
  // CF_BITMAP line.
  f.blob.addError("skipping CfBitmap format", false);
  f.blob.setScanTime(18);
}

// One file from a file manager, with a shell list that a rule keeps out of the hash.
void FillFileListClip(BlobFixture& f) {
  // The report prints the id, C002 here, so registering another name before this one would change
  // the expected text.
  const std::uint32_t shell_list = f.registry.RegisterFormat("Shell IDList Array");
  // A DROPFILES header of five 32-bit fields. The first is the offset of the file list, 20, which
  // is the header's own size, and the last is zero for one-byte names. The path has 8 characters
  // and two NULs end the list, giving 20 + 10 = 30 bytes.
  const std::string drop = Le32(20) + Le32(0) + Le32(0) + Le32(0) + Le32(0) +
                           std::string("C:\\a.txt\0\0", 10);
  KvClipFormatChunk list = MakeChunk(shell_list, std::string(1300, 's'), 2);
  // Clearing the hash flag adds NOHASH to the chunk's line but does not stop it from being saved:
  // its 1300 bytes still count towards the 1.35kb total.
  list.setHashFlag(false);
  f.Capture({MakeChunk(kCfHdrop, drop, 1), list});
}

// Rich text from a word processor, its text kept in the clip row, and HTML with its header.
void FillRichTextClip(BlobFixture& f) {
  // Rich text is registered before HTML, which gives them C002 and C003 in the expected report.
  // Swapping the two lines would break it.
  const std::uint32_t rtf = f.registry.RegisterFormat("Rich Text Format");
  const std::uint32_t html = f.registry.RegisterFormat("HTML Format");
  KvClipFormatChunk text = MakeChunk(kCfText, std::string("Hi\0", 3), 1);
  // With its text external, the chunk adds no text bytes to the save size, though it still counts
  // among the 3 formats.
  text.markExternal();
  f.Capture({text, MakeChunk(rtf, std::string("{\\rtf1 Hi}\0", 11), 4),
             MakeChunk(html,
                       std::string("Version:0.9\r\nSourceURL:https://example.com/page\r\n"
                                   "<html>Hi</html>\0",
                                   65),
                       6)});
}

// `fill` is a function pointer, so each row can build its clip on a new fixture at the moment it
// is checked.
struct ReportCase {
  const char* name;
  void (*fill)(BlobFixture&);
  const char* summary;
  const char* report;
};

TEST(ClipBlobReport, GoldenTexts) {
  // The save sizes count more than the data. They fit 20 bytes per blob plus 17 per saved chunk,
  // or 13 for an external one: the text clip gives 20 + 2 * 17 + 6 + 4 = 64, the image clip 20 +
  // 13 + 17 = 50. The format count in the summary includes chunks that will not be saved.
  const ReportCase cases[] = {
      {"text clip", &FillTextClip, "64b (4 formats)",
       "4 format chunks.\n"
       "\n\"CF_TEXT\" [0001]: Hash 6CC97EE3 | 6b (query 2ms)"
       "\n\"CF_LOCALE\" [0010]: Hash 63980914 | 4b (query 1ms)"
       "\n\"CF_OEMTEXT\" [0007]: Hash 61D70EA4 | 6b (query 0ms) | NOSAVE"
       "\n\"CF_UNICODETEXT\" [000D]: Hash 7F679AB6 | 12b (query 1ms) | NOSAVE"
       "\n-----\n\n"
       "Extended (non-redundant) data save size: 64b\n"
       "Extended clipboard scan time: 4ms\n"
       "Hash: B8B555D0\n"},
      {"image clip", &FillImageClip, "50b (3 formats)",
       "3 format chunks.\n"
       "\n\"CF_DIB\" [0008]: Hash E4F0F7F3 |  [EXTERNAL] (query 15ms)"
       "\n\"CF_DIBV5\" [0011]: Hash E3955F84 | 2.00kb (query 3ms) | NOSAVE"
       "\n\"CF_BITMAP\" [0002]: Hash 8B4D1797 | 0b (query 0ms) | ERROR = skipping CfBitmap format"
       "\n-----\n\n"
       "Extended (non-redundant) data save size: 50b\n"
       "Extended clipboard scan time: 18ms\n"
       "Hash: 1CCE0C57\n"
       "LAST ERROR: skipping CfBitmap format\n"},
      {"file-list clip", &FillFileListClip, "1.35kb (2 formats)",
       "2 format chunks.\n"
       "\n\"CF_HDROP\" [000F]: Hash EDAFD9FA | 30b (query 1ms)"
       "\n\"Shell IDList Array\" [C002]: Hash 1AE281D7 | 1.27kb (query 2ms) | NOHASH"
       "\n-----\n\n"
       "Extended (non-redundant) data save size: 1.35kb\n"
       "Hash: 86454748\n"},
      {"rich-text clip", &FillRichTextClip, "143b (3 formats)",
       "3 format chunks.\n"
       "\n\"CF_TEXT\" [0001]: Hash 99F8B879 |  [EXTERNAL] (query 1ms)"
       "\n\"Rich Text Format\" [C002]: Hash 504D6838 | 11b (query 4ms)"
       "\n\"HTML Format\" [C003]: Hash 366E090B | 65b (query 6ms)"
       "\n-----\n\n"
       "Extended (non-redundant) data save size: 143b\n"
       "Hash: 7FD7BEF8\n"},
  };
  for (const ReportCase& row : cases) {
    SCOPED_TRACE(row.name);
    // A new registry per row makes registered ids start from the same number each time, which the
    // printed C002 and C003 rely on.
    BlobFixture f;
    row.fill(f);
    EXPECT_EQ(f.blob.getSummary(), row.summary);
    EXPECT_EQ(f.blob.getReport(true), row.report);
  }
}

TEST(ClipBlobReport, ShortReportEmptyBlobAndDropAll) {
  BlobFixture f;
  EXPECT_EQ(f.blob.getSummary(), "empty");
  EXPECT_EQ(f.blob.getReport(true),
            "No data format chunks.\n\n-----\n\n"
            "Extended (non-redundant) data save size: 0b\nHash: 00000000\n");
  f.blob.appendChunk(MakeChunk(kCfText, "a"));
  // Passing false leaves out the chunk lines and the separator but keeps the totals and the hash.
  EXPECT_EQ(f.blob.getReport(false),
            "1 format chunk.\nExtended (non-redundant) data save size: 38b\nHash: C1F78F63\n");
  f.blob.setDropAll(true);
  // The hash is computed again after the switch. With nothing left to save, the blob's hash is
  // expected to be 0, while the chunk line still shows its own C1F78F63.
  f.blob.computeHash();
  EXPECT_EQ(f.blob.getReport(true),
            "1 format chunk.\n\n\"CF_TEXT\" [0001]: Hash C1F78F63 | 1b (query 0ms) | NOSAVE"
            "\n-----\n\nExtended (non-redundant) data save size: 0b\nHash: 00000000\n"
            "NOTE: Blob will *NOT* be saved due to special ignore format found in clipboard.\n");
}

// The chunks are never appended to the blob, which is passed only as the context in which getNotes
// judges them.
TEST(ClipBlobReport, ChunkNotes) {
  BlobFixture f;
  KvClipFormatChunk external = MakeChunk(kCfText, "t");
  // The chunk was built with one byte, yet the notes call it empty as well as external, so marking
  // it external leaves no data inside it.
  external.markExternal();
  KvClipFormatChunk unsaved = MakeChunk(kCfLocale, "1234");
  // Each cleared flag brings a note of its own. The chunk still has its four bytes, so neither the
  // empty note nor the hash warning appears.
  unsaved.setSaveFlag(false);
  unsaved.setHashFlag(false);
  const struct {
    const char* name;
    KvClipFormatChunk chunk;
    const char* notes;
  } cases[] = {
      {"kept chunk with data", MakeChunk(kCfText, "t"), ""},
      {"external chunk", external,
       " * This data is stored outside the blob in the database or an external file\n"
       " * This format chunk is empty (data was not stored).\n"
       " * Hash value may not be accurate.\n"},
      {"rejected and unhashed chunk", unsaved,
       " * This data would not normally be saved to database (because it's redundant or "
       "ignored).\n"
       " * This data would not normally be included in the unique hash signature.\n"},
      {"placeholder with a reason", KvClipFormatChunk(kCfBitmap, nullptr, 0, "no data"),
       " * Error retrieving this data: no data\n * Hash value may not be accurate.\n"},
      {"empty chunk", MakeChunk(kCfDib, ""),
       " * This format chunk is empty (data was not stored).\n"
       " * Hash value may not be accurate.\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.chunk.getNotes(f.blob), row.notes);
  }
}

TEST(ClipBlobQueries, ContentOfTheFourClips) {
  BlobFixture text, image, files, rich;
  FillTextClip(text);
  FillImageClip(image);
  FillFileListClip(files);
  FillRichTextClip(rich);

  // True although the report marks this chunk NOSAVE. Being redundant does not hide a format from
  // this query, whereas a cleared save flag does hide rich text further down.
  EXPECT_TRUE(text.blob.hasUnicodeText());
  EXPECT_EQ(text.blob.getUnicodeText(), std::string("H\0e\0l\0l\0o\0\0\0", 12));
  EXPECT_FALSE(text.blob.hasImage());
  EXPECT_TRUE(text.blob.hasOtherFormat());  // OEM text counts as another format
  EXPECT_EQ(text.blob.getTextChunk()->getData(), std::string("Hello\0", 6));
  EXPECT_FALSE(text.blob.isOnlyExternalText());

  ASSERT_TRUE(image.blob.hasImage());
  EXPECT_EQ(image.blob.findImageChunk()->getFormatId(), kCfDib);  // external counts as data
  // A clip without text gives a null pointer, so callers have to test the result before reading
  // data through it.
  EXPECT_EQ(image.blob.getTextChunk(), nullptr);

  EXPECT_TRUE(files.blob.hasOtherFormat());
  EXPECT_FALSE(image.blob.hasOtherFormat());
  EXPECT_FALSE(files.blob.hasRichText());

  EXPECT_TRUE(rich.blob.hasRichText());
  EXPECT_TRUE(rich.blob.hasHtml());
  EXPECT_FALSE(rich.blob.hasUnicodeText());
  EXPECT_EQ(rich.blob.getRichText(), std::string("{\\rtf1 Hi}\0", 11));
  EXPECT_EQ(rich.blob.getHtmlSourceUrl(), "https://example.com/page");
  // The text is external, but the rich text and HTML are stored in the blob, so the external text
  // is not all there is.
  EXPECT_FALSE(rich.blob.isOnlyExternalText());
  // A rule rejects the rich text: no longer a saved format, though its data is still there.
  rich.blob.getChunkAt(1).setSaveFlag(false);
  EXPECT_FALSE(rich.blob.hasRichText());
  EXPECT_EQ(rich.blob.getRichText(), std::string("{\\rtf1 Hi}\0", 11));

  BlobFixture only_text;
  // The locale chunk is still due to be saved, which makes the first answer false. Skipping
  // locales removes it from the save, and the external text is then all that remains.
  only_text.Capture({MakeExternalChunk(kCfText), MakeChunk(kCfLocale, "1234")});
  EXPECT_FALSE(only_text.blob.isOnlyExternalText());
  only_text.blob.setSkipLocale(true);
  EXPECT_TRUE(only_text.blob.isOnlyExternalText());
}

TEST(ClipBlobQueries, HtmlSourceUrl) {
  const struct {
    const char* name;
    std::string html;
    const char* url;
  } cases[] = {
      {"header before the markup", "Version:0.9\r\nSourceURL:http://a.b/c\r\n<p>x</p>",
       "http://a.b/c"},
      {"address up to a lone LF", "SourceURL:http://a.b/c\nStartHTML:1\n<p>", "http://a.b/c"},
      {"address up to the end of the text", "<SourceURL:http://x", ""},
      {"SourceURL only inside the markup", "Version:0.9\r\n<p>SourceURL:http://a.b</p>", ""},
      {"no markup at all", "SourceURL:http://a.b/c\r\n", ""},
      {"no SourceURL", "Version:0.9\r\n<p>x</p>", ""},
      {"about:blank", "SourceURL:about:blank\r\n<p>", ""},
      {"a browser's legacy window", "SourceURL:Chrom Legacy Window\r\n<p>", ""},
      {"the text ends at its NUL", std::string("SourceURL:http://a\0<p>", 22), ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    BlobFixture f;
    // Registers a different name from the "HTML Format" of the rich-text clip, which shows that
    // the blob accepts this one as HTML too.
    const std::uint32_t html = f.registry.RegisterFormat("CF_HTML");
    f.blob.appendChunk(MakeChunk(html, row.html));
    EXPECT_EQ(f.blob.getHtmlSourceUrl(), row.url);
  }
  // With no HTML chunk at all, the result is an empty string too.
  BlobFixture none;
  EXPECT_EQ(none.blob.getHtmlSourceUrl(), "");
}

}  // namespace
}  // namespace capture::testing
