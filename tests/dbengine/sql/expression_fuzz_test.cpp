// Runs the expression fuzz step over a fixed-seed stream of random and mutated inputs, so every
// test run (under the sanitizers) repeats the same few thousand cases.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dbengine/core/engine_instance.h"
#include "expression_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace dbe::testing {
namespace {

const std::vector<std::string> kSeeds = {
    "a = 1 AND b <> 'x' OR NOT c IS NULL",
    "UPPER(Name) LIKE '%ab\\%%' ESCAPE '\\'",
    "x BETWEEN -1.5e3 AND #65 || 'y'",
    "t.[a b] IN (1, 2, ?) AND u.* = \"q\"",
    "CASE x WHEN 1 THEN 'a' ELSE NULL END",
    "CAST(x AS DECIMAL(10, 2)) + TRIM(BOTH ' ' FROM y)",
    "COUNT(*) > SUM(a MOD 2) /* c */ -- d\n",
    "a NOT IN (SELECT b FROM t WHERE c = 1)",
    "EXTRACT(YEAR FROM d) * POWER(2 TO 3) / RAND(RANGE 10)",
    "IF(a THEN b ELSE c) = COALESCE(d, e, f)",
    "SUBSTRING(s FROM 1 FOR 2) <= LEFT(s, 3)",
};

const std::string kAlphabet = "ab1.eE+-*/|=<>()[]'\"#?,;!$@_ \r\n\t\xE9\xFF";

std::string Mutate(std::string text, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < edits; ++i) {
    const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
    switch (random() % 4) {
      case 0:  // insert a character
        text.insert(at, 1, kAlphabet[random() % kAlphabet.size()]);
        break;
      case 1:  // delete a run
        if (at < text.size()) text.erase(at, 1 + random() % 3);
        break;
      case 2:  // replace a byte by any byte
        if (at < text.size()) text[at] = static_cast<char>(random() % 256);
        break;
      default:  // splice in part of another seed
        const std::string& other = kSeeds[random() % kSeeds.size()];
        text.insert(at, other.substr(random() % other.size()));
        break;
    }
  }
  return text;
}

std::string RandomText(std::mt19937& random) {
  std::string text(random() % 40, ' ');
  for (char& c : text) c = kAlphabet[random() % kAlphabet.size()];
  return text;
}

TEST(ExpressionFuzzTest, RandomAndMutatedInputsKeepTheInvariants) {
  TEngineInstance engine;
  std::mt19937 random(20240611);
  for (int i = 0; i < 4000; ++i) {
    std::string text = i % 3 == 0 ? RandomText(random)
                                   : Mutate(kSeeds[random() % kSeeds.size()], random);
    text.insert(text.begin(), static_cast<char>(random() % 64));
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    ASSERT_TRUE(FuzzExpressionOnce(data, text.size())) << "input " << i << ": " << text;
  }
}

TEST(ExpressionFuzzTest, EntryPointMakesItsOwnEngine) {
  const std::string input = "\x2F" "a = (b";
  EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()),
                                   input.size()),
            0);
  EXPECT_EQ(GetEngineInstance(), nullptr);
}

}  // namespace
}  // namespace dbe::testing
