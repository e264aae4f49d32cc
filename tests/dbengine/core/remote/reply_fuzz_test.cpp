// The reply-frame fuzz step, run briefly with fixed seeds.
#include <gtest/gtest.h>

#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_instance.h"
#include "reply_fuzz_entry.h"
#include "support/mutated_inputs.h"

namespace dbe {
namespace {

// One engine serves the seeds and all their mutations, so an error raised by one step must leave
// it usable for the next.
TEST(ReplyFuzzTest, MutatedReplyFramesOnlyEverGiveEngineErrors) {
  TEngineInstance instance;
  TDataEngine& engine = instance.DataEngine();
  const auto seeds = ReplyFrameSeeds(engine);
  // Unmutated seeds have to pass first. A broken seed stops the test here instead of showing up
  // below as a failing mutation.
  for (const auto& seed : seeds) ASSERT_TRUE(RunReplyFrameStep(engine, seed.data(), seed.size()));
  EXPECT_EQ(testing_support::FirstFailingMutation(
                seeds, 3000, 52,
                [&](const std::uint8_t* data, std::size_t size) {
                  return RunReplyFrameStep(engine, data, size);
                }),
            -1);
}

TEST(ReplyFuzzTest, MutatedRecordBlockRepliesOnlyEverGiveEngineErrors) {
  TEngineInstance instance;
  TDataEngine& engine = instance.DataEngine();
  const auto all = ReplyFrameSeeds(engine);
  // The seed order matters: the record block and the next-read groups are taken by position from
  // the end, so new seeds belong before them.
  const std::vector<std::vector<std::uint8_t>> blocks(all.end() - 2, all.end());
  EXPECT_EQ(testing_support::FirstFailingMutation(
                blocks, 3000, 166,
                [&](const std::uint8_t* data, std::size_t size) {
                  return RunReplyFrameStep(engine, data, size);
                }),
            -1);
}

TEST(ReplyFuzzTest, MutatedFilterAndStatementRepliesOnlyEverGiveEngineErrors) {
  TEngineInstance instance;
  TDataEngine& engine = instance.DataEngine();
  const auto all = ReplyFrameSeeds(engine);
  // Counts back over the last two seeds and then the filter and statement seeds. With 2 of those
  // the range is end - 4 up to end - 2, which leaves out the block replies.
  const auto first = all.end() - 2 - static_cast<std::ptrdiff_t>(kFilterAndStatementSeeds);
  const std::vector<std::vector<std::uint8_t>> replies(first, all.end() - 2);
  for (const auto& seed : replies) ASSERT_TRUE(RunReplyFrameStep(engine, seed.data(), seed.size()));
  EXPECT_EQ(testing_support::FirstFailingMutation(
                replies, 3000, 141,
                [&](const std::uint8_t* data, std::size_t size) {
                  return RunReplyFrameStep(engine, data, size);
                }),
            -1);
}

}  // namespace
}  // namespace dbe
