/*
 * Runs the fuzz step over mutations of a few seed texts as an ordinary test, expecting -1 when no
 * input fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/mutated_inputs.h"
#include "update_text_fuzz.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(UpdateTextsFuzz, FuzzStepOnMutatedSeeds) {
  // The first two lines of a seed become the compared versions, so the seeds start with version
  // pairs; the rest supplies markers, tags and mixed line endings.
  const std::vector<std::vector<std::uint8_t>> seeds = {
      Bytes("1.2\n1.10\n@1.10\nnew\n@v1.2\nold\n"),
      Bytes("\"1.2\".3\n1.-1\n<Program_Version>2.0</Program_Version>\r\n"),
      Bytes("1.2.0\n1.2\n@1.2\n@1.2.0\r@x\n"),
  };
  EXPECT_EQ(testing_support::FirstFailingMutation(seeds, 3000, 5021,
                                                 update::testing::FuzzUpdateTextsOnce),
            -1);
}

}  // namespace
