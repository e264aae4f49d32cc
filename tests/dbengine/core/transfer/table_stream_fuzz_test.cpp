// Runs the stream loader's fuzz step over the streams a table saves and a fixed-seed stream of
// their mutations: only engine errors may come out.
#include <gtest/gtest.h>

#include "support/mutated_inputs.h"
#include "table_stream_fuzz.h"

namespace dbe::testing {
namespace {

TEST(TableStreamFuzzTest, SavedStreamsAndMutationsRaiseOnlyEngineErrors) {
  TStreamFuzzTable table;
  const std::vector<std::vector<std::uint8_t>> seeds = table.Seeds();
  for (const auto& seed : seeds) ASSERT_TRUE(table.LoadOnce(seed.data(), seed.size()));
  EXPECT_EQ(testing_support::FirstFailingMutation(
                seeds, 600, 20261213,
                [&](const std::uint8_t* data, std::size_t size) { return table.LoadOnce(data, size); }),
            -1);
}

}  // namespace
}  // namespace dbe::testing
