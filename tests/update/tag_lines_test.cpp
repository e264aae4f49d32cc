/*
 * Checks how a tagged value is cut out of one line and then read from a file. A table drives the
 * line function with plain strings. The file tests write exact bytes through a fixture and call
 * the readers on the resulting path. The string that receives the value mostly starts as "old",
 * which shows that a failed read empties it.
 */
#include "update/tag_lines.h"

#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

TEST(TagValueInLine, TakesTheTextBetweenTheFirstTags) {
  struct Row {
    const char* name;
    std::string line;
    std::optional<std::string> value;
  };
  // A missing pair gives nullopt while an empty pair gives "", so callers can tell the two apart.
  // Spaces inside the tags belong to the value. The zero-byte row passes its length, 9 + 1 + 1 +
  // 10 = 21, because a string built from the bare literal would end at the zero.
  const Row rows[] = {
      {"plain", "<Version>1.2</Version>\r\n", "1.2"},
      {"text around counts for nothing", "x <Version> 1.2 </Version> y", " 1.2 "},
      {"empty value", "<Version></Version>", ""},
      {"first pair wins", "<Version>1</Version><Version>2</Version>", "1"},
      {"closing tag before opening", "</Version>1.2<Version>", std::nullopt},
      {"no closing tag", "<Version>1.2", std::nullopt},
      {"no opening tag", "1.2</Version>", std::nullopt},
      {"tags are case-sensitive", "<version>1.2</version>", std::nullopt},
      {"the line ends at a zero byte", std::string("<Version>1\0</Version>", 21), std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(update::TagValueInLine(row.line, "<Version>", "</Version>"), row.value);
  }
}

class TagFileTest : public ::testing::Test {
 protected:
  // Writes to the same version.txt on each call, so a second call in a test replaces the bytes of
  // the first.
  std::string File(const std::string& bytes) {
    const std::string path = dir_ / "version.txt";
    testing_support::WriteFileBytes(path, bytes);
    return path;
  }
  testing_support::TempDir dir_;
};

TEST_F(TagFileTest, ReadsTheFirstLineThatHoldsTheTag) {
  std::string value = "old";
  EXPECT_TRUE(KV_ReadTagFromFile(
      File("<Program_Version>2.0</Program_Version>\n<Program_Version>3.0</Program_Version>\n"),
      value, "Program_Version"));
  EXPECT_EQ(value, "2.0");
}

TEST_F(TagFileTest, ALastLineWithoutLineBreakIsNeverRead) {
  std::string value = "old";
  EXPECT_FALSE(KV_ReadTagFromFile(File("x\n<WhatsNewFile>a.txt</WhatsNewFile>"), value,
                                  "WhatsNewFile"));
  // The file was opened and read, yet the value is emptied because no complete line held the tag.
  EXPECT_EQ(value, "");
  EXPECT_TRUE(KV_ReadTagFromFile(File("x\n<WhatsNewFile>a.txt</WhatsNewFile>\n"), value,
                                 "WhatsNewFile"));
  EXPECT_EQ(value, "a.txt");
}

TEST_F(TagFileTest, LongLinesAreReadInPiecesThatCountAsLines) {
  // The tag pair straddles the 1023-byte piece boundary, so neither piece holds it.
  const std::string split(1020, 'x');
  std::string value;
  EXPECT_FALSE(KV_ReadTagFromFile(File(split + "<Override_WebPage>w</Override_WebPage>\n"), value,
                                  "Override_WebPage"));
  // A whole pair inside the second piece is found.
  const std::string first_piece(1023, 'x');
  EXPECT_TRUE(KV_ReadTagFromFile(File(first_piece + "<Override_WebPage>w</Override_WebPage>\n"),
                                 value, "Override_WebPage"));
  EXPECT_EQ(value, "w");
}

TEST_F(TagFileTest, AFileThatCannotBeOpenedGivesFalseAndAnEmptyValue) {
  std::string value = "old";
  EXPECT_FALSE(KV_ReadProgramVersionTag(dir_ / "missing.txt", value));
  EXPECT_EQ(value, "");
}

TEST_F(TagFileTest, EachNamedReaderReadsItsTag) {
  // Two tags share each line, so a reader has to pick its pair by name and not by position.
  const std::string path = File(
      "<Program_Version>1</Program_Version><WhatsNewFile>2</WhatsNewFile>\n"
      "<Override_VersionFileRemote>3</Override_VersionFileRemote>"
      "<Override_WebPage>4</Override_WebPage>\n");
  std::string value;
  EXPECT_TRUE(KV_ReadProgramVersionTag(path, value) && value == "1");
  EXPECT_TRUE(KV_ReadWhatsNewFileTag(path, value) && value == "2");
  EXPECT_TRUE(KV_ReadOverrideVersionFileRemoteTag(path, value) && value == "3");
  EXPECT_TRUE(KV_ReadOverrideWebPageTag(path, value) && value == "4");
}

}  // namespace
