// A clip table of a realistic size verifies with its start and end lines only, and the record
// step reports its progress in the session's steps up to 100.
#include <gtest/gtest.h>

#include <map>

#include "verify_table_fixture.h"

namespace dbe::verify_test {
namespace {

constexpr std::int32_t kLargeRows = 5000;

TEST_F(VerifyTableTest, LargeHealthyClipTableVerifiesClean) {
  std::map<std::int32_t, std::int32_t> blobs;
  for (std::int32_t slot = 1; slot <= kLargeRows; slot += 7) blobs[slot] = 40 + slot % 1500;
  CreateClipTable("Clips", kLargeRows, blobs);
  const TRunReport report = Run("Clips", true);
  EXPECT_TRUE(report.Result);
  EXPECT_TRUE(report.Lines.empty()) << report.Lines.front();

  std::vector<std::int32_t> record_steps;
  for (const auto& [text, percent] : report.Steps) {
    if (text == "Verifying record, index, and BLOB data") record_steps.push_back(percent);
  }
  // 20 progress steps by default: every 5 %.
  ASSERT_EQ(record_steps.size(), 20u);
  for (std::size_t i = 0; i < record_steps.size(); ++i) {
    EXPECT_EQ(record_steps[i], static_cast<std::int32_t>(5 * (i + 1)));
  }
}

}  // namespace
}  // namespace dbe::verify_test
