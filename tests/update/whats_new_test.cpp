/*
 * Checks the texts shown with an update: the part of the what's-new file that concerns the user,
 * the address that file is fetched from, and the wording of titles and messages. Entries in the
 * file start with an @ marker naming a version, and they may run from newest to oldest or the
 * other way.
 */
#include "update/whats_new.h"

#include <gtest/gtest.h>

#include "update/update_texts.h"

namespace {

TEST(ExtractWhatsNewSection, CutsTheEntriesSinceTheInstalledVersion) {
  // The middle marker is written @v1.2 here and in the next text, so a version must be found with
  // or without the v.
  const std::string descending = "@1.3\nthree\n@v1.2\ntwo\n@1.1\none\n";
  const std::string ascending = "@1.1\none\n@v1.2\ntwo\r\n@1.3\nthree\n";
  struct Row {
    const char* name;
    std::string raw;
    const char* installed;
    const char* published;
    int result;
    std::string section;
  };
  // With the newest entry first, the section runs from the start of the text to the installed
  // version's marker. With the oldest first, it runs from the marker after the installed entry to
  // the end. If either marker is missing the whole text is returned. An empty section gives -1.
  const Row rows[] = {
      {"newest first", descending, "1.1", "1.3", 1, "@1.3\nthree\n@v1.2\ntwo\n"},
      {"oldest first", ascending, "1.1", "1.3", 1, "@v1.2\ntwo\r\n@1.3\nthree\n"},
      {"oldest first, carriage returns alone", "@1.1\rone\r@1.2\rtwo\r", "1.1", "1.2", 1,
       "@1.2\rtwo\r"},
      {"oldest first, the next marker after a line feed", ascending, "1.2", "1.3", 1,
       "@1.3\nthree\n"},
      {"installed marker missing", descending, "0.9", "1.3", 1, descending},
      {"published marker missing", descending, "1.1", "2.0", 1, descending},
      {"same version: the entries above its own", "@1.1\none\n@1.2\ntwo", "1.2", "1.2", 1,
       "@1.1\none\n"},
      {"nothing before the installed entry", "@1.1\none\n", "1.1", "1.1", -1, ""},
      {"empty text", "", "1.1", "1.2", -1, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string section = "old";
    EXPECT_EQ(KV_ExtractWhatsNewSection(row.raw, row.installed, row.published, section), row.result);
    EXPECT_EQ(section, row.section);
  }
}

TEST(WhatsNewAddress, LiesBesideTheVersionFileUnlessFull) {
  struct Row {
    const char* tag;
    std::optional<std::string> address;
  };
  // An empty tag means whatsnew.txt and a bare name replaces version.txt, both in the version
  // file's folder. A full address is used as it is, and "none" means there is no file to fetch.
  const Row rows[] = {
      {"", "http://h/dir/whatsnew.txt"},
      {"news.txt", "http://h/dir/news.txt"},
      {"https://other/n.txt", "https://other/n.txt"},
      {"none", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tag);
    EXPECT_EQ(update::WhatsNewAddress("http://h/dir/version.txt", row.tag), row.address);
  }
}

TEST(UpdateTexts, ConvertLineFeedsScansOnAfterEachPair) {
  // Two line feeds in a row each become a pair. The scan has to resume after the pair it wrote, or
  // it would meet the same line feed again.
  EXPECT_EQ(KV_ConvertLineFeedsToCrLf("a\nb\r\nc\n\n"), "a\r\nb\r\r\nc\r\n\r\n");
}

TEST(UpdateTexts, AnEmptyProgramNameHasItsOwnWording) {
  EXPECT_EQ(update::UpToDateText("", "1.0"),
            "The program is up to date (v1.0).\r\n\r\n Update check complete.");
  EXPECT_EQ(update::UpdateWhatsNewText("", ""),
            "Please visit the  program web page for more information and to learn about the "
            "latest features.");
  EXPECT_EQ(update::AutomaticUpdateTitle(""), "Update Check");
  EXPECT_EQ(update::AutomaticUpdateTitle("Quillvane"), "Update Check for: Quillvane");
}

TEST(UpdateTexts, TheResultMessageSaysWhatTheUserCanDo) {
  EXPECT_EQ(update::UpdateResultMessage("", "", true), "Could not determine web page to check.");
  // The last argument picks the closing sentence: true offers the download, false suggests a
  // manual check.
  EXPECT_EQ(update::UpdateResultMessage("M.", "w", true),
            "M.\r\n\r\nYou can now visit the web page and download the latest update.");
  EXPECT_EQ(update::UpdateResultMessage("M.", "w", false),
            "M.\r\n\r\nYou can visit the web page and check for updates manually.");
}

}  // namespace
