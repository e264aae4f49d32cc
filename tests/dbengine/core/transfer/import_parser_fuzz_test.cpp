// Runs the tokenizer's fuzz step over fixed seeds and a fixed-seed stream of their mutations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbengine/core/engine/engine_instance.h"
#include "import_parser_fuzz.h"
#include "support/mutated_inputs.h"

namespace dbe::testing {
namespace {

TEST(ImportParserFuzzTest, SeedsAndMutationsKeepTheInvariants) {
  TEngineInstance engine;
  const std::vector<std::string> texts = {
      ",'ab', 'c''d' ,x y\r\n\"q\"\"r\",,1\r\n",
      ";a;b\r\n  c ; 'd\r\n",
      "\t\"open\nx",
      ",\r\r\n\n'',\"\",x''y",
      "\x04\x04U2",  // a delimiter with the code of a quoted value's type
  };
  std::vector<std::vector<std::uint8_t>> seeds;
  for (const std::string& text : texts) seeds.emplace_back(text.begin(), text.end());
  for (const auto& seed : seeds) ASSERT_TRUE(FuzzImportParserOnce(seed.data(), seed.size()));
  EXPECT_EQ(testing_support::FirstFailingMutation(seeds, 3000, 20261213, FuzzImportParserOnce),
            -1);
}

}  // namespace
}  // namespace dbe::testing
