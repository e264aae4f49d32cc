/*
 * Checks the short texts derived from a clip: the stored excerpt, the one-line excerpt and the
 * list of format tags. The excerpt is limited twice, first on the raw text and again after
 * escaping has lengthened it, and the cases cover both cuts.
 */
#include "capture/clip_row_texts.h"

#include <gtest/gtest.h>

#include "clip_blob_test_support.h"
#include "platform/desktop/clipboard_formats.h"

namespace capture {
namespace {

// In "ab\tcd" with a limit of 3, the TAB is the third character and survives the cut, so the
// result has 4 characters once it is escaped.
TEST(ClipRowTexts, ExcerptCutsFirstThenEscapesAndFitsTheField) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t max;
    std::string excerpt;
  };
  const Case cases[] = {
      {"short text", "abc", 100, "abc"},
      {"CR LF and TAB escaped", "a\r\nb\tc", 100, "a\\nb\\tc"},
      {"lone CR and LF stay", "a\rb\nc", 100, "a\rb\nc"},
      {"cut before escaping", "ab\tcd", 3, "ab\\t"},
      {"pair cut in half keeps its CR", "ab\r\ncd", 3, "ab\r"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MakeClipExcerpt(row.text, row.max), row.excerpt);
  }
}

TEST(ClipRowTexts, EscapesThatOutgrowTheFieldAreCutToIt) {
  // 254 TABs make 508 characters of escapes; the field keeps 255 of them.
  std::string expected;
  while (expected.size() < kExcerptFieldSize) expected += "\\t";
  // The loop adds two characters at a time and overshoots to 256. Cutting to 255 leaves a lone
  // backslash at the end, so an escape may be split.
  expected.resize(kExcerptFieldSize);
  EXPECT_EQ(MakeClipExcerpt(std::string(254, '\t'), 254), expected);
}

TEST(ClipRowTexts, ShortExcerptIsTheFirstLineUpTo50Characters) {
  EXPECT_EQ(MakeShortExcerpt(""), "empty");
  EXPECT_EQ(MakeShortExcerpt("one\r\ntwo"), "one");
  EXPECT_EQ(MakeShortExcerpt("one\ntwo"), "one");
  EXPECT_EQ(MakeShortExcerpt(std::string(60, 'x')), std::string(50, 'x'));
}

TEST(ClipRowTexts, FormatTagsInTheirOrder) {
  testing::BlobFixture fixture;
  EXPECT_EQ(ClipFormatTags(fixture.blob), "");
  fixture.Capture({testing::MakeChunk(desktop::kCfText, "hi"),
                   testing::MakeChunk(desktop::kCfUnicodeText, std::string("h\0i\0", 4)),
                   testing::MakeChunk(desktop::kCfDib, std::string(40, '\1'))});
  // The Unicode text repeats CF_TEXT and is redundant for saving, yet it still gets its UNI tag.
  EXPECT_EQ(ClipFormatTags(fixture.blob), "TXT,UNI,IMG");
}

}  // namespace
}  // namespace capture
