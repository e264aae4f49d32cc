/*
 * Tests saving, loading and previewing text files, with raw byte helpers on the other side so that
 * line ends are compared exactly. Saving and loading both produce CR LF, but they differ in what
 * they take as a line break and in whether they add a final one. Each test works in its own
 * temporary folder.
 */
#include "util/kv_text_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/files.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// Strings with a zero byte are built with an explicit length, because a plain literal would be cut
// there.
struct BytesCase {
  const char* name;
  std::string input;
  std::string output;
};

// CR LF, a lone CR and a lone LF are one break each, and CR LF is matched as a pair first:
// "a\r\r\nb" has two breaks, not three. No final break is added.
TEST(SaveTextFile, WritesCrLfLineEnds) {
  const BytesCase cases[] = {
      {"CR, CR LF, no final break", "one\rtwo\r\nthree", "one\r\ntwo\r\nthree"},
      {"final CR LF", "one\r\n", "one\r\n"},
      {"final lone CR", "one\r", "one\r\n"},
      {"lone LF", "one\ntwo", "one\r\ntwo"},
      {"CR before CR LF: an empty line", "a\r\r\nb", "a\r\n\r\nb"},
      {"LF then CR: two breaks", "a\n\rb", "a\r\n\r\nb"},
      {"only a break", "\r\n", "\r\n"},
      {"empty text", "", ""},
      {"zero and high bytes kept", std::string("x\0\xe9y", 4), std::string("x\0\xe9y", 4)},
  };
  TempDir dir;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string path = dir / "out.txt";
    ASSERT_TRUE(Kvb_SaveTextFile(row.input, path));
    EXPECT_EQ(ReadFileBytes(path), row.output);
  }
  // The rows all wrote to the same path, so a second entry would be a leftover of some save.
  EXPECT_EQ(os::ListDirectory(dir.str())->size(), 1u);
}

// The new text is shorter than the old one, so any bytes left from the old file would show after
// it.
TEST(SaveTextFile, ReplacesALongerFile) {
  TempDir dir;
  WriteFileBytes(dir / "t.txt", "old line one\r\nold line two\r\n");
  ASSERT_TRUE(Kvb_SaveTextFile("new", dir / "t.txt"));
  EXPECT_EQ(ReadFileBytes(dir / "t.txt"), "new");
}

TEST(SaveTextFile, FailsWhenTheFileCannotBeCreated) {
  TempDir dir;
  // The parent folder does not exist, and saving does not create it.
  EXPECT_FALSE(Kvb_SaveTextFile("x", dir / "missing/t.txt"));
}

// Only LF and CR LF end a line here, while a lone CR is kept, unlike in saving. Text loaded from
// "a\rb" therefore gains a line break when it is saved again. A last line without an end gets one,
// but an empty file stays empty.
TEST(LoadTextFile, EndsEveryLineWithCrLf) {
  const BytesCase cases[] = {
      {"two lines, no final line end", "one\r\ntwo", "one\r\ntwo\r\n"},
      {"final line end adds no empty line", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
      {"LF line ends", "a\nb\n", "a\r\nb\r\n"},
      {"a lone CR is a character", "a\rb", "a\rb\r\n"},
      {"CR before CR LF", "a\r\r\nb", "a\r\r\nb\r\n"},
      {"empty lines", "\r\n\r\n", "\r\n\r\n"},
      {"empty file", "", ""},
      {"zero and high bytes kept", std::string("x\0\xe9", 3), std::string("x\0\xe9\r\n", 5)},
  };
  TempDir dir;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    WriteFileBytes(dir / "in.txt", row.input);
    std::string text = "stale";
    ASSERT_TRUE(Kvb_LoadTextFile(text, dir / "in.txt"));
    EXPECT_EQ(text, row.output);
  }
}

// On failure the old text is cleared, so a caller that must keep it has to load into another
// string. A folder given as the path fails in the same way.
TEST(LoadTextFile, FailsWithAnEmptyTextWhenItCannotRead) {
  TempDir dir;
  std::string text = "stale";
  EXPECT_FALSE(Kvb_LoadTextFile(text, dir / "missing.txt"));
  EXPECT_EQ(text, "");
  text = "stale";
  EXPECT_FALSE(Kvb_LoadTextFile(text, dir.str()));
  EXPECT_EQ(text, "");
}

// The round trip is exact because the text already ends each line with CR LF; without the last
// one, loading would add it.
TEST(LoadTextFile, ReadsBackWhatWasSaved) {
  TempDir dir;
  const std::string text = "first\r\nsecond\r\n\r\nfourth\r\n";
  ASSERT_TRUE(Kvb_SaveTextFile(text, dir / "t.txt"));
  std::string loaded;
  ASSERT_TRUE(Kvb_LoadTextFile(loaded, dir / "t.txt"));
  EXPECT_EQ(loaded, text);
}

// Trailing control characters are removed before the cut at the first zero byte: in "ab\n\0cd" the
// line feed is not at the end yet and so survives. The accented letter guards against a signed
// comparison, in which a byte above 127 is negative and would pass for a control character.
TEST(ReadTextFileHead, TakesTheHeadAsText) {
  const BytesCase cases[] = {
      {"trailing control characters go", "abc\r\n\t\x01", "abc"},
      {"a trailing blank stays", "ab ", "ab "},
      {"an accented last letter stays", "caf\xe9", "caf\xe9"},
      {"cut at the first zero byte", std::string("ab\0cd", 5), "ab"},
      {"control characters before a zero byte stay", std::string("ab\n\0cd", 6), "ab\n"},
      {"only control characters", "\r\n\x1f", ""},
      {"empty file", "", ""},
  };
  TempDir dir;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    WriteFileBytes(dir / "head.txt", row.input);
    EXPECT_EQ(Kvb_ReadTextFileHead(dir / "head.txt"), row.output);
  }
}

TEST(ReadTextFileHead, StopsAt256000Bytes) {
  TempDir dir;
  // The file has 300000 bytes, and the change of letter lies one byte before the limit, so exactly
  // one 'b' must come through.
  WriteFileBytes(dir / "big.txt", std::string(255999, 'a') + std::string(44001, 'b'));
  EXPECT_EQ(Kvb_ReadTextFileHead(dir / "big.txt"), std::string(255999, 'a') + "b");
}

// The result is the same as for an empty file, so a caller can't tell the two apart.
TEST(ReadTextFileHead, IsEmptyForAFileItCannotRead) {
  TempDir dir;
  EXPECT_EQ(Kvb_ReadTextFileHead(dir / "missing.txt"), "");
  EXPECT_EQ(Kvb_ReadTextFileHead(dir.str()), "");
}

}  // namespace
