// Which chunks a blob keeps: the redundancy rules under each option, the save decision and
// the one-pass erase.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/clip_blob.h"
#include "clip_blob_test_support.h"
#include "platform/desktop/clipboard_formats.h"

namespace capture::testing {
using desktop::kCfBitmap;
using desktop::kCfDib;
using desktop::kCfDibV5;
using desktop::kCfEnhMetafile;
using desktop::kCfHdrop;
using desktop::kCfLocale;
using desktop::kCfMetafilePict;
using desktop::kCfOemText;
using desktop::kCfText;
using desktop::kCfUnicodeText;

namespace {

// Each value is a separate bit, so a row can combine options with | and ApplyOptions can test them
// one at a time. Two options sharing a bit would switch each other on.
enum Option : unsigned {
  kNoOption = 0,
  kSkipBitmap = 1,
  kSkipImages = 2,
  kSkipLocale = 4,
  kSkipUnicode = 8,
  kSkipRichText = 16,
  kSkipHtml = 32,
  kSkipOther = 64,
  kDropAll = 128,
};

// Writes all eight switches, also those whose bit is clear. The table test uses one blob for its
// rows, so an option left from the preceding row is turned off here rather than carried over.
void ApplyOptions(KvClipBlob& blob, unsigned options) {
  blob.setSkipBitmap(options & kSkipBitmap);
  blob.setSkipImages(options & kSkipImages);
  blob.setSkipLocale(options & kSkipLocale);
  blob.setSkipUnicode(options & kSkipUnicode);
  blob.setSkipRichText(options & kSkipRichText);
  blob.setSkipHtml(options & kSkipHtml);
  blob.setSkipOther(options & kSkipOther);
  blob.setDropAll(options & kDropAll);
}

// Registered formats the cases use, by name.
struct Named {
  // The ids are filled by position in the test below (rich text, HTML, PNG, custom), so reordering
  // these fields would silently give the rows the wrong formats.
  std::uint32_t rtf, html, png, custom;
};

// `saved` needs one entry per chunk. The checking loop runs over `saved`, so a shorter list would
// leave the last chunks unchecked, apart from their share in the count.
struct RedundancyCase {
  const char* name;
  unsigned options;
  std::vector<KvClipFormatChunk> chunks;
  std::vector<bool> saved;  // shouldSaveChunk per chunk
  // Comes last with a default so that rows can omit it. The loaded DIB and DIBV5 row is the one
  // that sets it to false.
  bool captured = true;     // positions 0, 1, ... (else -1, as loaded)
};

// Builds the table from the ids the registry handed out, since registered formats have no fixed
// number to write into a static table.
std::vector<RedundancyCase> Cases(const Named& n) {
  // The explicit length keeps the closing NUL in the string, because a plain literal would stop
  // before it. The OEM rows depend on this: against these 4 bytes, "abc" with 3 is redundant and
  // "ab" with 2 is kept.
  const std::string abc0("abc\0", 4);
  // The same letters as little-endian 16-bit units, 4 units in 8 bytes including the NUL. Each
  // high byte is zero, which is what lets this form count as a repeat of the one-byte text.
  const std::string wide_abc0("a\0b\0c\0\0\0", 8);
  const std::string image = "BM..";
  return {
      {"text, OEM and Unicode of the same letters keep only CF_TEXT", kNoOption,
       {MakeChunk(kCfText, abc0), MakeChunk(kCfOemText, abc0),
        MakeChunk(kCfUnicodeText, wide_abc0)},
       {true, false, false}},
      {"OEM one byte shorter than the text is redundant", kNoOption,
       {MakeChunk(kCfText, abc0), MakeChunk(kCfOemText, "abc")}, {true, false}},
      {"OEM two bytes shorter is kept", kNoOption,
       {MakeChunk(kCfText, abc0), MakeChunk(kCfOemText, "ab")}, {true, true}},
      {"OEM with other bytes is kept", kNoOption,
       {MakeChunk(kCfText, "abc"), MakeChunk(kCfOemText, "abd")}, {true, true}},
      {"skip other drops OEM text", kSkipOther, {MakeChunk(kCfOemText, "abd")}, {false}},
      {"Unicode without the text's NUL is redundant", kNoOption,
       {MakeChunk(kCfText, abc0), MakeChunk(kCfUnicodeText, std::string("a\0b\0c\0", 6))},
       {true, false}},
      {"Unicode with a non-zero high byte is kept", kNoOption,
       {MakeChunk(kCfText, "h\x80"), MakeChunk(kCfUnicodeText, std::string("h\0\xAC\x20", 4))},
       {true, true}},
      {"Unicode alone is kept", kNoOption, {MakeChunk(kCfUnicodeText, wide_abc0)}, {true}},
      {"skip Unicode drops it", kSkipUnicode, {MakeChunk(kCfUnicodeText, wide_abc0)}, {false}},
      {"DIB captured first wins over DIBV5", kNoOption,
       {MakeChunk(kCfDib, image), MakeChunk(kCfDibV5, image)}, {true, false}},
      {"DIBV5 captured first wins over DIB", kNoOption,
       {MakeChunk(kCfDibV5, image), MakeChunk(kCfDib, image)}, {true, false}},
      {"loaded DIB and DIBV5 are both kept", kNoOption,
       {MakeChunk(kCfDib, image), MakeChunk(kCfDibV5, image)}, {true, true}, false},
      {"skip images drops DIB, DIBV5 and CF_BITMAP but not PNG", kSkipImages,
       {MakeChunk(kCfDib, image), MakeChunk(kCfDibV5, image), MakeChunk(kCfBitmap, ""),
        MakeChunk(n.png, image)},
       {false, false, false, true}},
      {"skip CF_BITMAP drops only CF_BITMAP", kSkipBitmap,
       {MakeChunk(kCfBitmap, ""), MakeChunk(kCfDib, image)}, {false, true}},
      {"metafile picture beside an enhanced metafile is redundant", kNoOption,
       {MakeChunk(kCfMetafilePict, "m"), MakeChunk(kCfEnhMetafile, "e")}, {false, true}},
      {"metafile picture alone is kept", kNoOption, {MakeChunk(kCfMetafilePict, "m")}, {true}},
      {"skip locale", kSkipLocale,
       {MakeChunk(kCfLocale, "1234"), MakeChunk(kCfText, "a")}, {false, true}},
      {"skip rich text drops the rich-text name only", kSkipRichText,
       {MakeChunk(n.rtf, "{\\rtf1}"), MakeChunk(n.html, "<b>")}, {false, true}},
      {"skip HTML drops the HTML name only", kSkipHtml,
       {MakeChunk(n.rtf, "{\\rtf1}"), MakeChunk(n.html, "<b>")}, {true, false}},
      {"skip other spares text, images, rich text and HTML", kSkipOther,
       {MakeChunk(n.custom, "c"), MakeChunk(kCfHdrop, "f"), MakeChunk(kCfText, "t"),
        MakeChunk(n.png, image), MakeChunk(n.rtf, "r"), MakeChunk(n.html, "h"),
        MakeChunk(kCfLocale, "1234")},
       {false, false, true, true, true, true, true}},
      {"drop all makes everything redundant", kDropAll,
       {MakeChunk(kCfText, "t"), MakeChunk(n.png, image)}, {false, false}},
  };
}

TEST(ClipBlobRedundancy, RulesPerFormatAndOption) {
  BlobFixture f;
  const Named n{f.registry.RegisterFormat("Rich Text Format"),
                f.registry.RegisterFormat("HTML Format"), f.registry.RegisterFormat("PNG"),
                f.registry.RegisterFormat("Custom")};
  // The registry lives as long as the fixture, so the ids in `n` stay valid for each row while the
  // blob is emptied and filled again.
  for (RedundancyCase& row : Cases(n)) {
    SCOPED_TRACE(row.name);
    // The checks index chunks from 0, so the preceding row's chunks have to be gone before this
    // row's are added.
    f.blob.reset();
    ApplyOptions(f.blob, row.options);
    if (row.captured) {
      // Capture takes the vector by value and numbers its own copy, so the chunks in the row keep
      // position -1.
      f.Capture(row.chunks);
    } else {
      // Appending directly leaves the position at -1, so neither image counts as captured after
      // the other. That is why DIB and DIBV5 are both kept here, while the same pair with
      // positions 0 and 1 loses its second chunk.
      for (KvClipFormatChunk& chunk : row.chunks) f.blob.appendChunk(chunk);
    }
    std::size_t expected_count = 0;
    for (std::size_t i = 0; i < row.saved.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(f.blob.getChunkAt(i).shouldSaveChunk(f.blob), row.saved[i]);
      // No row clears a save flag, so redundancy alone decides and the two answers must be exact
      // opposites.
      EXPECT_EQ(f.blob.getChunkAt(i).isRedundantInBlob(f.blob), !row.saved[i]);
      expected_count += row.saved[i] ? 1 : 0;
    }
    // Checks the blob's own count against the per-chunk decisions. For the text, OEM and Unicode
    // row, both must come to 1.
    EXPECT_EQ(f.blob.countChunksToSave(), expected_count);
  }
}

// A cleared save flag must keep a chunk out of the save count and out of the saved formats, even
// though the chunk stays in the list.
TEST(ClipBlobRedundancy, SaveFlagAndSavedFormats) {
  BlobFixture f;
  // The letter differs from the "t" of CF_TEXT, so the Unicode chunk is not redundant and its
  // cleared flag is the one reason left for rejecting it.
  KvClipFormatChunk rejected = MakeChunk(kCfUnicodeText, std::string("q\0", 2));
  rejected.setSaveFlag(false);
  f.Capture({MakeChunk(kCfText, "t"), rejected});
  EXPECT_FALSE(f.blob.getChunkAt(1).shouldSaveChunk(f.blob));
  EXPECT_EQ(f.blob.countChunksToSave(), 1u);
  EXPECT_TRUE(f.blob.hasSavedFormat(kCfText));
  EXPECT_FALSE(f.blob.hasSavedFormat(kCfUnicodeText));
  // The locale was never captured, so this covers an absent format, while the line before covers
  // one that is present but rejected.
  EXPECT_FALSE(f.blob.hasSavedFormat(kCfLocale));
  EXPECT_TRUE(f.blob.hasChunksToSave());
}

TEST(ClipBlobRedundancy, EraseJudgesEachChunkAgainstTheShortenedList) {
  BlobFixture f;
  KvClipFormatChunk first = MakeChunk(kCfText, "t");
  KvClipFormatChunk second = MakeChunk(kCfLocale, "1234");
  // These two chunks exist to be erased ahead of the images. Their removal shifts the list indexes
  // while the stored positions stay as they were.
  first.setSaveFlag(false);
  second.setSaveFlag(false);
  f.Capture({first, second, MakeChunk(kCfDib, "d"), MakeChunk(kCfDibV5, "v")});
  // Before the erase the earlier-captured DIB is the one kept.
  EXPECT_TRUE(f.blob.getChunkAt(2).shouldSaveChunk(f.blob));
  // DIB sits at index 2, below DIBV5's position 3, so DIBV5 is the redundant one as long as
  // nothing has been erased.
  EXPECT_FALSE(f.blob.getChunkAt(3).shouldSaveChunk(f.blob));
  // Once the first two chunks are gone, DIB (position 2) is at index 0 and DIBV5 (position 3) at
  // index 1. DIB is judged next, and 1 is below 2, so it is erased. DIBV5 then has no twin left
  // and stays.
  f.blob.eraseUnsavedChunks();
  // With two chunks gone, DIBV5's list index falls below DIB's position: DIB goes, DIBV5 stays.
  ASSERT_EQ(f.blob.getChunkCount(), 1u);
  EXPECT_EQ(f.blob.getChunkAt(0).getFormatId(), kCfDibV5);
  EXPECT_EQ(f.blob.getChunkAt(0).getPosition(), 3);  // positions are not renumbered
}

TEST(ClipBlobRedundancy, IgnoreFormatsDropTheCapture) {
  struct Case {
    const char* name;
    bool obey;
    bool viewer_ignore, placed;
    bool drop_all;
  };
  // The last row turns obeying off and still expects a drop, which shows that the option governs
  // the viewer marker but not the placed marker.
  const Case cases[] = {
      {"nothing private", true, false, false, false},
      {"viewer ignore obeyed", true, true, false, true},
      {"viewer ignore not obeyed", false, true, false, false},
      {"our own marker always drops", false, false, true, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // A new fixture for each row, so a drop switched on by one row cannot reach the next.
    BlobFixture f;
    f.blob.setObeySecurityIgnore(row.obey);
    f.blob.appendChunk(MakeChunk(kCfText, "t"));
    // The marker carries no data, as its presence in the list is what counts.
    if (row.viewer_ignore) f.blob.appendChunk(MakeChunk(f.blob.getViewerIgnoreFormatId(), ""));
    if (row.placed) f.blob.appendChunk(MakeChunk(f.blob.getPlacedFormatId(), ""));
    // Has to run after the markers are appended, because it looks for them among the blob's
    // chunks.
    f.blob.checkIgnoreFormats();
    EXPECT_EQ(f.blob.getDropAll(), row.drop_all);
    // The CF_TEXT chunk would otherwise be saved, so a count of zero can come only from the drop.
    EXPECT_EQ(f.blob.countChunksToSave() == 0, row.drop_all);
  }
}

}  // namespace
}  // namespace capture::testing
