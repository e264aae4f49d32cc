/*
 * Reads small descriptor files from a temporary folder and checks the three values taken from
 * them: web page, version and address of the version file. Some tests let the folder search find
 * the file, others pass its path. The outputs start with values of their own, so a test can tell
 * an output that was emptied from one that was never touched.
 */
#include "update/update_descriptor.h"

#include <gtest/gtest.h>

#include "platform/os/files.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

class UpdateDescriptorTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir_;
  std::string web_page_ = "w";
  std::string version_ = "v";
  std::string address_ = "a";
};

TEST_F(UpdateDescriptorTest, ReadsEveryTagAndTheLastLineOfEachWins) {
  testing_support::WriteFileBytes(
      dir_ / "quillvane.fhupdate",
      "<WebPage>https://one.example/</WebPage><Version>1.0</Version>\r\n"
      "<VersionFileRemote>https://example.invalid/v.txt</VersionFileRemote>\r\n"
      "<WebPage>https://two.example/</WebPage>\r\n");
  // The web page stands on lines one and three, and the later one replaces the earlier.
  EXPECT_TRUE(KV_ReadUpdateDescriptorInFolder(dir_.str(), web_page_, version_, address_));
  EXPECT_EQ(web_page_, "https://two.example/");
  EXPECT_EQ(version_, "1.0");
  EXPECT_EQ(address_, "https://example.invalid/v.txt");
}

TEST_F(UpdateDescriptorTest, WithoutAWebPageTheResultIsFalseAndMissingTagsAreEmpty) {
  const std::string path = dir_ / "a.fhupdate";
  // The version on the last line has no line break, so it is never read.
  testing_support::WriteFileBytes(path, "<VersionFileRemote>x</VersionFileRemote>\n<Version>2</Version>");
  // The result depends on the web page, but the address is still filled in when the result is
  // false.
  EXPECT_FALSE(KV_ReadLocalUpdateDescriptor(path, web_page_, version_, address_));
  EXPECT_EQ(web_page_, "");
  EXPECT_EQ(version_, "");
  EXPECT_EQ(address_, "x");
}

TEST_F(UpdateDescriptorTest, WithoutADescriptorTheOutputsKeepTheirValues) {
  // A folder of the descriptor's name is no descriptor.
  ASSERT_TRUE(os::CreateDirectory(dir_ / "folder.fhupdate"));
  EXPECT_EQ(KV_FindUpdateDescriptorFile(dir_.str()), "");
  EXPECT_FALSE(KV_ReadUpdateDescriptorInFolder(dir_.str(), web_page_, version_, address_));
  // Joining the three start values checks in one comparison that none of them changed.
  EXPECT_EQ(web_page_ + version_ + address_, "wva");
}

TEST_F(UpdateDescriptorTest, TheFirstFileInListingOrderIsTheDescriptor) {
  // Written before A.fhupdate, so the order of creation cannot produce the expected answer.
  testing_support::WriteFileBytes(dir_ / "b.fhupdate", "<WebPage>b</WebPage>\n");
  testing_support::WriteFileBytes(dir_ / "A.fhupdate", "<WebPage>a</WebPage>\n");
  EXPECT_EQ(KV_FindUpdateDescriptorFile(dir_.str()), dir_ / "A.fhupdate");
}

}  // namespace
