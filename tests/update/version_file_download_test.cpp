/*
 * Downloads version files from a loopback server and from disk and checks the result, the message
 * and the local copy. A version file may name another address in an override tag, and the download
 * then goes on there, which several tests follow step by step. Other tests cover what a fetched
 * file may point at and the two size limits, one that cuts the text and one that refuses the
 * download. A fetch returns 1 on success and -1 on failure.
 */
#include "update/version_file_download.h"

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "loopback_http_server.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "update/web_version_check.h"
#include "update/whats_new.h"
#include "update_test_support.h"

namespace {

using update_testing::THttpReply;

class VersionFileDownloadTest : public ::testing::Test {
 protected:
  // Overwrites the final address, the message and the local file with each call, so checks must
  // follow the fetch they belong to.
  int Fetch(const std::string& address) {
    return KV_DownloadVersionFileFollowingOverrides(downloader_, "Quillvane", address,
                                                    final_address_, message_, local_file_);
  }
  // Call it after a successful fetch, while local_file_ still holds the copy.
  std::string LocalText() const { return testing_support::ReadFileBytes(local_file_.Path()); }

  update_testing::TLoopbackHttpServer server_;
  update::TCurlDownloader downloader_{update_testing::kTestTimeouts};
  std::string final_address_;
  std::string message_;
  update::TDownloadedFile local_file_;
};

TEST_F(VersionFileDownloadTest, FetchesOverHttp) {
  server_.Route("/v.txt", {200, "<Program_Version>1.0</Program_Version>\n"});
  EXPECT_EQ(Fetch(server_.Url("/v.txt")), 1);
  EXPECT_EQ(final_address_, server_.Url("/v.txt"));
  EXPECT_EQ(LocalText(), "<Program_Version>1.0</Program_Version>\n");
}

TEST_F(VersionFileDownloadTest, FollowsTenOverridesAndFailsOnTheEleventh) {
  // /v0 names /v1, ... Each override differs from the address just fetched.
  for (int i = 0; i <= 11; ++i) {
    const std::string next = server_.Url("/v" + std::to_string(i + 1));
    server_.Route("/v" + std::to_string(i),
                  {200, "<Override_VersionFileRemote>" + next + "</Override_VersionFileRemote>\n"});
  }
  // The tenth override lands on a file without one.
  server_.Route("/v10", {200, "<Program_Version>2.0</Program_Version>\n"});
  // The override in /v0 is the first and leads to /v1, so the one in /v9 is the tenth and leads to
  // /v10.
  EXPECT_EQ(Fetch(server_.Url("/v0")), 1);
  EXPECT_EQ(final_address_, server_.Url("/v10"));
  EXPECT_EQ(LocalText(), "<Program_Version>2.0</Program_Version>\n");

  // Now /v10 names /v11 too: the eleventh override is one too many.
  server_.Route("/v10", {200, "<Override_VersionFileRemote>" + server_.Url("/v11") +
                                  "</Override_VersionFileRemote>\n"});
  EXPECT_EQ(Fetch(server_.Url("/v0")), -1);
  // The message names the address that was not followed, then the one the caller started from.
  EXPECT_EQ(message_, "Too many redirect Overrides for Quillvane found in " + server_.Url("/v11") +
                          " (originally " + server_.Url("/v0") + " before redirect)");
  // The limit is checked before the fetch, so the eleventh address is never requested.
  EXPECT_EQ(server_.RequestCount("/v11"), 0);
  // The earlier successful fetch had filled this object; a failure leaves it empty and not with
  // the old copy.
  EXPECT_FALSE(local_file_.HoldsFile());
}

TEST_F(VersionFileDownloadTest, AnOverrideNamingItselfEndsTheChain) {
  server_.Route("/v.txt", {200, "<Override_VersionFileRemote>" + server_.Url("/v.txt") +
                                    "</Override_VersionFileRemote>\n"});
  // An override equal to the address just fetched counts as the end of the chain, so the result is
  // success after a single request.
  EXPECT_EQ(Fetch(server_.Url("/v.txt")), 1);
  EXPECT_EQ(server_.RequestCount("/v.txt"), 1);
}

TEST_F(VersionFileDownloadTest, FailuresGiveTheMessageWithTheAddress) {
  // Lives until the end of the test because the rows below hold an address on its port.
  update_testing::TRefusingPort refusing;
  server_.Route("/silent", THttpReply::NeverAnswers());
  server_.Route("/moved", {200, "<Override_VersionFileRemote>" + server_.Url("/gone") +
                                   "</Override_VersionFileRemote>\n"});
  struct Row {
    const char* name;
    std::string address;
    std::string message;
  };
  // The message gives the address that failed. The original address is added only in the row where
  // an override moved the download elsewhere.
  const Row rows[] = {
      {"not found", server_.Url("/missing"),
       "Could not download internet version file for Quillvane at " + server_.Url("/missing")},
      {"refused", refusing.Url("/v.txt"),
       "Could not download internet version file for Quillvane at " + refusing.Url("/v.txt")},
      {"never answers", server_.Url("/silent"),
       "Could not download internet version file for Quillvane at " + server_.Url("/silent")},
      {"override that fails", server_.Url("/moved"),
       "Could not download internet version file for Quillvane at " + server_.Url("/gone") +
           " (originally " + server_.Url("/moved") + " before redirect)"},
      {"scheme the program does not fetch", "ftp://127.0.0.1/v.txt",
       "Could not download internet version file for Quillvane at ftp://127.0.0.1/v.txt"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Started anew for each row, so the bound applies to one fetch. Ten seconds leaves room above
    // the 5000 and 2500 ms of kTestTimeouts.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Fetch(row.address), -1);
    EXPECT_EQ(message_, row.message);
    // A silent server is given up on after the total time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  }
}

TEST_F(VersionFileDownloadTest, FileAddressesWork) {
  testing_support::TempDir dir;
  testing_support::WriteFileBytes(dir / "v.txt", "<Program_Version>3.1</Program_Version>\n");
  EXPECT_EQ(Fetch("file://" + (dir / "v.txt")), 1);
  EXPECT_EQ(LocalText(), "<Program_Version>3.1</Program_Version>\n");
  // The source stays; only the local copy goes.
  const std::string copy = local_file_.Path();
  // Assigning an empty object drops the held file, and the local copy is deleted with it.
  local_file_ = {};
  EXPECT_EQ(testing_support::ReadFileBytes(dir / "v.txt"), "<Program_Version>3.1</Program_Version>\n");
  EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(VersionFileDownloadTest, AWebFileCannotPointAtLocalFiles) {
  testing_support::TempDir dir;
  testing_support::WriteFileBytes(dir / "v.txt", "<Program_Version>9</Program_Version>\n");
  // The same kind of address works when the caller passes it, as in the test above, but not when a
  // file from the web names it.
  const std::string local = "file://" + (dir / "v.txt");
  server_.Route("/v.txt", {200, "<Override_VersionFileRemote>" + local +
                                    "</Override_VersionFileRemote>\n"});
  EXPECT_EQ(Fetch(server_.Url("/v.txt")), -1);
  EXPECT_EQ(message_, "Could not download internet version file for Quillvane at " + local +
                          " (originally " + server_.Url("/v.txt") + " before redirect)");
  // An HTTP redirect to a local file is refused as well.
  server_.Route("/redirect", THttpReply(302, "", local));
  // This time the local address comes from the server's redirect and not from the file's text, so
  // the override check alone would not stop it.
  EXPECT_EQ(Fetch(server_.Url("/redirect")), -1);
}

TEST_F(VersionFileDownloadTest, FileContentsAreCutAtTheLimitAndAtAZeroByte) {
  server_.Route("/big", {200, std::string(update::kWhatsNewLimitBytes + 10, 'n')});
  // The length 5 is needed to get the bytes after the zero into the reply.
  server_.Route("/zero", {200, std::string("ab\0cd", 5)});
  std::string final_address;
  std::string contents;
  // The large bodies need more time than the fixture's downloader allows: 30000 ms in place of
  // 2500.
  update::TCurlDownloader patient(update_testing::kLargeTransferTimeouts);
  EXPECT_EQ(KV_DownloadFileContents(patient, "Q", server_.Url("/big"), final_address, message_,
                                    contents, update::kWhatsNewLimitBytes),
            1);
  // The body is ten bytes over the limit; the surplus is dropped and the call still succeeds.
  EXPECT_EQ(contents.size(), update::kWhatsNewLimitBytes);
  EXPECT_EQ(KV_DownloadFileContents(downloader_, "Q", server_.Url("/zero"), final_address, message_,
                                    contents, 100),
            1);
  EXPECT_EQ(contents, "ab");
  EXPECT_EQ(KV_DownloadFileContents(downloader_, "Q", server_.Url("/none"), final_address, message_,
                                    contents, 100),
            -1);
}

TEST_F(VersionFileDownloadTest, ADownloadPastTheSizeLimitIsRefused) {
  // Exactly the limit is accepted and one byte more is refused. Unlike the limit on contents
  // above, this one gives no shortened file, just a reason.
  server_.Route("/limit", {200, std::string(update::kMaxDownloadBytes, 'v')});
  server_.Route("/over", {200, std::string(update::kMaxDownloadBytes + 1, 'v')});
  update::TCurlDownloader patient(update_testing::kLargeTransferTimeouts);
  std::string reason;
  EXPECT_TRUE(patient.Download(server_.Url("/limit"), reason).HoldsFile()) << reason;
  EXPECT_FALSE(patient.Download(server_.Url("/over"), reason).HoldsFile());
  EXPECT_EQ(reason, "the download is larger than 16777216 bytes");
}

}  // namespace
